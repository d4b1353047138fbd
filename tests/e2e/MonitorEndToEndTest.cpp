// SPDX-License-Identifier: MIT
// tandor-cli monitor against tandor-sim over a real pseudo-terminal: a minute of reports
// compressed by the simulator's report interval, written as CSV lines that agree with the
// simulator's own rule for receive detection; the end by SIGTERM and SIGINT with the reports
// switched off and the file complete; a unit that falls silent, waited for or ended on.
#include "SimProcess.h"
#include "core/LevelCsv.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTest>

#include <csignal>

namespace {

QString CliPath()
{
    const QString fromEnv = qEnvironmentVariable("TANDOR_CLI");
    if (!fromEnv.isEmpty())
        return fromEnv;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../../src/cli/tandor-cli");
}

QByteArray ReadFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The CSV lines after the header, split into their columns.
struct TCsv
{
    bool headerOk = false;
    QList<QList<QByteArray>> rows;
    QList<QList<QByteArray>> Reports() const
    {
        QList<QList<QByteArray>> out;
        for (const auto &r : rows) {
            if (r.value(10).isEmpty())
                out << r;
        }
        return out;
    }
    QStringList Events() const
    {
        QStringList out;
        for (const auto &r : rows) {
            if (!r.value(10).isEmpty())
                out << QString::fromLatin1(r.value(10));
        }
        return out;
    }
};

TCsv ParseCsv(const QByteArray &bytes)
{
    TCsv csv;
    EXPECT_TRUE(bytes.endsWith('\n')) << "the last line is incomplete";
    QList<QByteArray> lines = bytes.split('\n');
    lines.removeLast(); // after the last LF
    if (lines.isEmpty())
        return csv;
    csv.headerOk = lines.takeFirst() + '\n' == LevelCsv::Header();
    for (const QByteArray &line : lines) {
        const QList<QByteArray> cols = line.split(',');
        EXPECT_EQ(cols.size(), 11) << line.constData();
        csv.rows << cols;
    }
    return csv;
}

class MonitorEndToEndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        statePath = TestHome() + QStringLiteral("/monitor-sim-state.json");
        out = TestHome() + QStringLiteral("/monitor.csv");
        QFile::remove(out);
        // Radio A's threshold just above the idle channel's noise, so that its detection comes
        // and goes within seconds; Radio B's at the factory value.
        QFile state(statePath);
        ASSERT_TRUE(state.open(QIODevice::WriteOnly | QIODevice::Truncate));
        state.write(R"({"stored": {"RaAtype": 0, "RaBtype": 0, "GainA": 11, "GainB": 11,
            "LevelDetGainA": 128, "LevelDetGainB": 128, "DetLevelA": 20, "DetLevelB": 300,
            "PTTOnDelayA": 100, "PTTOnDelayB": 100, "PTTOffDelayA": 500, "PTTOffDelayB": 500,
            "ComType_A": 0, "ComType_B": 0, "Baud_A": 96, "Baud_B": 96}})");
    }

    std::unique_ptr<TSimProcess> StartSim(QStringList options)
    {
        auto sim = std::make_unique<TSimProcess>(
            port, QStringList{QStringLiteral("--state"), statePath} + options);
        EXPECT_TRUE(sim->Start());
        return sim;
    }

    void StartMonitor(QProcess &cli, const QStringList &options)
    {
        cli.setProgram(CliPath());
        cli.setArguments(QStringList{"monitor", "--port", port, "-o", out} + options);
        cli.start();
        ASSERT_TRUE(cli.waitForStarted(5000));
    }

    QString port = QStringLiteral("monsim0");
    QString statePath;
    QString out;
};

