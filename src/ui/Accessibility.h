// SPDX-License-Identifier: MIT
// What assistive technology (a screen reader, through the desktop's accessibility bus) is told
// about the window's own widgets:
//  - a slider (TTrackBar) reports its value in the unit its label shows ("7 dB", "250 ms"),
//    and its name says which radio and what it sets ("Radio A gain");
//  - a list (TComboBox) is named by what it chooses ("Radio A type"); its value is the choice;
//  - a label reports its text as one line: the carriage return that breaks the delay labels
//    reaches no screen reader;
//  - the client area reports the live state of both radios (receive detection, PTT, level) as
//    its description, made when asked: nothing is spent on it while nobody listens.
// Qt asks these factories before its own, by class name.
#pragma once

// Installs the interfaces above; the first call does it, later calls do nothing.
void InstallAccessibleInterfaces();
