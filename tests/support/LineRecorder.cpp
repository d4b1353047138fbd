// SPDX-License-Identifier: MIT
// Stands in for write, close, tcdrain and tcsetattr; see LineRecorder.h. The stand-ins reach
// the kernel themselves (write and close as system calls, tcdrain as the ioctl the C library
// makes of it) or the next definition of tcsetattr, so that they never call themselves.
#if !defined(TANDOR_LINE_RECORDER_PRELOAD)
#include "support/LineRecorder.h"

#include <QFile>
#endif

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

std::atomic<bool> gActive{false};
dev_t gDevice = 0;
std::mutex gMutex;
std::vector<std::string> gEvents;
// Preloaded: where the record goes. Plain storage, set before any constructor of this file's
// objects could run.
char gLogPath[4096] = {};

bool Watched(int fd)
{
    if (!gActive.load())
        return false;
    struct stat st;
    return ::fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) && st.st_rdev == gDevice;
}

void Record(std::string event)
{
    const int savedErrno = errno;
    if (gLogPath[0] != '\0') {
        event += '\n';
        const long log = ::syscall(SYS_openat, AT_FDCWD, gLogPath,
                                   O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        if (log >= 0) {
            ::syscall(SYS_write, int(log), event.data(), event.size());
            ::syscall(SYS_close, int(log));
        }
    } else {
        std::lock_guard<std::mutex> lock(gMutex);
        gEvents.push_back(std::move(event));
    }
    errno = savedErrno;
}

std::string Shown(const void *buf, size_t n)
{
    std::string text;
    const char *bytes = static_cast<const char *>(buf);
    for (size_t i = 0; i < n; ++i) {
        if (bytes[i] == '\r')
            text += "\\r";
        else if (bytes[i] == '\n')
            text += "\\n";
        else
            text += bytes[i];
    }
    return text;
}

// A preloaded copy starts recording at once when its environment names a device and a log.
__attribute__((constructor)) void StartFromEnvironment()
{
    const char *device = std::getenv("TANDOR_LINE_DEVICE");
    const char *log = std::getenv("TANDOR_LINE_LOG");
    struct stat st;
    if (!device || !log || std::strlen(log) >= sizeof gLogPath || ::stat(device, &st) != 0)
        return;
    std::strcpy(gLogPath, log);
    gDevice = st.st_rdev;
    gActive = true;
}

} // namespace

extern "C" {

ssize_t write(int fd, const void *buf, size_t n)
{
    const bool watched = Watched(fd);
    const long result = ::syscall(SYS_write, fd, buf, n);
    if (watched && result > 0)
        Record("write " + Shown(buf, size_t(result)));
    return ssize_t(result);
}

int close(int fd)
{
    if (Watched(fd))
        Record("close");
    return int(::syscall(SYS_close, fd));
}

int tcdrain(int fd)
{
    if (Watched(fd))
        Record("tcdrain");
    return ::ioctl(fd, TCSBRK, 1);
}

int tcsetattr(int fd, int action, const struct termios *tio) noexcept
{
    using TReal = int (*)(int, int, const struct termios *);
    static const TReal real = reinterpret_cast<TReal>(::dlsym(RTLD_NEXT, "tcsetattr"));
    if (Watched(fd))
        Record(std::string("tcsetattr ") + (action == TCSANOW     ? "TCSANOW"
                                            : action == TCSADRAIN ? "TCSADRAIN"
                                            : action == TCSAFLUSH ? "TCSAFLUSH"
                                                                  : "?"));
    if (!real) {
        errno = ENOSYS;
        return -1;
    }
    return real(fd, action, tio);
}

} // extern "C"

#if !defined(TANDOR_LINE_RECORDER_PRELOAD)
namespace LineRecording {

bool Start(const QString &devicePath)
{
    struct stat st;
    if (::stat(QFile::encodeName(devicePath).constData(), &st) != 0 || !S_ISCHR(st.st_mode))
        return false;
    {
        std::lock_guard<std::mutex> lock(gMutex);
        gEvents.clear();
    }
    gDevice = st.st_rdev;
    gActive = true;
    return true;
}

void Stop()
{
    gActive = false;
}

QStringList Events()
{
    std::lock_guard<std::mutex> lock(gMutex);
    QStringList events;
    for (const std::string &e : gEvents)
        events << QString::fromStdString(e);
    return events;
}

} // namespace LineRecording
#endif
