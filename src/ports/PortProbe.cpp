// SPDX-License-Identifier: MIT
#include "ports/PortProbe.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtGlobal>

#include <atomic>

#if defined(Q_OS_WIN)
#include <windows.h>
#else
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <map>
#include <set>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#include <utility>
#endif

#if defined(Q_OS_LINUX)
#include <dirent.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#endif

QString SerialLockFileName(const QString &devicePath)
{
    QString name = devicePath;
    if (name.startsWith(QStringLiteral("/dev/")))
        name.remove(0, 5);
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return QStringLiteral("LCK..") + name;
}

namespace {
QStringList &LockFolderOverride()
{
    static QStringList folders;
    return folders;
}
std::atomic<quint64> gProcScans{0};
} // namespace

void SetSerialLockFolders(const QStringList &folders)
{
    LockFolderOverride() = folders;
}

quint64 ProcScanCount()
{
    return gProcScans.load();
}

bool LockCounts(const TLockFacts &facts)
{
    if (!facts.ownerAlive)
        return false;
    if (facts.ownerSeen && facts.ownerHasDevice)
        return true;
    // Without the device open: only a program of the lock file's own user that works with
    // terminals, and only while its lock is fresh or its descriptors are hidden from us.
    if (!facts.sameUser || !facts.ownerUsesTty)
        return false;
    return !facts.ownerSeen || facts.fresh;
}

QStringList SerialLockFolders()
{
    if (!LockFolderOverride().isEmpty())
        return LockFolderOverride();
    return {QStringLiteral("/var/lock"),
            QStringLiteral("/etc/locks"),
            QStringLiteral("/var/spool/locks"),
            QStringLiteral("/var/spool/uucp"),
            QStringLiteral("/tmp"),
            QStringLiteral("/var/tmp")};
}

#if defined(Q_OS_WIN)

bool HeldByLockFile(const QString &)
{
    return false;
}

std::vector<bool> ProbePorts(const QStringList &devicePaths)
{
    std::vector<bool> result;
    result.reserve(size_t(devicePaths.size()));
    for (const QString &path : devicePaths) {
        const std::wstring wide = QDir::toNativeSeparators(path).toStdWString();
        const HANDLE handle = ::CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        const bool free = handle != INVALID_HANDLE_VALUE;
        if (free)
            ::CloseHandle(handle);
        result.push_back(free);
    }
    return result;
}

bool PortHeld(const QString &)
{
    // The open itself is exclusive there.
    return false;
}

std::optional<TPortHolder> FindPortHolder(const QString &)
{
    return std::nullopt;
}

bool StillHolds(const TPortHolder &, const QString &)
{
    return false;
}

bool IsSerialDeviceNode(const QString &path)
{
    return QFileInfo::exists(path);
}

#else // Unix

