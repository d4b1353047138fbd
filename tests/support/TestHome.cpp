// SPDX-License-Identifier: MIT
#include "support/TestHome.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

namespace {
// The scope now alive, set by its constructor and cleared by its destructor; TestHome reads it.
const TTestHomeScope *gHome = nullptr;
}

QString TestHome()
{
    // Empty when no scope is alive.
    return gHome ? gHome->Path() : QString();
}

// QTemporaryDir replaces the XXXXXX with a unique name, so parallel test programs never share a
// home.
TTestHomeScope::TTestHomeScope() : fHome(QDir::tempPath() + QStringLiteral("/tandor-test-XXXXXX"))
{
    const QString home = fHome.path();
    const QString runtime = home + QStringLiteral("/runtime");
    QDir().mkpath(runtime);
    ::chmod(QFile::encodeName(runtime).constData(), 0700);
    qputenv("HOME", QFile::encodeName(home));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + QStringLiteral("/config")));
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(home + QStringLiteral("/etc-xdg")));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home + QStringLiteral("/data")));
    gHome = this;
}

TTestHomeScope::~TTestHomeScope()
{
    gHome = nullptr;
}
