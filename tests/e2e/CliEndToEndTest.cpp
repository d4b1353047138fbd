// SPDX-License-Identifier: MIT
// tandor-cli against tandor-sim over a real pseudo-terminal: read then verify, a change in the
// unit, write with and without --store (the lines on the wire, the stored set across a
// restart), a firmware 1.0 unit, refused files, a missing, a held and a silent port, a device
// that is no serial port, line noise in a reply, the last command let out before the port
// closes, and a termination signal in the middle of a wait.
#include "SimProcess.h"
#include "core/PortPaths.h"
#include "core/SetChecks.h"
#include "link/ComPort.h"
#include "ports/PortHolders.h"
#include "storage/SettingsFileMngr.h"
#include "support/CommaLocale.h"
#include "support/DeviceNodes.h"
#include "support/PtyPeer.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSerialPort>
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

struct TCliRun
{
    int exitCode = -1;
    bool crashed = false; // ended by a signal
    QByteArray out;
    QString err;
    qint64 ms = 0;
};

TCliRun RunCli(const QStringList &arguments, int timeoutMs = 20000,
               const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess cli;
    cli.setProgram(CliPath());
    cli.setArguments(arguments);
    cli.setProcessEnvironment(environment);
    QElapsedTimer clock;
    clock.start();
    cli.start();
    EXPECT_TRUE(cli.waitForStarted(5000));
    EXPECT_TRUE(cli.waitForFinished(timeoutMs)) << arguments.join(QLatin1Char(' ')).toStdString();
    TCliRun run;
    run.ms = clock.elapsed();
    run.exitCode = cli.exitCode();
    run.crashed = cli.exitStatus() == QProcess::CrashExit;
    run.out = cli.readAllStandardOutput();
    run.err = QString::fromLocal8Bit(cli.readAllStandardError());
    return run;
}

// The factory set of tandor-sim.
constexpr TParamValues kFactory = {0,   0,   11,  11,  128, 128, 300, 300,
                                   100, 100, 500, 500, 0,   0,   96,  96};

QString WriteSet(const QString &name, const TParamValues &values, int major = 2, int minor = 0)
{
    TSettingsData table;
    FillTable(table, values);
    TSettingsFileMngr manager;
    manager.ShowMessage = [](const QString &text) {
        ADD_FAILURE() << text.toStdString();
    };
    manager.UpdateSettings(table, major, minor);
    const QString path = TestHome() + QLatin1Char('/') + name;
    manager.SaveSettingsToFile(path);
    return path;
}

TParamValues ReadSetFile(const QString &path)
{
    EXPECT_TRUE(QFileInfo(path).isFile()) << path.toStdString();
    TSettingsFileMngr manager;
    manager.ShowMessage = [](const QString &text) {
        ADD_FAILURE() << text.toStdString();
    };
    TSettingsData names;
    InitSettingsTable(names, nullptr);
    manager.UpdateSettings(names, -1, -1);
    manager.ReadSettingsfromFile(path);
    TParamValues values{};
    for (int i = 1; i <= 16; ++i)
        values[size_t(i - 1)] = manager.GetSetting(i).value;
    return values;
}

QStringList Lines(const QStringList &commands, const QString &prefix)
{
    QStringList out;
    for (const QString &c : commands) {
        if (c.startsWith(prefix))
            out << c;
    }
    return out;
}

// The commands after the handshake: the version request may repeat while the simulator starts.
QStringList AfterHandshake(QStringList commands)
{
    while (!commands.isEmpty() && commands.first() == QLatin1String("11"))
        commands.removeFirst();
    EXPECT_FALSE(commands.isEmpty());
    if (!commands.isEmpty()) {
        EXPECT_EQ(commands.first(), QStringLiteral("8"));
        commands.removeFirst();
    }
    return commands;
}

QStringList ParamLines(const char *command, const TParamValues *values)
{
    QStringList lines;
    for (int i = 1; i <= 16; ++i) {
        QString line = QString::fromLatin1(command) + QLatin1Char(',') + QString::number(i);
        if (values)
            line += QLatin1Char(',') + QString::number((*values)[size_t(i - 1)]);
        lines << line;
    }
    return lines;
}

class CliEndToEndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        statePath = TestHome() + QStringLiteral("/cli-sim-state.json");
        QFile::remove(statePath);
    }

    std::unique_ptr<TSimProcess> StartSim(QStringList options = {})
    {
        auto sim = std::make_unique<TSimProcess>(
            port, QStringList{QStringLiteral("--state"), statePath} + options);
        EXPECT_TRUE(sim->Start());
        return sim;
    }

    QString port = QStringLiteral("clisim0");
    QString statePath;
};

TEST_F(CliEndToEndTest, ReadThenVerifyMatchesAndReadAsksWhatTheWindowAsksWithoutReports)
{
    auto sim = StartSim();
    const QString file = TestHome() + QStringLiteral("/read.tconf");
    const TCliRun read = RunCli({"read", "--port", port, "-o", file});
    EXPECT_EQ(read.exitCode, 0) << read.err.toStdString();
    EXPECT_TRUE(read.out.isEmpty());
    EXPECT_EQ(ReadSetFile(file), kFactory);

    QStringList expected = ParamLines("3", nullptr);
    const QStringList commands = CommandsThrough(*sim, QStringLiteral("3,16"));
    EXPECT_EQ(AfterHandshake(commands), expected);
    EXPECT_TRUE(Lines(commands, QStringLiteral("2,")).isEmpty()) << "status reports on";

    // The file has the window's layout.
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray fileBytes = written.readAll();
    EXPECT_TRUE(fileBytes.startsWith("\xEF\xBB\xBF{\r\n    \"RaAtype\": 0,\r\n"));
    EXPECT_TRUE(fileBytes.endsWith("\"FirmwareMajor\": 2,\r\n    \"FirmwareMinor\": 0\r\n}"));
    // Standard output is a pipe here, read by tools: the same layout without the byte-order
    // mark, and a line break at the end. "-o -" and "-o /dev/stdout" name it as well.
    for (const char *output : {"", "-", "/dev/stdout"}) {
        SCOPED_TRACE(output);
        QStringList arguments{QStringLiteral("read"), QStringLiteral("--port"), port};
        if (*output)
            arguments << QStringLiteral("-o") << QString::fromLatin1(output);
        const TCliRun toStdout = RunCli(arguments);
        EXPECT_EQ(toStdout.exitCode, 0) << toStdout.err.toStdString();
        EXPECT_EQ(toStdout.out, fileBytes.mid(3) + "\r\n");
        QJsonParseError error{};
        QJsonDocument::fromJson(toStdout.out, &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    }
    EXPECT_FALSE(QFile::exists(QStringLiteral("-")));

    const TCliRun verify = RunCli({"verify", "--port", port, file});
    EXPECT_EQ(verify.exitCode, 0) << verify.err.toStdString();
    EXPECT_TRUE(verify.out.isEmpty());
}

TEST_F(CliEndToEndTest, VerifyAfterAChangeInTheUnitNamesTheParameter)
{
    auto sim = StartSim();
    const QString original = WriteSet(QStringLiteral("factory.tconf"), kFactory);
    TParamValues changed = kFactory;
    changed[2] = 7;    // GainA
    changed[10] = 900; // PTTOffDelayA
    const QString changedFile = WriteSet(QStringLiteral("changed.tconf"), changed);
    ASSERT_EQ(RunCli({"write", "--port", port, changedFile}).exitCode, 0);

    const TCliRun verify = RunCli({"verify", "--port", port, original});
    EXPECT_EQ(verify.exitCode, 1) << verify.err.toStdString();
    EXPECT_EQ(QString::fromLocal8Bit(verify.out),
              QStringLiteral("GainA: file 11, unit 7\nPTTOffDelayA: file 500, unit 900\n"));
    EXPECT_TRUE(verify.err.contains(QStringLiteral("2 of 16 values differ")))
        << verify.err.toStdString();
}

TEST_F(CliEndToEndTest, WriteSendsTheSetInTableOrderReadsItBackAndStoresOnlyWhenAsked)
{
    TParamValues set = {1, 5, 3, 20, 10, 255, 4, 1018, 0, 1500, 30, 40, 1, 0, 1152, 48};
    const QString file = WriteSet(QStringLiteral("write.tconf"), set);
    const QStringList writeLines = ParamLines("4", &set);
    const QStringList readLines = ParamLines("3", nullptr);

    {
        auto sim = StartSim();
        const TCliRun write = RunCli({"write", "--port", port, file});
        EXPECT_EQ(write.exitCode, 0) << write.err.toStdString();
        EXPECT_EQ(AfterHandshake(CommandsThrough(*sim, QStringLiteral("3,16"))),
                  writeLines + readLines);
    }
    {
        // Not stored: a restart brings the stored set back.
        auto sim = StartSim();
        const QString after = TestHome() + QStringLiteral("/after-restart.tconf");
        ASSERT_EQ(RunCli({"read", "--port", port, "-o", after}).exitCode, 0);
        EXPECT_EQ(ReadSetFile(after), kFactory);

        const TCliRun write = RunCli({"write", "--port", port, file, "--store"});
        EXPECT_EQ(write.exitCode, 0) << write.err.toStdString();
        QStringList commands = CommandsThrough(*sim, QStringLiteral("6,2,1"));
        commands = commands.mid(commands.lastIndexOf(QStringLiteral("8")) + 1);
        EXPECT_EQ(commands, writeLines + readLines + QStringList{QStringLiteral("6,2,1")});
    }
    {
        auto sim = StartSim();
        const TCliRun verify = RunCli({"verify", "--port", port, file});
        EXPECT_EQ(verify.exitCode, 0) << verify.out.toStdString() << verify.err.toStdString();
    }
}

TEST_F(CliEndToEndTest, StoreAndRevertSendTheirCommands)
{
    TParamValues set = kFactory;
    set[3] = 2; // GainB
    const QString file = WriteSet(QStringLiteral("gainb.tconf"), set);
    auto sim = StartSim();
    ASSERT_EQ(RunCli({"write", "--port", port, file}).exitCode, 0);
    TCliRun revert = RunCli({"revert", "--port", port});
    EXPECT_EQ(revert.exitCode, 0) << revert.err.toStdString();
    CommandsThrough(*sim, QStringLiteral("5,2,1"));
    EXPECT_EQ(RunCli({"verify", "--port", port, file}).exitCode, 1);

    ASSERT_EQ(RunCli({"write", "--port", port, file}).exitCode, 0);
    const TCliRun store = RunCli({"store", "--port", port});
    EXPECT_EQ(store.exitCode, 0) << store.err.toStdString();
    CommandsThrough(*sim, QStringLiteral("6,2,1"));
    ASSERT_EQ(RunCli({"revert", "--port", port}).exitCode, 0);
    EXPECT_EQ(RunCli({"verify", "--port", port, file}).exitCode, 0);
}

TEST_F(CliEndToEndTest, AFirmwareOnePointZeroUnitRefusesValuesBeforeAnythingIsSent)
{
    auto sim = StartSim({QStringLiteral("--firmware"), QStringLiteral("1.0")});
    // The factory set has radio types 0 and com type TTL at 9600 baud, none of which 1.0
    // takes; the gain is one it would take.
    TParamValues refused = kFactory;
    refused[2] = 5;
    const QString file = WriteSet(QStringLiteral("fw10.tconf"), refused);
    const TCliRun write = RunCli({"write", "--port", port, file, "--store"});
    EXPECT_EQ(write.exitCode, 2);
    for (const char *piece : {"RaAtype: radio type 0 is not taken by firmware 1.0, which takes "
                              "only 2",
                              "RaBtype: radio type 0", "ComType_A: firmware 1.0 talks RS232 only",
                              "Baud_B: firmware 1.0 talks 38400 baud only", "nothing sent"})
        EXPECT_TRUE(write.err.contains(QString::fromLatin1(piece))) << write.err.toStdString();
    EXPECT_FALSE(write.err.contains(QStringLiteral("GainA")));

    // The unit holds what it held, and no value or store command reached it.
    const TCliRun verify =
        RunCli({"verify", "--port", port, WriteSet(QStringLiteral("f.tconf"), kFactory, 1, 0)});
    EXPECT_EQ(verify.exitCode, 0) << verify.out.toStdString();
    const QStringList commands = CommandsThrough(*sim, QStringLiteral("3,16"));
    EXPECT_TRUE(Lines(commands, QStringLiteral("4,")).isEmpty());
    EXPECT_TRUE(Lines(commands, QStringLiteral("6,")).isEmpty());

    // What 1.0 allows goes through.
    TParamValues allowed = kFactory;
    allowed[0] = 2;
    allowed[1] = 1;
    allowed[12] = allowed[13] = 1;
    allowed[14] = allowed[15] = 384;
    const TCliRun ok = RunCli({"write", "--port", port, WriteSet("fw10ok.tconf", allowed, 1, 0)});
    EXPECT_EQ(ok.exitCode, 0) << ok.err.toStdString();
}

TEST_F(CliEndToEndTest, AFileTheReaderRefusesGivesTheWindowsMessageAndNothingIsSent)
{
    auto sim = StartSim();
    struct Case
    {
        const char *name;
        QByteArray content;
        const char *message;
    };
    const Case cases[] = {
        {"fraction.tconf", "{\"RaAtype\": 0, \"GainA\": 1.5}",
         "GainA: '1.5' is not a valid integer value"},
        {"string.tconf", "{\"DetLevelA\": \"400\"}", "DetLevelA: \"400\" is text, not a number"},
        {"null.tconf", "{\"GainB\": null}", "GainB: null is not a number"},
        {"empty.tconf", "", "line 1, column 1: the file is empty"},
        {"comma.tconf", "{\"RaAtype\": 0 \"RaBtype\": 0}",
         "line 1, column 23: syntax error while parsing object"},
        {"partial.tconf", "{\"RaAtype\": 1, \"RaBtype\": 1}", "Baud_B: missing from the file"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = TestHome() + QLatin1Char('/') + QLatin1String(c.name);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.content);
        f.close();
        for (const char *command : {"write", "verify"}) {
            const TCliRun run = RunCli({command, "--port", port, path});
            EXPECT_EQ(run.exitCode, 2);
            EXPECT_TRUE(run.err.contains(QString::fromLatin1(c.message))) << run.err.toStdString();
        }
    }
    const TCliRun missing =
        RunCli({"write", "--port", port, TestHome() + QStringLiteral("/no-such.tconf")});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("Cannot open file")))
        << missing.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(TestHome() + QStringLiteral("/no-such.tconf")));
    // The port was never opened.
    EXPECT_TRUE(sim->Commands().isEmpty());
}