namespace {

// The first line of a lock file holds the owner's process id: as text in Qt's and the
// common ASCII format ("      1234\n").
qint64 LockOwner(const QString &lockPath)
{
    QFile file(lockPath);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    bool ok = false;
    const qint64 pid = file.readLine(64).trimmed().toLongLong(&ok);
    return ok && pid > 0 && pid <= qint64(std::numeric_limits<pid_t>::max()) ? pid : 0;
}

bool ProcessAlive(qint64 pid)
{
    if (pid == qint64(::getpid()))
        return true;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

} // namespace

namespace {

#if defined(Q_OS_LINUX)

// Unix98 pseudo-terminal slaves: majors 136 to 143, index = (major - 136) * 256 + minor.
constexpr unsigned kPtySlaveMajorFirst = 136;
constexpr unsigned kPtySlaveMajorLast = 143;
constexpr unsigned kPtmxMajor = 5;
constexpr unsigned kPtmxMinor = 2;
constexpr unsigned kVtMajor = 4;
constexpr unsigned kVtLastMinor = 63;
constexpr long kDevptsMagic = 0x1cd1;

bool IsPtySlave(dev_t rdev)
{
    return major(rdev) >= kPtySlaveMajorFirst && major(rdev) <= kPtySlaveMajorLast;
}

long PtyIndex(dev_t rdev)
{
    return long(major(rdev) - kPtySlaveMajorFirst) * 256 + long(minor(rdev));
}

// A device is told apart by its number; pseudo-terminal numbers repeat in every devpts
// instance (one per container), so for them the file system the node lives on counts too.
using TDeviceKey = std::pair<dev_t, dev_t>;

TDeviceKey KeyOf(const struct stat &st)
{
    return {IsPtySlave(st.st_rdev) ? st.st_dev : dev_t(0), st.st_rdev};
}

// The pseudo-terminal index of a ptmx descriptor, from its fdinfo ("tty-index:\tN"); -1 when
// the kernel does not say.
long MasterIndex(int procFd, const char *pid, const char *fd)
{
    char name[2 * sizeof(dirent::d_name) + 16];
    std::snprintf(name, sizeof name, "%s/fdinfo/%s", pid, fd);
    const int info = ::openat(procFd, name, O_RDONLY | O_CLOEXEC);
    if (info < 0)
        return -1;
    char buf[512];
    const ssize_t n = ::read(info, buf, sizeof buf - 1);
    ::close(info);
    if (n <= 0)
        return -1;
    buf[n] = '\0';
    const char *at = std::strstr(buf, "tty-index:");
    if (!at)
        return -1;
    return std::strtol(at + 10, nullptr, 10);
}

bool AllDigits(const char *text)
{
    if (!*text)
        return false;
    for (; *text; ++text) {
        if (*text < '0' || *text > '9')
            return false;
    }
    return true;
}

// The devices of `wanted` that some process has open. What a process cannot show us (another
// user's, when we are not root) is not seen; TIOCEXCL and the lock files cover those holders.
std::map<TDeviceKey, TPortHolder> DevicesHeldOpen(const std::set<TDeviceKey> &wanted)
{
    std::map<TDeviceKey, TPortHolder> held;
    if (wanted.empty())
        return held;
    const int procFd = ::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (procFd < 0)
        return held;
    ++gProcScans;
    DIR *proc = ::fdopendir(::dup(procFd));
    if (!proc) {
        ::close(procFd);
        return held;
    }
    const pid_t self = ::getpid();
    while (const dirent *process = ::readdir(proc)) {
        if (!AllDigits(process->d_name))
            continue;
        char fdFolder[sizeof(dirent::d_name) + 8];
        std::snprintf(fdFolder, sizeof fdFolder, "%s/fd", process->d_name);
        const int fdDirFd = ::openat(procFd, fdFolder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fdDirFd < 0)
            continue; // gone meanwhile, or not ours to look at
        DIR *fds = ::fdopendir(fdDirFd);
        if (!fds) {
            ::close(fdDirFd);
            continue;
        }
        const long pid = std::strtol(process->d_name, nullptr, 10);
        const bool isSelf = pid == long(self);
        std::map<TDeviceKey, int> slaves; // wanted devices this process has open, and by which fd
        std::set<long> masters;           // pseudo-terminal indices whose master it holds
        while (const dirent *fd = ::readdir(fds)) {
            if (!AllDigits(fd->d_name))
                continue;
            struct stat st;
            if (::fstatat(fdDirFd, fd->d_name, &st, 0) != 0 || !S_ISCHR(st.st_mode))
                continue;
            if (major(st.st_rdev) == kPtmxMajor && minor(st.st_rdev) == kPtmxMinor) {
                if (!isSelf)
                    masters.insert(MasterIndex(procFd, process->d_name, fd->d_name));
                continue;
            }
            const TDeviceKey key = KeyOf(st);
            if (wanted.count(key))
                slaves.emplace(key, int(std::strtol(fd->d_name, nullptr, 10)));
        }
        ::closedir(fds);
        for (const auto &[key, fd] : slaves) {
            if (IsPtySlave(key.second) && masters.count(PtyIndex(key.second)))
                continue; // the far end of its own line
            held.emplace(key, TPortHolder{qint64(pid), fd});
        }
    }
    ::closedir(proc);
    ::close(procFd);
    return held;
}

// Only terminal devices are opened: opening some other character devices has effects of its
// own (a watchdog starts counting, a tape rewinds on close). A device with a sysfs entry must
// belong to the tty class; pseudo-terminal slaves have none but live on devpts.
bool IsTerminalDevice(const QString &path, const struct stat &st)
{
    // /dev/tty, /dev/console and /dev/ptmx are tty devices but no lines of their own: the
    // first two lead to some other terminal, the last makes a new pseudo-terminal. The
    // virtual consoles (/dev/tty0 to /dev/tty63) are the machine's screens.
    if (major(st.st_rdev) == kPtmxMajor && minor(st.st_rdev) <= kPtmxMinor)
        return false;
    if (major(st.st_rdev) == kVtMajor && minor(st.st_rdev) <= kVtLastMinor)
        return false;
    char sysPath[96];
    std::snprintf(sysPath, sizeof sysPath, "/sys/dev/char/%u:%u/subsystem", major(st.st_rdev),
                  minor(st.st_rdev));
    char target[256];
    const ssize_t n = ::readlink(sysPath, target, sizeof target - 1);
    if (n > 0) {
        target[n] = '\0';
        const char *slash = std::strrchr(target, '/');
        return std::strcmp(slash ? slash + 1 : target, "tty") == 0;
    }
    struct statfs fs;
    return IsPtySlave(st.st_rdev) && ::statfs(QFile::encodeName(path).constData(), &fs) == 0 &&
           fs.f_type == kDevptsMagic;
}

// Whether a device number is a terminal: either side of a pseudo-terminal, or a device of
// the tty class.
bool IsTtyDevice(dev_t rdev)
{
    if (IsPtySlave(rdev) || major(rdev) == kPtmxMajor)
        return true;
    char sysPath[96];
    std::snprintf(sysPath, sizeof sysPath, "/sys/dev/char/%u:%u/subsystem", major(rdev),
                  minor(rdev));
    char target[256];
    const ssize_t n = ::readlink(sysPath, target, sizeof target - 1);
    if (n <= 0)
        return false;
    target[n] = '\0';
    const char *slash = std::strrchr(target, '/');
    return std::strcmp(slash ? slash + 1 : target, "tty") == 0;
}

// Whether the process has a controlling terminal (field 7 of /proc/PID/stat, readable for
// every process).
bool HasControllingTerminal(qint64 pid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%lld/stat", static_cast<long long>(pid));
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char buf[1024];
    const ssize_t n = ::read(fd, buf, sizeof buf - 1);
    ::close(fd);
    if (n <= 0)
        return false;
    buf[n] = '\0';
    // The command name in parentheses may hold anything; the fields follow the last ')'.
    const char *end = std::strrchr(buf, ')');
    char state = 0;
    int ppid = 0, pgrp = 0, session = 0, ttyNr = 0;
    return end &&
           std::sscanf(end + 1, " %c %d %d %d %d", &state, &ppid, &pgrp, &session, &ttyNr) == 5 &&
           ttyNr != 0;
}

TLockFacts LockFactsFor(qint64 pid, const QString &lockPath, const struct stat *device)
{
    TLockFacts facts;
    facts.ownerAlive = ProcessAlive(pid);
    if (!facts.ownerAlive)
        return facts;
    struct stat lock;
    const bool lockKnown = ::stat(QFile::encodeName(lockPath).constData(), &lock) == 0;
    if (lockKnown) {
        const qint64 age = QDateTime::currentSecsSinceEpoch() - qint64(lock.st_mtime);
        facts.fresh = age >= 0 && age <= kLockGraceSeconds;
    }
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%lld", static_cast<long long>(pid));
    struct stat process;
    if (lockKnown && ::stat(path, &process) == 0)
        facts.sameUser = process.st_uid == lock.st_uid;
    facts.ownerUsesTty = HasControllingTerminal(pid);

    std::snprintf(path, sizeof path, "/proc/%lld/fd", static_cast<long long>(pid));
    const int fdDirFd = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR *fds = fdDirFd >= 0 ? ::fdopendir(fdDirFd) : nullptr;
    if (!fds) {
        if (fdDirFd >= 0)
            ::close(fdDirFd);
        return facts;
    }
    facts.ownerSeen = true;
    while (const dirent *fd = ::readdir(fds)) {
        if (!AllDigits(fd->d_name))
            continue;
        struct stat st;
        if (::fstatat(fdDirFd, fd->d_name, &st, 0) != 0 || !S_ISCHR(st.st_mode))
            continue;
        if (device && KeyOf(st) == KeyOf(*device))
            facts.ownerHasDevice = true;
        if (!facts.ownerUsesTty && IsTtyDevice(st.st_rdev))
            facts.ownerUsesTty = true;
    }
    ::closedir(fds);
    return facts;
}

#else // other Unix systems

using TDeviceKey = std::pair<dev_t, dev_t>;

TDeviceKey KeyOf(const struct stat &st)
{
    return {dev_t(0), st.st_rdev};
}

std::map<TDeviceKey, TPortHolder> DevicesHeldOpen(const std::set<TDeviceKey> &)
{
    return {};
}

bool IsTerminalDevice(const QString &, const struct stat &)
{
    return true;
}

// Nothing here tells who has a device open: a live owner counts.
TLockFacts LockFactsFor(qint64 pid, const QString &, const struct stat *)
{
    TLockFacts facts;
    facts.ownerAlive = ProcessAlive(pid);
    facts.sameUser = true;
    facts.ownerUsesTty = true;
    return facts;
}

#endif

// Opens the device without becoming its controlling process and without waiting for carrier,
// looks at it, and closes it again.
bool OpensAsSerialPort(const QString &path, const struct stat &expected)
{
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false; // EBUSY (TIOCEXCL), EACCES, ENXIO, EIO: not usable
    bool usable = ::isatty(fd) == 1;
    struct stat st;
    // The entry may have been replaced between the look-up and the open.
    if (usable && (::fstat(fd, &st) != 0 || st.st_rdev != expected.st_rdev))
        usable = false;
#if defined(Q_OS_LINUX)
    serial_struct serial{};
    if (usable && ::ioctl(fd, TIOCGSERIAL, &serial) == 0 && serial.type == PORT_UNKNOWN)
        usable = false; // a ttyS* slot with no UART behind it
#endif
    ::close(fd);
    return usable;
}

} // namespace

bool HeldByLockFile(const QString &devicePath)
{
    const QString name = SerialLockFileName(devicePath);
    struct stat device;
    const bool present = ::stat(QFile::encodeName(devicePath).constData(), &device) == 0;
    for (const QString &folder : SerialLockFolders()) {
        const QString lockPath = folder + QLatin1Char('/') + name;
        const qint64 pid = LockOwner(lockPath);
        if (pid > 0 && LockCounts(LockFactsFor(pid, lockPath, present ? &device : nullptr)))
            return true;
    }
    return false;
}

namespace {

// A lock file of the path given or of the device it leads to holds the port.
bool HeldByLockFiles(const QString &path)
{
    if (HeldByLockFile(path))
        return true;
    const QString target = QFileInfo(path).canonicalFilePath();
    return !target.isEmpty() && target != path && HeldByLockFile(target);
}

struct TCandidate
{
    bool present = false; // a terminal device (links followed)
    bool held = false;    // by another process's descriptor or a live lock file owner
    TPortHolder holder;   // who, when held
    struct stat st;
};

std::vector<TCandidate> LookAtPorts(const QStringList &devicePaths)
{
    std::vector<TCandidate> candidates(size_t(devicePaths.size()));
    std::set<TDeviceKey> wanted;
    for (qsizetype i = 0; i < devicePaths.size(); ++i) {
        TCandidate &c = candidates[size_t(i)];
        const QByteArray path = QFile::encodeName(devicePaths[i]);
        c.present = ::stat(path.constData(), &c.st) == 0 && S_ISCHR(c.st.st_mode) &&
                    IsTerminalDevice(devicePaths[i], c.st);
        if (c.present)
            wanted.insert(KeyOf(c.st));
    }
    const std::map<TDeviceKey, TPortHolder> held = DevicesHeldOpen(wanted);
    for (qsizetype i = 0; i < devicePaths.size(); ++i) {
        TCandidate &c = candidates[size_t(i)];
        const auto found = c.present ? held.find(KeyOf(c.st)) : held.end();
        if (found != held.end()) {
            c.held = true;
            c.holder = found->second;
        } else {
            c.held = HeldByLockFiles(devicePaths[i]);
        }
    }
    return candidates;
}

} // namespace

std::vector<bool> ProbePorts(const QStringList &devicePaths)
{
    const std::vector<TCandidate> candidates = LookAtPorts(devicePaths);
    std::vector<bool> result;
    result.reserve(candidates.size());
    for (qsizetype i = 0; i < devicePaths.size(); ++i) {
        const TCandidate &c = candidates[size_t(i)];
        result.push_back(c.present && !c.held && OpensAsSerialPort(devicePaths[i], c.st));
    }
    return result;
}

bool PortHeld(const QString &devicePath)
{
    return FindPortHolder(devicePath).has_value();
}

std::optional<TPortHolder> FindPortHolder(const QString &devicePath)
{
    const TCandidate c = LookAtPorts({devicePath}).at(0);
    if (!c.held)
        return std::nullopt;
    return c.holder;
}

bool StillHolds(const TPortHolder &holder, const QString &devicePath)
{
    if (holder.fd < 0)
        return HeldByLockFiles(devicePath);
#if defined(Q_OS_LINUX)
    struct stat device;
    struct stat held;
    char fdPath[64];
    std::snprintf(fdPath, sizeof fdPath, "/proc/%lld/fd/%d", static_cast<long long>(holder.pid),
                  holder.fd);
    return ::stat(QFile::encodeName(devicePath).constData(), &device) == 0 &&
           ::stat(fdPath, &held) == 0 && S_ISCHR(held.st_mode) && KeyOf(held) == KeyOf(device);
#else
    return false;
#endif
}

bool IsSerialDeviceNode(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISCHR(st.st_mode) &&
           IsTerminalDevice(path, st);
}

#endif
