// SPDX-License-Identifier: MIT
// The installed program ended by a signal (a session that ends, Ctrl-C, kill) shuts down as
// when its window is closed: status reports off on the wire, preferences and last settings
// written, a clean exit. Runs the real tandor-config against an in-test peer.
#include "support/PtyPeer.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTest>

#include <csignal>

namespace {

struct SignalCase
{
    const char *name;
    int signal;
};

class SignalClose : public ::testing::TestWithParam<SignalCase>
{};

TEST_P(SignalClose, ClosesTheWindowAsItsCloseBoxWould)
{
    const QString port = QStringLiteral("sig%1").arg(GetParam().signal);
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    const QString prefs = config + QStringLiteral("/MerrowConfig.conf");
    const QString last = TestHome() + QStringLiteral("/Documents/TandorLastSettings.tconf");
    QFile::remove(prefs);
    // The set saved by an earlier run. The unit never answers here, so this run holds no set
    // of its own, and the exit leaves that one as it was.
    const QByteArray earlier = "\xEF\xBB\xBF{\r\n    \"GainA\": 7\r\n}";
    {
        QFile seed(last);
        QDir().mkpath(QFileInfo(last).path());
        ASSERT_TRUE(seed.open(QIODevice::WriteOnly | QIODevice::Truncate));
        seed.write(earlier);
    }
    {
        QDir().mkpath(config);
        QSettings seed(prefs, QSettings::IniFormat);
        seed.setValue(QStringLiteral("MainApp/InterfaceComPort"), port);
        seed.setValue(QStringLiteral("MainApp/Top"), QStringLiteral("140"));
        seed.setValue(QStringLiteral("MainApp/Left"), QStringLiteral("230"));
    }

    TPtyPeer peer(port);
    ASSERT_TRUE(peer.IsValid());
    QProcess program;
    program.setProgram(QStringLiteral(TANDOR_CONFIG_PATH));
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start();
    ASSERT_TRUE(program.waitForStarted(5000));
    // Running its loop: the connection timer asks the saved port for the version.
    ASSERT_TRUE(peer.WaitFor("11\r", 10000));
    peer.ClearReceived();

    ::kill(pid_t(program.processId()), GetParam().signal);
    ASSERT_TRUE(QTest::qWaitFor([&] { return program.state() == QProcess::NotRunning; }, 10000));
    peer.ReadAvailable();
    EXPECT_TRUE(peer.Received().contains("2,0\r")) << peer.Received().toStdString();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);

    QSettings written(prefs, QSettings::IniFormat);
    EXPECT_EQ(written.value(QStringLiteral("MainApp/InterfaceComPort")).toString(), port);
    EXPECT_TRUE(written.contains(QStringLiteral("MainApp/Top")));
    EXPECT_TRUE(written.contains(QStringLiteral("MainApp/Left")));
    EXPECT_TRUE(written.contains(QStringLiteral("MainApp/LastFolder")));
    QFile lastSettings(last);
    ASSERT_TRUE(lastSettings.open(QIODevice::ReadOnly)) << last.toStdString();
    EXPECT_EQ(lastSettings.readAll(), earlier);
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalClose,
                         ::testing::Values(SignalCase{"SIGTERM", SIGTERM},
                                           SignalCase{"SIGINT", SIGINT},
                                           SignalCase{"SIGHUP", SIGHUP}),
                         [](const auto &info) { return std::string(info.param.name); });

// The session ends while the exit's save of the last settings fails (here the file's place
// is taken by a folder, as a full disk would refuse it): no message box waits for a click that
// will never come; the error goes to standard error and the program is gone within a second.
TEST(SignalCloseUnattended, AFailingExitSaveGoesToStandardErrorAndTheProgramEnds)
{
    const QString port = QStringLiteral("sigsave0");
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    const QString prefs = config + QStringLiteral("/MerrowConfig.conf");
    const QString last = TestHome() + QStringLiteral("/Documents/TandorLastSettings.tconf");
    QFile::remove(prefs);
    QFile::remove(last);
    ASSERT_TRUE(QDir().mkpath(last));
    {
        QDir().mkpath(config);
        QSettings seed(prefs, QSettings::IniFormat);
        seed.setValue(QStringLiteral("MainApp/InterfaceComPort"), port);
    }

    TPtyPeer peer(port);
    ASSERT_TRUE(peer.IsValid());
    QProcess program;
    program.setProgram(QStringLiteral(TANDOR_CONFIG_PATH));
    program.setProcessChannelMode(QProcess::SeparateChannels);
    program.start();
    ASSERT_TRUE(program.waitForStarted(5000));
    ASSERT_TRUE(peer.WaitFor("11\r", 10000));
    // The unit answers with its version, serial number and all sixteen parameters, so that the
    // window holds a whole set, which the exit then tries to save.
    QByteArray replies = "11,2,0\r8,SIG-1\r";
    const int values[] = {1, 0, 5, 6, 7, 8, 300, 400, 100, 200, 300, 400, 0, 1, 96, 192};
    for (int ix = 1; ix <= 16; ++ix)
        replies += "3," + QByteArray::number(ix) + ',' + QByteArray::number(values[ix - 1]) + '\r';
    peer.ClearReceived();
    peer.Write(replies);
    // Handled: the connection timer has gone on to the parameter cycle.
    ASSERT_TRUE(peer.WaitFor("3,1\r", 10000)) << peer.Received().toStdString();

    ::kill(pid_t(program.processId()), SIGTERM);
    const bool ended =
        QTest::qWaitFor([&] { return program.state() == QProcess::NotRunning; }, 10000);
    if (!ended) {
        program.kill();
        program.waitForFinished(3000);
    }
    QDir(last).removeRecursively();
    ASSERT_TRUE(ended) << "still running: waiting on a box";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    const QByteArray err = program.readAllStandardError();
    EXPECT_TRUE(err.contains("tandor-config: EInOutError error raised, with message : "))
        << err.toStdString();
    EXPECT_TRUE(err.contains(" when writing " + last.toUtf8())) << err.toStdString();
}

} // namespace
