// SPDX-License-Identifier: MIT
// The private home every test program runs in: HOME and the XDG folders point into a
// temporary folder of its own, so that no test reads or writes the user's preferences,
// documents or virtual ports. The test mains (CoreTestMain.cpp, GuiTestMain.cpp) set it up
// before anything of Qt's is created.
#pragma once

#include <QTemporaryDir>

// Creates the folder and points the environment at it; the folder is removed with the object.
class TTestHomeScope
{
public:
    TTestHomeScope();
    ~TTestHomeScope();
    TTestHomeScope(const TTestHomeScope &) = delete;
    TTestHomeScope &operator=(const TTestHomeScope &) = delete;

    QString Path() const { return fHome.path(); }

private:
    QTemporaryDir fHome;
};