// Under a comma-decimal locale (a German desktop) every number reads and writes as anywhere
// else: a set read and verified, a kept fraction passed over, a fraction named as written. A
// baud rate the unit does not have is refused like any value it does not take, nothing sent.
TEST_F(CliEndToEndTest, UnderACommaLocaleNumbersAreTheSameAndAFileIsRefusedBeforeAnythingIsSent)
{
    {
        const TCommaLocale german; // only to learn that the locale is there
        ASSERT_COMMA_LOCALE(german);
    }
    QProcessEnvironment german = QProcessEnvironment::systemEnvironment();
    german.insert(QStringLiteral("LC_ALL"), QStringLiteral("de_DE.UTF-8"));
    german.insert(QStringLiteral("LANG"), QStringLiteral("de_DE.UTF-8"));
    auto sim = StartSim();
    const QString file = TestHome() + QStringLiteral("/german.tconf");
    const TCliRun read = RunCli({"read", "--port", port, "-o", file}, 20000, german);
    EXPECT_EQ(read.exitCode, 0) << read.err.toStdString();
    EXPECT_EQ(ReadSetFile(file), kFactory);
    const TCliRun toStdout = RunCli({"read", "--port", port, "--timeout", "2.5"}, 20000, german);
    EXPECT_EQ(toStdout.exitCode, 0) << toStdout.err.toStdString();
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // A pipe gets the file's text without its byte-order mark and with a final line break.
    const QByteArray onDisk = written.readAll();
    ASSERT_TRUE(onDisk.startsWith("\xEF\xBB\xBF"));
    EXPECT_EQ(toStdout.out, onDisk.mid(3) + "\r\n");

    const auto writeFile = [](const QString &name, const QByteArray &content) {
        const QString path = TestHome() + QLatin1Char('/') + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
        return path;
    };
    QByteArray text = "{\"Calib\": 1.5, \"Huge\": 1e99999";
    for (int i = 1; i <= 16; ++i)
        text += ", \"" + ParamName(i).toLatin1() + "\": " + QByteArray::number(kFactory[i - 1]);
    const QString kept = writeFile(QStringLiteral("kept.tconf"), text + "}");
    const TCliRun verify = RunCli({"verify", "--port", port, kept}, 20000, german);
    EXPECT_EQ(verify.exitCode, 0) << verify.err.toStdString();

    const QString fraction =
        writeFile(QStringLiteral("fraction.tconf"),
                  QByteArray(text).replace("\"GainA\": 11", "\"GainA\": 14.5") + "}");
    const TCliRun refused = RunCli({"write", "--port", port, fraction}, 20000, german);
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("GainA: '14.5' is not a valid integer value")))
        << refused.err.toStdString();

    const QString baud =
        writeFile(QStringLiteral("baud.tconf"),
                  QByteArray(text).replace("\"Baud_A\": 96", "\"Baud_A\": 97") + "}");
    const TCliRun wrongBaud = RunCli({"write", "--port", port, baud}, 20000, german);
    EXPECT_EQ(wrongBaud.exitCode, 2);
    EXPECT_TRUE(wrongBaud.err.contains(QStringLiteral(
        "Baud_A: 97 is not a baud rate the unit has (48, 96, 192, 384, 576 or 1152)")))
        << wrongBaud.err.toStdString();
    EXPECT_TRUE(wrongBaud.err.contains(QStringLiteral("nothing sent")));

    EXPECT_EQ(RunCli({"verify", "--port", port, kept}, 20000, german).exitCode, 0);
    const QStringList commands = CommandsThrough(*sim, QStringLiteral("3,16"));
    EXPECT_TRUE(Lines(commands, QStringLiteral("4,")).isEmpty())
        << commands.join(' ').toStdString();
}

