// SPDX-License-Identifier: MIT
// Device nodes made in a private folder of the test (never the machine's /dev), and a watch
// that tells whether anything opened them. Making a node needs root, as the tests run.
#pragma once

#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <cerrno>
#include <climits>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

// A character device node of the given major and minor number in the test's own folder
// "nodes"; removed again with the object.
class TDeviceNode
{
public:
    TDeviceNode(const QString &name, unsigned majorNumber, unsigned minorNumber)
        : fPath(Folder() + QLatin1Char('/') + name)
    {
        QDir().mkpath(Folder());
        QFile::remove(fPath);
        fMade = ::mknod(QFile::encodeName(fPath).constData(), S_IFCHR | 0666,
                        makedev(majorNumber, minorNumber)) == 0;
    }
    ~TDeviceNode() { QFile::remove(fPath); }
    TDeviceNode(const TDeviceNode &) = delete;
    TDeviceNode &operator=(const TDeviceNode &) = delete;

    bool Made() const { return fMade; }
    QString Path() const { return fPath; }
    static QString Folder() { return TestHome() + QStringLiteral("/nodes"); }

private:
    QString fPath;
    bool fMade = false;
};

// Counts the opens of the files in a folder from its creation on (inotify IN_OPEN): a stat
// or a readlink does not count, any open does.
class TOpenWatch
{
public:
    explicit TOpenWatch(const QString &folder)
    {
        QDir().mkpath(folder);
        fFd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fFd >= 0)
            fWatch = ::inotify_add_watch(fFd, QFile::encodeName(folder).constData(), IN_OPEN);
    }
    ~TOpenWatch()
    {
        if (fFd >= 0)
            ::close(fFd);
    }
    TOpenWatch(const TOpenWatch &) = delete;
    TOpenWatch &operator=(const TOpenWatch &) = delete;

    bool IsValid() const { return fFd >= 0 && fWatch >= 0; }
    // The names opened since the last call.
    QStringList Opened()
    {
        QStringList names;
        alignas(inotify_event) char buf[4096];
        for (;;) {
            const ssize_t n = ::read(fFd, buf, sizeof buf);
            if (n <= 0)
                break;
            for (ssize_t at = 0; at < n;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buf + at);
                if (event->len > 0)
                    names << QFile::decodeName(event->name);
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return names;
    }

private:
    int fFd = -1;
    int fWatch = -1;
};
