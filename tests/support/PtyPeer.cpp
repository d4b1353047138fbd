// SPDX-License-Identifier: MIT
#include "support/PtyPeer.h"

#include "core/PortPaths.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

// If opening, granting or unlocking the master fails, fMaster stays -1 and fSlavePath stays empty,
// so Publish makes no link and every later call on the master does nothing or reports false.
TPtyPeer::TPtyPeer(const QString &portName) : fPortName(portName)
{
    fMaster = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fMaster < 0)
        return;
    // The slave side can only be opened once grantpt and unlockpt have succeeded; on failure the
    // master is closed here so the object holds no descriptor.
    if (::grantpt(fMaster) != 0 || ::unlockpt(fMaster) != 0) {
        ::close(fMaster);
        fMaster = -1;
        return;
    }
    fSlavePath = QString::fromLocal8Bit(::ptsname(fMaster));
    // Raw mode from the start, so nothing the program sends is echoed back before it has set
    // the line up itself.
    const int slave = ::open(QFile::encodeName(fSlavePath).constData(), O_RDWR | O_NOCTTY);
    if (slave >= 0) {
        termios tio{};
        if (::tcgetattr(slave, &tio) == 0) {
            ::cfmakeraw(&tio);
            ::tcsetattr(slave, TCSANOW, &tio);
        }
        ::close(slave);
    }
    // The program finds the pseudo-terminal through a link named after the port in the virtual
    // ports folder, pointing at the slave path.
    Publish();
}

TPtyPeer::~TPtyPeer()
{
    // The link is removed first, and even when Publish never ran, so a run that failed to open
    // leaves no stale link behind.
    Unpublish();
    CloseMaster();
}

QString TPtyPeer::LinkPath() const
{
    return VirtualPortsFolder() + QLatin1Char('/') + fPortName;
}

bool TPtyPeer::LineSettings(termios &tio) const
{
    // False when the master is closed or the settings cannot be read; the slave's settings are
    // read through the master.
    return fMaster >= 0 && ::tcgetattr(fMaster, &tio) == 0;
}

void TPtyPeer::Unpublish()
{
    QFile::remove(LinkPath());
}

void TPtyPeer::Publish()
{
    if (fSlavePath.isEmpty())
        return;
    QDir().mkpath(VirtualPortsFolder());
    // QFile::link fails when the name already exists, so a link left by an earlier peer of the
    // same name is removed first.
    QFile::remove(LinkPath());
    QFile::link(fSlavePath, LinkPath());
}

void TPtyPeer::CloseMaster()
{
    if (fMaster >= 0) {
        ::close(fMaster);
        fMaster = -1;
    }
}

void TPtyPeer::Write(const QByteArray &bytes)
{
    // Partial writes move done forward until every byte is out; a zero result, another error, or a
    // wait that times out gives up and leaves the rest unwritten.
    qsizetype done = 0;
    while (fMaster >= 0 && done < bytes.size()) {
        const ssize_t n = ::write(fMaster, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0) {
            done += n;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            // Full: the program reads the other side from the message loop, which runs until
            // the master takes bytes again.
            if (!QTest::qWaitFor([&] {
                    pollfd out{fMaster, POLLOUT, 0};
                    return ::poll(&out, 1, 0) > 0 && (out.revents & POLLOUT);
                }))
                break;
        } else {
            break;
        }
    }
}

QByteArray TPtyPeer::ReadAvailable()
{
    // Reads until the master has nothing more, adds it all to fReceived and returns only what this
    // call read.
    QByteArray got;
    char buf[4096];
    while (fMaster >= 0) {
        const ssize_t n = ::read(fMaster, buf, sizeof buf);
        if (n <= 0)
            break; // EAGAIN: nothing waiting; EIO: the slave side is not open
        got.append(buf, n);
    }
    fReceived += got;
    return got;
}

bool TPtyPeer::WaitFor(const QByteArray &expected, int timeoutMs)
{
    // Searches everything received since the last clear, so bytes read before this call count too;
    // false when the timeout passes first.
    return QTest::qWaitFor(
        [&] {
            ReadAvailable();
            return fReceived.contains(expected);
        },
        timeoutMs);
}

bool TPtyPeer::WaitForCount(qsizetype count, int timeoutMs)
{
    // Counts all received bytes since the last clear, not only those that arrive during the wait.
    return QTest::qWaitFor(
        [&] {
            ReadAvailable();
            return fReceived.size() >= count;
        },
        timeoutMs);
}