TEST_F(MonitorEndToEndTest, AMinuteOfReportsIsOneLinePerReportAsTheUnitSentThem)
{
    // One report every 10 ms: the 600 reports of a minute at the normal rate in six seconds.
    auto sim = StartSim({QStringLiteral("--interval"), QStringLiteral("10")});
    QProcess cli;
    StartMonitor(cli, {"--duration", "6"});
    ASSERT_TRUE(cli.waitForFinished(30000));
    EXPECT_EQ(cli.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    EXPECT_TRUE(cli.readAllStandardOutput().isEmpty()); // the lines went to the file

    const TCsv csv = ParseCsv(ReadFile(out));
    EXPECT_TRUE(csv.headerOk);
    EXPECT_EQ(csv.Events(), QStringList{QStringLiteral("connected")});
    const auto reports = csv.Reports();
    // A busy machine delays the simulator's timer; it never speeds it up.
    EXPECT_GE(reports.size(), 300);
    EXPECT_LE(reports.size(), 620);

    int rxOn = 0;
    double lastElapsed = -1;
    for (const auto &r : reports) {
        const double elapsed = r[1].toDouble();
        EXPECT_GE(elapsed, lastElapsed);
        lastElapsed = elapsed;
        EXPECT_EQ(r[8], QByteArray("20")) << "the thresholds read at start";
        EXPECT_EQ(r[9], QByteArray("300"));
        // The simulator detects reception of a level-sense radio when the level is above
        // the threshold: the level and detection columns belong together.
        const int levelA = r[2].toInt();
        const int levelB = r[3].toInt();
        EXPECT_EQ(r[4], QByteArray(levelA > 20 ? "1" : "0")) << levelA;
        EXPECT_EQ(r[5], QByteArray(levelB > 300 ? "1" : "0")) << levelB;
        for (int c = 4; c <= 7; ++c)
            EXPECT_TRUE(r[c] == "0" || r[c] == "1");
        rxOn += r[4] == "1";
    }
    EXPECT_GT(rxOn, 0);
    EXPECT_LT(rxOn, reports.size());
    EXPECT_GE(lastElapsed, 5.0);

    // Reports on once the thresholds were read, off again at the end.
    const QStringList commands = CommandsThrough(*sim, QStringLiteral("2,0"));
    const qsizetype on = commands.indexOf(QStringLiteral("2,1"));
    ASSERT_GE(on, 0);
    EXPECT_GT(on, commands.indexOf(QStringLiteral("3,16")));
}

TEST_F(MonitorEndToEndTest, SigtermAndSigintEndItWithReportsOffAndTheFileComplete)
{
    auto sim = StartSim({QStringLiteral("--interval"), QStringLiteral("10")});
    for (const int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        QFile::remove(out);
        QProcess cli;
        StartMonitor(cli, {});
        // More than 50 reports written (the header and the connection's line not counted),
        // of the lines written whole so far.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const QByteArray bytes = ReadFile(out);
                const QByteArray whole = bytes.left(bytes.lastIndexOf('\n') + 1);
                return !whole.isEmpty() && ParseCsv(whole).Reports().size() > 50;
            },
            15000));
        ::kill(pid_t(cli.processId()), sig);
        ASSERT_TRUE(cli.waitForFinished(5000));
        EXPECT_EQ(cli.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
        const TCsv csv = ParseCsv(ReadFile(out));
        EXPECT_TRUE(csv.headerOk);
        EXPECT_GT(csv.Reports().size(), 50);
        CommandsThrough(*sim, QStringLiteral("2,0"));
    }
}

TEST_F(MonitorEndToEndTest, ASilentUnitIsNotedAndWaitedForOrEndsWithExit3)
{
    {
        // Reports for 2 s, silence noted 1.2 s later, then waited through until the end.
        auto sim = StartSim({QStringLiteral("--silent-after"), QStringLiteral("2")});
        QProcess cli;
        StartMonitor(cli, {"--duration", "5"});
        ASSERT_TRUE(cli.waitForFinished(30000));
        EXPECT_EQ(cli.exitCode(), 0);
        EXPECT_TRUE(QString::fromLocal8Bit(cli.readAllStandardError())
                        .contains(QStringLiteral("has sent no report for")));
        const TCsv csv = ParseCsv(ReadFile(out));
        EXPECT_EQ(csv.Events(), (QStringList{"connected", "silent"}));
        // It kept asking for the reports while it waited, and switched them off at the end.
        const QStringList commands = CommandsThrough(*sim, QStringLiteral("2,0"));
        EXPECT_GE(commands.count(QStringLiteral("2,1")), 2);
    }
    {
        auto sim = StartSim({QStringLiteral("--silent-after"), QStringLiteral("2")});
        QProcess cli;
        StartMonitor(cli, {"--exit-on-silence"});
        ASSERT_TRUE(cli.waitForFinished(30000));
        EXPECT_EQ(cli.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(cli.exitCode(), 3);
        const TCsv csv = ParseCsv(ReadFile(out));
        EXPECT_EQ(csv.Events(), (QStringList{"connected", "silent"}));
        EXPECT_FALSE(csv.Reports().isEmpty());
        CommandsThrough(*sim, QStringLiteral("2,0"));
    }
}

TEST_F(MonitorEndToEndTest, ToStandardOutputAndRefusedDurations)
{
    auto sim = StartSim({QStringLiteral("--interval"), QStringLiteral("10")});
    QProcess cli;
    cli.setProgram(CliPath());
    cli.setArguments({"monitor", "--port", port, "--duration", "1.5s"});
    cli.start();
    ASSERT_TRUE(cli.waitForFinished(30000));
    EXPECT_EQ(cli.exitCode(), 0);
    const TCsv csv = ParseCsv(cli.readAllStandardOutput());
    EXPECT_TRUE(csv.headerOk);
    EXPECT_GT(csv.Reports().size(), 20);

    for (const char *bad : {"0", "-5", "soon", "1x"}) {
        QProcess refused;
        refused.setProgram(CliPath());
        refused.setArguments({"monitor", "--port", port, "--duration", bad});
        refused.start();
        ASSERT_TRUE(refused.waitForFinished(10000));
        EXPECT_EQ(refused.exitCode(), 2) << bad;
    }
}

} // namespace
