// SPDX-License-Identifier: MIT
// Every test program runs headless inside a private home folder, so that no test reads or
// writes the user's preferences, documents or virtual ports.
#include "support/DesktopScreen.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdlib>
#include <sys/stat.h>

namespace {
// Points at main's temporary folder only while the tests run.
QTemporaryDir *gHome = nullptr;
}

QString TestHome()
{
    return gHome ? gHome->path() : QString();
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Does the same setup as TTestHomeScope, inline, so the environment points into the private
    // folder before QApplication is created.
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/tandor-test-XXXXXX"));
    gHome = &home;
    const QString runtime = home.path() + QStringLiteral("/runtime");
    QDir().mkpath(runtime);
    ::chmod(QFile::encodeName(runtime).constData(), 0700);
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/config")));
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(home.path() + QStringLiteral("/etc-xdg")));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + QStringLiteral("/data")));
    // The screen is chosen before QApplication exists, because the platform reads its setup when
    // the application starts.
    UseDesktopSizedOffscreenScreen(home.path());

    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // Cleared before home is destroyed at the end of main, so TestHome never returns the path of a
    // removed folder.
    gHome = nullptr;
    return result;
}
