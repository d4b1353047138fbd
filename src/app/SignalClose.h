// SPDX-License-Identifier: MIT
// A desktop session that ends, a terminal closed over `make run`, Ctrl-C or `kill` end the
// program by a signal. Those close the main window the way its close box does, so the
// interface's status reports are switched off and the preferences and the last settings are
// written as at any other exit. Nobody is there to read a message box then: such a close never
// waits for a click (TMerrowMainForm::CloseUnattended), its messages go to standard error.
#pragma once

class TMerrowMainForm;

// SIGTERM, SIGINT and SIGHUP close the window from the event loop from now on, and so does the
// end of the desktop session. On a system without such signals only the latter does.
void CloseOnTerminationSignals(TMerrowMainForm *window);
