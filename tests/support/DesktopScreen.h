// SPDX-License-Identifier: MIT
// The offscreen platform's one screen is 800 × 600 unless told otherwise: smaller than the
// main window (960 × 699 and its menu bar), which then fits itself into the screen and lets
// its client area scroll, as on a small laptop. Tests, benchmarks and fuzz runs get a
// large screen at 96 dpi instead (large enough for the window at 150 % and at a pixel ratio
// of 2), where the window has its designed size. A platform chosen with options of its own
// (a 144-dpi screen, a small one) is left as it is.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

inline void UseDesktopSizedOffscreenScreen(const QString &folder)
{
    if (qgetenv("QT_QPA_PLATFORM") != "offscreen")
        return;
    const QString path = folder + QStringLiteral("/screen-desktop.json");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    file.write(R"({"screens": [{"name": "desktop", "x": 0, "y": 0, "width": 3840,
                   "height": 2400, "logicalDpi": 96, "logicalBaseDpi": 96}]})");
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(path));
}
