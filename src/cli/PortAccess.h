// SPDX-License-Identifier: MIT
// Which device a --port argument names, and why a port could not be opened, in words a
// technician can act on: a port that is not there, one another program holds, or one the user
// may not open (the dialout group). The class of the failure is decided below
// (ports/PortOpenFailure.h), for the window as well.
#pragma once

#include "ports/PortOpenFailure.h"

#include <QString>

class TComPort;

struct TPortTarget
{
    QString label;  // how messages name the port: the argument as given
    QString name;   // the port name to open (empty for a path, or a name that names no port)
    QString device; // the file that is opened: a virtual port's link, /dev/NAME or the path
    bool isPath = false;
};

// A name as the window shows it (resolved as the window resolves it, virtual ports first), or
// an absolute device path taken as it stands.
TPortTarget ResolvePortArgument(const QString &argument);

// The message for a port that could not be opened; detail is the system's own reason, shown
// where the problem has no words of its own.
QString PortProblemMessage(TPortOpenFailure problem, const TPortTarget &target,
                           const QString &detail);

// Opens the port through port; on failure throws TCliFailure (exit 2) with the message for
// the class of the failure (TComPort::OpenFailure, looked at again thoroughly where the port
// could not tell).
void OpenPort(TComPort &port, const TPortTarget &target);
