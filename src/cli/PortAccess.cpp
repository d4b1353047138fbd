// SPDX-License-Identifier: MIT
#include "cli/PortAccess.h"

#include "cli/CliArgs.h"
#include "cli/CliFailure.h"
#include "core/Errors.h"
#include "core/PortPaths.h"
#include "link/ComPort.h"

#include <QFile>
#include <QFileInfo>

TPortTarget ResolvePortArgument(const QString &argument)
{
    TPortTarget target;
    target.label = argument;
    // An absolute path is opened as given; no name lookup is done and name stays empty.
    target.isPath = QFileInfo(argument).isAbsolute();
    if (target.isPath) {
        target.device = argument;
        return target;
    }
    // The name as the window opens its saved port (on Windows COM and the number).
    target.name = PortToOpen(argument).value_or(QString());
    target.device = target.name.isEmpty() ? QString() : PortDevicePath(target.name);
    return target;
}

QString PortProblemMessage(TPortOpenFailure problem, const TPortTarget &target,
                           const QString &detail)
{
    // The device is shown only when it adds something: "ttyUSB0" gives "port ttyUSB0
    // (/dev/ttyUSB0)", while "/dev/ttyUSB0" gives just "port /dev/ttyUSB0".
    const QString where = target.device.isEmpty() || target.device == target.label
                              ? QStringLiteral("port %1").arg(target.label)
                              : QStringLiteral("port %1 (%2)").arg(target.label, target.device);
    switch (problem) {
    case TPortOpenFailure::Missing:
        return QStringLiteral("%1: no such port; 'tandor-cli ports' lists the free ones")
            .arg(where);
    case TPortOpenFailure::NoPermission:
        return QStringLiteral("%1: permission denied; serial ports belong to the dialout group: "
                              "sudo usermod -aG dialout $USER, then log in again")
            .arg(where);
    case TPortOpenFailure::Held:
        return QStringLiteral("%1: in use by another program; close it (tandor-config too) and "
                              "try again")
            .arg(where);
    case TPortOpenFailure::NotSerial:
        return QStringLiteral("%1: not a serial port; 'tandor-cli ports' lists the free ones")
            .arg(where);
    case TPortOpenFailure::Unusable:
        // Unusable has no words of its own and falls through to the generic message, which carries
        // the system's detail.
        break;
    }
    return QStringLiteral("%1: cannot be opened: %2").arg(where, detail);
}

void OpenPort(TComPort &port, const TPortTarget &target)
{
    if (target.isPath)
        port.SetDevicePath(target.device);
    else
        port.SetPortName(target.name);
    try {
        port.Open();
    } catch (const TError &e) {
        // The port classified what it saw; a failure of the open itself, which the port looks
        // at only lightly, is looked at again here, holders and a plain open included.
        TPortOpenFailure failure = port.OpenFailure().value_or(TPortOpenFailure::Unusable);
        // Only a failure the port could not classify is looked at again, from facts gathered about
        // the device path; any other class is kept as the port reported it.
        if (failure == TPortOpenFailure::Unusable)
            failure = ClassifyPortOpenFailure(GatherPortOpenFacts(target.device));
        throw TCliFailure(kExitUsage, PortProblemMessage(failure, target, e.Message()));
    }
}
