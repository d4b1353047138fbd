// SPDX-License-Identifier: MIT
// What a program does to one serial device, call by call: every write (with its bytes), every
// tcdrain, every tcsetattr (with when it acts) and the close, in the order they were made. A
// pseudo-terminal cannot show whether written bytes had left before the line settings were
// put back and the descriptor closed; the order of these calls can.
//
// LineRecorder.cpp takes the place of the C library's write, close, tcdrain and tcsetattr and
// hands every call on to it. It works two ways:
//  - compiled into a test program (with its symbols exported, CMake's ENABLE_EXPORTS), it sees
//    the calls of the program's own code and of Qt's libraries; LineRecording::Start names
//    the device, Events gives what was recorded;
//  - built as the library tandor_line_recorder and preloaded into another program
//    (LD_PRELOAD), it records the device named by TANDOR_LINE_DEVICE into the file named by
//    TANDOR_LINE_LOG, one call a line.
// Calls on other descriptors pass through unrecorded.
#pragma once

#include <QString>
#include <QStringList>

namespace LineRecording {

// Records the calls on descriptors of the device the path leads to (links followed), from an
// empty record. False when the path names no device.
bool Start(const QString &devicePath);
// Stops recording; the record stays readable.
void Stop();
// The record: "write 4,7,250\r" (a CR shown as \r), "tcdrain", "tcsetattr TCSANOW" (or
// TCSADRAIN, TCSAFLUSH), "close".
QStringList Events();

} // namespace LineRecording