TEST_F(CliEndToEndTest, AMissingOrHeldPortEndsWithExitTwoNamingThePortAndTheReason)
{
    const TCliRun missing = RunCli({"read", "--port", "clisim-none"});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("port clisim-none")))
        << missing.err.toStdString();
    EXPECT_TRUE(missing.err.contains(QStringLiteral("no such port")));
    EXPECT_TRUE(missing.out.isEmpty());

    auto sim = StartSim();
    const QString device = QFileInfo(PortDevicePath(port)).canonicalFilePath();
    QSerialPort holder;
    holder.setPortName(device);
    ASSERT_TRUE(holder.open(QIODevice::ReadWrite));
    for (const QString &argument : {port, device}) {
        SCOPED_TRACE(argument.toStdString());
        const TCliRun held = RunCli(
            {"verify", "--port", argument, WriteSet(QStringLiteral("held.tconf"), kFactory)});
        EXPECT_EQ(held.exitCode, 2);
        EXPECT_TRUE(held.err.contains(QStringLiteral("port ") + argument))
            << held.err.toStdString();
        EXPECT_TRUE(held.err.contains(QStringLiteral("in use by another program")));
    }
    holder.close();
    EXPECT_TRUE(sim->Commands().isEmpty());
    // By its device path the same port works once it is free.
    EXPECT_EQ(RunCli({"store", "--port", device}).exitCode, 0);
}

