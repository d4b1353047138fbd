// SPDX-License-Identifier: MIT
// The real program under a real window manager (openbox on Xvfb): it opens where it closed,
// to the pixel, run after run, at 96 dpi and at 150 %. A window manager that puts the client
// area where the program asked for its frame made the window creep up by its title bar's
// height at every start. Skipped where Xvfb, openbox or the X tools are missing.
#include "support/PtyPeer.h"

#include <gtest/gtest.h>

#include <optional>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

#include <csignal>

namespace {

// Runs an X tool on display and returns what it printed.
QString XTool(const QString &display, const QString &program, const QStringList &arguments)
{
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    tool.setProcessEnvironment(env);
    tool.start(program, arguments);
    if (!tool.waitForFinished(5000))
        return QString();
    return QString::fromLocal8Bit(tool.readAllStandardOutput());
}

// The program's main window on display, mapped and framed by the window manager, as the
// top-left corner of its frame on the screen; none while there is no framed window.
std::optional<QPoint> FramedWindowPlace(const QString &display)
{
    const QString ids = XTool(display, QStringLiteral("xdotool"),
                              {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                               QStringLiteral("--name"), QStringLiteral("^Tandor Configuration$")});
    const QString id = ids.section(QLatin1Char('\n'), 0, 0).trimmed();
    if (id.isEmpty())
        return std::nullopt;
    // "_NET_FRAME_EXTENTS(CARDINAL) = left, right, top, bottom"
    const QString extents =
        XTool(display, QStringLiteral("xprop"),
              {QStringLiteral("-id"), id, QStringLiteral("_NET_FRAME_EXTENTS")});
    if (!extents.contains(QLatin1Char('=')))
        return std::nullopt;
    const QStringList border = extents.section(QLatin1Char('='), 1).split(QLatin1Char(','));
    if (border.size() != 4)
        return std::nullopt;
    const QString info = XTool(display, QStringLiteral("xwininfo"), {QStringLiteral("-id"), id});
    QString x, y;
    for (const QString &line : info.split(QLatin1Char('\n'))) {
        if (line.contains(QLatin1String("Absolute upper-left X:")))
            x = line.section(QLatin1Char(':'), 1).trimmed();
        if (line.contains(QLatin1String("Absolute upper-left Y:")))
            y = line.section(QLatin1Char(':'), 1).trimmed();
    }
    if (x.isEmpty() || y.isEmpty())
        return std::nullopt;
    return QPoint(x.toInt() - border[0].trimmed().toInt(), y.toInt() - border[2].trimmed().toInt());
}

struct ScaleCase
{
    const char *name;
    const char *factor;
    QPoint stored; // a place where the whole window fits the screen at that scale
};

class WindowManagerPlace : public ::testing::TestWithParam<ScaleCase>
{
protected:
    void SetUp() override
    {
        for (const char *tool : {"Xvfb", "openbox", "xdotool", "xprop", "xwininfo"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                GTEST_SKIP() << tool << " is missing";
        }
        for (int n = 61; n < 99 && display.isEmpty(); ++n) {
            if (!QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) &&
                !QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
                display = QStringLiteral(":%1").arg(n);
        }
        ASSERT_FALSE(display.isEmpty());
        server.start(QStringLiteral("Xvfb"), {display, QStringLiteral("-screen"),
                                              QStringLiteral("0"), QStringLiteral("1600x1200x24"),
                                              QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        ASSERT_TRUE(server.waitForStarted(5000));
        const QString socket = QStringLiteral("/tmp/.X11-unix/X") + display.mid(1);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(socket); }, 10000));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display);
        manager.setProcessEnvironment(env);
        manager.start(QStringLiteral("openbox"), {});
        ASSERT_TRUE(manager.waitForStarted(5000));
        // A window mapped before the manager has taken the screen may stay unframed. A manager
        // started while the new server still settles may give up: it is started again.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                if (manager.state() == QProcess::NotRunning)
                    manager.start(QStringLiteral("openbox"), {});
                return XTool(display, QStringLiteral("xprop"),
                             {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                    .contains(QLatin1String("window id"));
            },
            10000));
    }

    void TearDown() override
    {
        for (QProcess *p : {&manager, &server}) {
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(3000))
                    p->kill();
                p->waitForFinished(2000);
            }
        }
    }

    QString display;
    QProcess server;
    QProcess manager;
};

TEST_P(WindowManagerPlace, OpensWhereItClosedRunAfterRun)
{
    const ScaleCase &c = GetParam();
    const QString port = QStringLiteral("wmplace0");
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    const QString prefs = config + QStringLiteral("/MerrowConfig.conf");
    QFile::remove(prefs);
    {
        QDir().mkpath(config);
        QSettings seed(prefs, QSettings::IniFormat);
        seed.setValue(QStringLiteral("MainApp/InterfaceComPort"), port);
        seed.setValue(QStringLiteral("MainApp/Top"), QString::number(c.stored.y()));
        seed.setValue(QStringLiteral("MainApp/Left"), QString::number(c.stored.x()));
    }
    TPtyPeer peer(port);
    ASSERT_TRUE(peer.IsValid());

    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::fromLatin1(c.factor));
        program.setProcessEnvironment(env);
        program.setProgram(QStringLiteral(TANDOR_CONFIG_PATH));
        program.start();
        ASSERT_TRUE(program.waitForStarted(5000));
        ASSERT_TRUE(peer.WaitFor("11\r", 10000));
        // Framed where it was closed. A window that creeps never gets there, and the place it
        // saves then shows by how much. X counts device pixels; the stored place is in the
        // program's scaled pixels.
        const double factor = QByteArray(c.factor).toDouble();
        const QPoint expected(qRound(c.stored.x() * factor), qRound(c.stored.y() * factor));
        std::optional<QPoint> place;
        const bool placed = QTest::qWaitFor(
            [&] {
                place = FramedWindowPlace(display);
                return place && (*place - expected).manhattanLength() <= 2;
            },
            15000);
        ASSERT_TRUE(place.has_value()) << "no framed window";
        ::kill(pid_t(program.processId()), SIGTERM);
        ASSERT_TRUE(program.waitForFinished(10000));
        peer.ReadAvailable();
        peer.ClearReceived();
        EXPECT_TRUE(placed) << "framed at " << place->x() << "," << place->y();
        QSettings written(prefs, QSettings::IniFormat);
        EXPECT_EQ(QPoint(written.value(QStringLiteral("MainApp/Left")).toInt(),
                         written.value(QStringLiteral("MainApp/Top")).toInt()),
                  c.stored);
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, WindowManagerPlace,
                         ::testing::Values(ScaleCase{"dpi96", "1", {230, 140}},
                                           ScaleCase{"scale150", "1.5", {51, 23}}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
