// SPDX-License-Identifier: MIT
// The probe that decides whether a serial port is listed: the device must be present and
// usable, and no program (this one included) may hold it.
//
// On Linux and other Unix systems a port counts as held when
//  - (Linux) any process whose /proc entry we can read has the device open, found by its
//    device number as `fuser` would. This is what catches a holder that takes no lock, and it
//    is the only test that works for root, whom TIOCEXCL does not stop. A process that also
//    holds the master side of the same pseudo-terminal is the far end of that line (a
//    simulator keeping its line up), not a user of the port, and does not count; this
//    program's own descriptors always count;
//  - a serial lock file of its path or of the path the link points to ("LCK.." + the path
//    without a leading /dev/, every '/' made '_', in a lock folder) names a process that
//    holds the device (LockCounts). Qt SerialPort and other serial programs take this lock;
//    some lock folders are writable by everyone, and process numbers are reused, so the
//    number alone proves nothing;
//  - opening the device fails, EBUSY from TIOCEXCL among other reasons.
// The open is O_RDWR | O_NOCTTY | O_NONBLOCK and is closed again at once; line settings are
// not touched. Opening a tty does touch the modem lines, and Linux gives no way around it:
// the open raises DTR and RTS (unless the port's speed is set to 0), and the close lowers them
// again when the port's HUPCL flag is set, as it is by default. So each probe of a free port
// pulses DTR and RTS for well under a millisecond, and a board that resets on DTR resets; a
// port whose HUPCL was cleared (stty -hupcl) keeps them raised afterwards. A port held by
// another program is not opened. An open 8250-type port whose driver found no UART behind it
// (type PORT_UNKNOWN) is left out, as is anything that is not a serial terminal.
//
// On Windows the probe opens "\\.\COMn" for exclusive read and write and closes it again.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// For each device path, whether the port is present, usable and free. Held processes are
// looked up once for the whole set.
std::vector<bool> ProbePorts(const QStringList &devicePaths);

// Whether another program holds the port, as the probe decides it: a process has the device
// open (the far end of a pseudo-terminal excepted; this program's own descriptors count), or
// a live process owns the lock file of the path or of the device a link leads to. The port is
// then not listed, and the serial port refuses to open it.
bool PortHeld(const QString &devicePath);

// Who was found holding a port: a descriptor of another process (or of this one), or a lock
// file.
struct TPortHolder
{
    qint64 pid = 0; // the process with the device open
    int fd = -1;    // its descriptor of the device; -1 when a lock file holds the port
};

// The holder of the port as PortHeld decides it, or none. Looks through every process's
// descriptors.
std::optional<TPortHolder> FindPortHolder(const QString &devicePath);

// Whether a holder found before still holds the port: a look at that one descriptor, or at
// the lock files again. Nothing else is looked through, so a second holder that came
// meanwhile is not seen.
bool StillHolds(const TPortHolder &holder, const QString &devicePath);

// Whether the path (links followed) is a terminal device node that may be a serial line:
// never /dev/tty, /dev/console, /dev/ptmx or a virtual console, nor any device of another
// class. Decided from the node alone (and sysfs); nothing is opened.
bool IsSerialDeviceNode(const QString &path);

// The name Qt SerialPort and other serial programs give the lock file of a device path.
QString SerialLockFileName(const QString &devicePath);

// The folders where serial lock files are looked for, in the order programs choose them.
QStringList SerialLockFolders();
// Looks for lock files in these folders instead (tests keep theirs in a private folder); an
// empty list goes back to the system's.
void SetSerialLockFolders(const QStringList &folders);

// What is known of the process a lock file names.
struct TLockFacts
{
    bool ownerAlive = false;     // a process with that number exists
    bool ownerSeen = false;      // its descriptors could be looked at (/proc/PID/fd)
    bool ownerHasDevice = false; // it has the locked device open (only known when seen)
    bool sameUser = false;       // the lock file belongs to the user the process runs as
    bool ownerUsesTty = false;   // it has a controlling terminal, or a terminal device open
    bool fresh = false;          // the lock file was written in the last kLockGraceSeconds
};

// A lock a program takes before it opens the device counts for this long without the device
// being open.
inline constexpr int kLockGraceSeconds = 5;

// Whether a lock file holds the port. Its owner must be alive and have the device open. When
// the owner's descriptors cannot be seen (another user's process, and we are not root), or
// while the lock is fresh (the owner took it and is about to open the device), it counts when
// the owner runs as the user the lock file belongs to and uses a terminal. A stale lock (dead
// owner, or a reused number), and one planted for a process of another user, hold nothing.
bool LockCounts(const TLockFacts &facts);

// Whether a lock file of this exact path (no link is followed) holds the device the path
// leads to (LockCounts).
bool HeldByLockFile(const QString &devicePath);

// How many times this process has looked through every process's descriptors.
quint64 ProcScanCount();