// The held check looks at the device itself: a process that has it open, with no lock file
// and no exclusive access (a terminal program, a `cat`), holds it under its device path as
// under its name.
TEST_F(CliEndToEndTest, APortAnotherProcessHasOpenIsRefusedUnderItsDevicePathToo)
{
    auto sim = StartSim();
    const QString device = QFileInfo(PortDevicePath(port)).canonicalFilePath();
    TOtherProgramHolding holder(device);
    ASSERT_TRUE(holder.Holding());
    for (const QString &argument : {port, device}) {
        SCOPED_TRACE(argument.toStdString());
        const TCliRun held = RunCli({"store", "--port", argument});
        EXPECT_EQ(held.exitCode, 2);
        EXPECT_TRUE(held.err.contains(QStringLiteral("in use by another program")))
            << held.err.toStdString();
    }
    EXPECT_TRUE(sim->Commands().isEmpty());
}

// /dev/null, /dev/watchdog (whose open arms the machine's watchdog) and their kind are no
// serial ports: refused with the port-problem message, and never opened, not even to find out
// why. The nodes carry the numbers of /dev/null and /dev/zero, in the test's own folder.
TEST_F(CliEndToEndTest, ADeviceThatIsNoSerialPortIsRefusedWithoutBeingOpened)
{
    const TDeviceNode null(QStringLiteral("cli-null"), 1, 3);
    const TDeviceNode zero(QStringLiteral("cli-zero"), 1, 5);
    if (!null.Made() || !zero.Made())
        GTEST_SKIP() << "making device nodes needs root";
    const QString link = VirtualPortsFolder() + QStringLiteral("/clinull");
    QFile::remove(link);
    ASSERT_TRUE(QFile::link(null.Path(), link));
    TOpenWatch watch(TDeviceNode::Folder());
    ASSERT_TRUE(watch.IsValid());
    for (const QString &argument : {null.Path(), zero.Path(), QStringLiteral("clinull")}) {
        SCOPED_TRACE(argument.toStdString());
        const TCliRun run = RunCli({"read", "--port", argument});
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.err.contains(QStringLiteral("port ") + argument)) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("not a serial port"))) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_EQ(watch.Opened(), QStringList());
    }
    QFile::remove(link);
}

