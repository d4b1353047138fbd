// SPDX-License-Identifier: MIT
// Other programs that hold a serial device, for tests of the "port in use" rule: the port
// list, the serial port, tandor-cli and the window share these holders.
#pragma once

#include "ports/PortProbe.h"
#include "support/TestEnv.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSerialPort>
#include <QString>
#include <QTest>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

// A separate process (a shell that becomes `sleep`) with the device open as its standard
// input. It takes no lock file and sets no TIOCEXCL, like a terminal program would not, so
// only the look at other processes' open descriptors can tell that the port is in use.
class TOtherProgramHolding
{
public:
    explicit TOtherProgramHolding(const QString &devicePath)
    {
        fProcess.setProgram(QStringLiteral("/bin/sh"));
        fProcess.setArguments(
            {QStringLiteral("-c"), QStringLiteral("exec sleep 30 < \"$0\""), devicePath});
        fProcess.start();
        const QString target = QFileInfo(devicePath).canonicalFilePath();
        fHolding = fProcess.waitForStarted(5000) && QTest::qWaitFor([&] {
                       const QString fd0 =
                           QStringLiteral("/proc/%1/fd/0").arg(fProcess.processId());
                       return QFileInfo(fd0).canonicalFilePath() == target;
                   });
    }
    ~TOtherProgramHolding() { Stop(); }

    bool Holding() const { return fHolding; }
    qint64 Pid() const { return fProcess.processId(); }
    void Stop()
    {
        if (fProcess.state() != QProcess::NotRunning) {
            fProcess.kill();
            fProcess.waitForFinished(5000);
        }
        fHolding = false;
    }

private:
    QProcess fProcess;
    bool fHolding = false;
};

// Lock files in a folder of the test's own instead of the system's lock folders, for as long
// as the object lives.
class TPrivateLockFolder
{
public:
    TPrivateLockFolder() : fFolder(TestHome() + QStringLiteral("/locks"))
    {
        QDir(fFolder).removeRecursively();
        QDir().mkpath(fFolder);
        SetSerialLockFolders({fFolder});
    }
    ~TPrivateLockFolder()
    {
        SetSerialLockFolders({});
        QDir(fFolder).removeRecursively();
    }
    TPrivateLockFolder(const TPrivateLockFolder &) = delete;
    TPrivateLockFolder &operator=(const TPrivateLockFolder &) = delete;

    // Writes the lock file of devicePath naming pid, as serial programs write it ("      1234"
    // and a line end), as if written ageSeconds ago, belonging to user uid (-1: ours).
    // Returns its path, or empty text when it could not be written.
    QString Lock(const QString &devicePath, qint64 pid, int ageSeconds = 0, int uid = -1) const
    {
        const QString path = fFolder + QLatin1Char('/') + SerialLockFileName(devicePath);
        QFile lock(path);
        if (!lock.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return {};
        lock.write(QByteArray::number(pid).rightJustified(10) + "\n");
        lock.flush();
        if (ageSeconds != 0 &&
            !lock.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-ageSeconds),
                              QFileDevice::FileModificationTime))
            return {};
        lock.close();
        if (uid >= 0 && ::chown(QFile::encodeName(path).constData(), uid_t(uid), gid_t(-1)) != 0)
            return {};
        return path;
    }

private:
    QString fFolder;
};

// A separate process that plays the far end of a pseudo-terminal line and keeps the slave
// side open as well, as a simulator may do so that its master never reads EIO.
class TFarEndKeepingSlave
{
public:
    TFarEndKeepingSlave()
    {
        int pipeFds[2];
        if (::pipe(pipeFds) != 0)
            return;
        fChild = ::fork();
        if (fChild == 0) {
            // Only plain system calls in the child: the parent has threads.
            ::close(pipeFds[0]);
            const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
            char name[128] = {};
            if (master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0 &&
                ::ptsname_r(master, name, sizeof name) == 0 &&
                ::open(name, O_RDWR | O_NOCTTY) >= 0) {
                (void)!::write(pipeFds[1], name, std::strlen(name));
            }
            ::close(pipeFds[1]);
            for (;;)
                ::pause();
        }
        ::close(pipeFds[1]);
        char name[128] = {};
        if (fChild > 0) {
            const ssize_t n = ::read(pipeFds[0], name, sizeof name - 1);
            if (n > 0)
                fSlavePath = QString::fromLocal8Bit(name, n);
        }
        ::close(pipeFds[0]);
    }
    ~TFarEndKeepingSlave()
    {
        if (fChild > 0) {
            ::kill(fChild, SIGKILL);
            ::waitpid(fChild, nullptr, 0);
        }
    }
    TFarEndKeepingSlave(const TFarEndKeepingSlave &) = delete;
    TFarEndKeepingSlave &operator=(const TFarEndKeepingSlave &) = delete;

    QString SlavePath() const { return fSlavePath; }

private:
    pid_t fChild = -1;
    QString fSlavePath;
};

// The two kinds of holder a port-in-use rule must see, for tests that try each: a serial
// program that took Qt's lock file (and exclusive access), and another process that merely
// has the device open (no lock, no exclusive access).
enum class THolderKind
{
    LockFile,
    PlainOpen,
};
inline constexpr THolderKind kHolderKinds[] = {THolderKind::LockFile, THolderKind::PlainOpen};

inline const char *HolderWhy(THolderKind kind)
{
    return kind == THolderKind::LockFile ? "a serial program with a lock file"
                                         : "another process with the device open";
}

// Holds devicePath in the given way for as long as the object lives.
class THeldPort
{
public:
    THeldPort(THolderKind kind, const QString &devicePath)
    {
        if (kind == THolderKind::LockFile) {
            fSerial = std::make_unique<QSerialPort>();
            fSerial->setPortName(devicePath);
            fHolding = fSerial->open(QIODevice::ReadWrite);
        } else {
            fOther = std::make_unique<TOtherProgramHolding>(devicePath);
            fHolding = fOther->Holding();
        }
    }
    THeldPort(const THeldPort &) = delete;
    THeldPort &operator=(const THeldPort &) = delete;

    bool Holding() const { return fHolding; }

private:
    std::unique_ptr<QSerialPort> fSerial;
    std::unique_ptr<TOtherProgramHolding> fOther;
    bool fHolding = false;
};
