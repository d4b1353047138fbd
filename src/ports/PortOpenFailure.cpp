// SPDX-License-Identifier: MIT
#include "ports/PortOpenFailure.h"

#include "ports/PortProbe.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#if defined(Q_OS_UNIX)
#include <fcntl.h>
#include <unistd.h>
#endif

TPortOpenFailure ClassifyPortOpenFailure(const TPortOpenFacts &facts)
{
    if (!facts.exists)
        return TPortOpenFailure::Missing;
    if (facts.notSerial || facts.openErrno == ENOTTY)
        return TPortOpenFailure::NotSerial;
    if (facts.permissionDenied || facts.openErrno == EACCES || facts.openErrno == EPERM)
        return TPortOpenFailure::NoPermission;
    if (facts.held || facts.openErrno == EBUSY)
        return TPortOpenFailure::Held;
    if (facts.openErrno == ENODEV || facts.openErrno == ENXIO || facts.openErrno == ENOENT)
        return TPortOpenFailure::Missing;
    return TPortOpenFailure::Unusable;
}

TPortOpenFacts GatherPortOpenFacts(const QString &devicePath, bool thorough)
{
    TPortOpenFacts facts;
    const QString device = QFileInfo(devicePath).canonicalFilePath();
    facts.exists = !device.isEmpty();
    if (!facts.exists)
        return facts;
    facts.notSerial = !IsSerialDeviceNode(device);
    if (facts.notSerial)
        return facts;
    // The rule the open applied: a process that has the device open, or a lock file that
    // holds it, of the path given or of the device it leads to.
    if (thorough)
        facts.held = PortHeld(devicePath);
#if defined(Q_OS_UNIX)
    const QByteArray encoded = QFile::encodeName(device);
    facts.permissionDenied = ::access(encoded.constData(), R_OK | W_OK) != 0 && errno == EACCES;
    if (thorough && !facts.held && !facts.permissionDenied) {
        // Neither: a holder that we cannot see may still have made the line exclusive, or the
        // device behind the node is gone.
        const int fd = ::open(encoded.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0)
            ::close(fd);
        else
            facts.openErrno = errno;
    }
#endif
    return facts;
}