// A byte lost on the line turns "3,10,…" into "3,0,…": a parameter reply with index 0, here
// while no parameter request is waiting (after the version reply). It is ignored, and the
// read goes on to the end.
TEST_F(CliEndToEndTest, AParameterReplyWithAnIndexOfNoParameterIsIgnored)
{
    TPtyPeer unit(QStringLiteral("clinoise0"));
    ASSERT_TRUE(unit.IsValid());
    QProcess cli;
    cli.setProgram(CliPath());
    cli.setArguments({"read", "--port", unit.PortName(), "--timeout", "5"});
    cli.start();
    ASSERT_TRUE(cli.waitForStarted(5000));
    QByteArray pending;
    const auto answer = [&] {
        pending += unit.ReadAvailable();
        unit.ClearReceived();
        qsizetype end;
        while ((end = pending.indexOf('\r')) >= 0) {
            const QByteArray command = pending.left(end);
            pending.remove(0, end + 1);
            if (command == "11")
                unit.Write("11,2,0\r\n3,0,1\r\n3,-1,1\r\n3,17,1\r\n");
            else if (command == "8")
                unit.Write("8,N1\r\n3,0,7\r\n");
            else if (command.startsWith("3,"))
                unit.Write("3," + command.mid(2) + ",1\r\n");
        }
        return cli.state() == QProcess::NotRunning;
    };
    ASSERT_TRUE(QTest::qWaitFor(answer, 20000));
    EXPECT_EQ(cli.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    EXPECT_TRUE(cli.readAllStandardOutput().contains("\"GainA\": 1,"));
}

// store, revert and write --store end with a command the unit must get whole: the port is
// closed only once its bytes have left the line (tcdrain), before the line settings saved at
// open are put back and the descriptor closed. The calls of tandor-cli are recorded by the
// test kit's recorder, preloaded into it.
TEST_F(CliEndToEndTest, TheLastCommandLeavesTheLineBeforeThePortIsPutBackAndClosed)
{
    auto sim = StartSim();
    const QString device = QFileInfo(PortDevicePath(port)).canonicalFilePath();
    const QString file = WriteSet(QStringLiteral("drain.tconf"), kFactory);
    const QString log = TestHome() + QStringLiteral("/line-calls.log");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(TANDOR_LINE_RECORDER_PATH));
    environment.insert(QStringLiteral("TANDOR_LINE_DEVICE"), device);
    environment.insert(QStringLiteral("TANDOR_LINE_LOG"), log);
    // A sanitizer build wants its runtime first among the libraries; the recorder comes first.
    const QString asan = environment.value(QStringLiteral("ASAN_OPTIONS"));
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       (asan.isEmpty() ? QString() : asan + QLatin1Char(':')) +
                           QStringLiteral("verify_asan_link_order=0"));
    const struct
    {
        QStringList arguments;
        const char *last;
    } cases[] = {
        {{"store", "--port", port}, "6,2,1\\r"},
        {{"revert", "--port", port}, "5,2,1\\r"},
        {{"write", "--port", port, file, "--store"}, "6,2,1\\r"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        QFile::remove(log);
        const TCliRun run = RunCli(c.arguments, 20000, environment);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        QFile calls(log);
        ASSERT_TRUE(calls.open(QIODevice::ReadOnly)) << "nothing recorded";
        const QStringList events =
            QString::fromLatin1(calls.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        const QString lastWrite = QStringLiteral("write ") + QString::fromLatin1(c.last);
        const qsizetype at = events.lastIndexOf(lastWrite);
        ASSERT_GE(at, 0) << events.join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(events.mid(at),
                  (QStringList{lastWrite, QStringLiteral("tcdrain"),
                               QStringLiteral("tcsetattr TCSANOW"), QStringLiteral("close")}))
            << events.join(QStringLiteral(" | ")).toStdString();
    }
}

TEST_F(CliEndToEndTest, ASilentUnitEndsWithExitThreeAfterTheTimeout)
{
    auto sim = StartSim({QStringLiteral("--silent")});
    const TCliRun run = RunCli({"read", "--port", port, "--timeout", "1"});
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_TRUE(run.err.contains(QStringLiteral("did not answer"))) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty());
    // At least the second it was given; a busy machine only adds to it.
    EXPECT_GE(run.ms, 950);
    // The version request went out again and again while waiting, at the window's pace: one
    // every 150 ms, so no more than seven within the second (at 0, 150, ... 900 ms), however
    // slow or fast the machine. A wait longer than asked for would have sent more.
    QStringList commands;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            commands = sim->Commands();
            return commands.size() >= 2;
        },
        5000));
    EXPECT_LE(commands.size(), 7);
    EXPECT_EQ(Lines(commands, QStringLiteral("11")).size(), commands.size());
}

