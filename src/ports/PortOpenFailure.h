// SPDX-License-Identifier: MIT
// Why a serial port could not be opened, decided in one place for the window's serial port
// and for tandor-cli: from what was found at the device after the open failed.
#pragma once

#include <QString>

enum class TPortOpenFailure
{
    Missing,      // no such device (or a virtual port whose far end is gone)
    NoPermission, // the user may not open the device
    Held,         // another program has the port open
    Unusable,     // anything else: a driver error
    NotSerial,    // the device is no serial terminal (/dev/null, a watchdog, /dev/tty)
};

struct TPortOpenFacts
{
    bool exists = false;           // the device (a link followed to its end) is there
    bool permissionDenied = false; // the user lacks read or write rights to it
    bool held = false;             // another program holds it (lock file or open descriptor)
    bool notSerial = false;        // it is no serial terminal (IsSerialDeviceNode)
    int openErrno = 0;             // how a plain open of the device failed; 0: not tried, or it
                                   // opened
};

// The class of the failure. What a user can act on comes first: a device that is not there,
// then one that is no serial port at all; a held port that this user could not open anyway is
// a matter of rights first. The error of a plain open stands in for what the look at the
// device could not see: EACCES/EPERM rights, EBUSY a holder that made the line exclusive,
// ENODEV/ENXIO/ENOENT a device gone behind its node, ENOTTY no terminal.
TPortOpenFailure ClassifyPortOpenFailure(const TPortOpenFacts &facts);

// Looks at the device after a failed open: whether it is there and a serial terminal (nothing
// is opened otherwise) and whether this user may read and write it. A thorough look also asks
// whether another program holds it (PortHeld: a look through every process's descriptors) and
// how a plain open of it fails (a device that opens is closed again at once, which pulses its
// modem lines); the window's serial port, which has looked for holders a moment before and
// retries every tick, takes the light look.
TPortOpenFacts GatherPortOpenFacts(const QString &devicePath, bool thorough = true);