TEST_F(CliEndToEndTest, ATerminationSignalClosesAndReleasesThePort)
{
    auto sim = StartSim({QStringLiteral("--silent")});
    for (const int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        QProcess cli;
        cli.setProgram(CliPath());
        cli.setArguments({"verify", "--port", port, "--timeout", "60",
                          WriteSet(QStringLiteral("sig.tconf"), kFactory)});
        cli.start();
        ASSERT_TRUE(cli.waitForStarted(5000));
        // Waiting for the unit: the version request is on the wire.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !sim->Commands().isEmpty(); }, 10000));
        // Ended by the signal, not by the timeout of a minute.
        ::kill(pid_t(cli.processId()), sig);
        ASSERT_TRUE(cli.waitForFinished(5000));
        EXPECT_EQ(cli.exitStatus(), QProcess::CrashExit);
        EXPECT_EQ(cli.exitCode(), sig);

        TComPort again;
        again.SetPortName(port);
        EXPECT_NO_THROW(again.Open());
        again.Close();
    }
}

TEST_F(CliEndToEndTest, HelpAndUsage)
{
    const TCliRun help = RunCli({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.startsWith("Usage: tandor-cli COMMAND"));
    const TCliRun writeHelp = RunCli({"write", "--help"});
    EXPECT_EQ(writeHelp.exitCode, 0);
    EXPECT_TRUE(writeHelp.out.contains("--store"));
    const TCliRun bad = RunCli({"read"});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_TRUE(bad.out.isEmpty());
    EXPECT_TRUE(bad.err.contains(QStringLiteral("read wants --port")));
}

TEST_F(CliEndToEndTest, PortsListsTheFreeVirtualPortAsTheWindowShowsIt)
{
    auto sim = StartSim();
    const TCliRun ports = RunCli({"ports"});
    EXPECT_EQ(ports.exitCode, 0);
    EXPECT_TRUE(ports.out.split('\n').contains(
        (port + QStringLiteral("  Virtual serial port")).toLocal8Bit()))
        << ports.out.toStdString();
}

// In a shell pipeline a JSON tool takes what read writes to standard output.
TEST_F(CliEndToEndTest, ReadIntoAPipeFeedsAJsonTool)
{
    auto sim = StartSim();
    QProcess shell;
    shell.setProgram(QStringLiteral("/bin/sh"));
    shell.setArguments({QStringLiteral("-c"),
                        QStringLiteral("\"$0\" read --port \"$1\" -o - | python3 -m json.tool"),
                        CliPath(), port});
    shell.start();
    ASSERT_TRUE(shell.waitForFinished(20000));
    if (shell.exitCode() == 127)
        GTEST_SKIP() << "no python3";
    EXPECT_EQ(shell.exitCode(), 0) << shell.readAllStandardError().toStdString();
    EXPECT_TRUE(shell.readAllStandardOutput().contains("\"FirmwareMajor\": 2"));
}

} // namespace
