// SPDX-License-Identifier: MIT
// The command line of tandor-cli: what each command takes, what it refuses and why.
#include "cli/CliArgs.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// Splits at single spaces and drops empty pieces, so "" gives an empty list and "read  --port
// sim0" gives three arguments. There is no quoting, so no argument in these tables can hold a
// space.
QStringList Split(const char *line)
{
    return QString::fromUtf8(line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Each row lists every field the parse should fill. Rows without an option show the defaults:
// timeout 3, store false, and port and file empty. Options may come before or after the file. Both
// "--port X" and "--port=X" are accepted. After "--", "-odd.tconf" is taken as the file and not as
// an option.
TEST(CliArgs, AcceptedCommandLines)
{
    struct Case
    {
        const char *line;
        TCliCommand command;
        const char *port;
        const char *file;
        bool store;
        double timeout;
        bool help;
    };
    // The last four rows show that help skips the other checks. "write --help" is accepted without
    // --port or a file, keeps its command, and any --port already given is still parsed.
    const Case cases[] = {
        {"ports", TCliCommand::Ports, "", "", false, 3, false},
        {"read --port sim0", TCliCommand::Read, "sim0", "", false, 3, false},
        {"read --port=sim0 -o set.tconf", TCliCommand::Read, "sim0", "set.tconf", false, 3, false},
        {"read -o set.tconf --port /dev/ttyUSB0", TCliCommand::Read, "/dev/ttyUSB0", "set.tconf",
         false, 3, false},
        {"read --output=a.tconf --port p", TCliCommand::Read, "p", "a.tconf", false, 3, false},
        {"write --port sim0 a.tconf", TCliCommand::Write, "sim0", "a.tconf", false, 3, false},
        {"write a.tconf --port sim0 --store", TCliCommand::Write, "sim0", "a.tconf", true, 3,
         false},
        {"write --port sim0 -- -odd.tconf", TCliCommand::Write, "sim0", "-odd.tconf", false, 3,
         false},
        {"verify --port sim0 a.tconf --timeout 1", TCliCommand::Verify, "sim0", "a.tconf", false, 1,
         false},
        {"verify --port sim0 a.tconf --timeout=0.25", TCliCommand::Verify, "sim0", "a.tconf", false,
         0.25, false},
        {"store --port ttyUSB0", TCliCommand::Store, "ttyUSB0", "", false, 3, false},
        {"revert --port ttyUSB0 --timeout 3600", TCliCommand::Revert, "ttyUSB0", "", false, 3600,
         false},
        // Help needs nothing else.
        {"--help", TCliCommand::None, "", "", false, 3, true},
        {"-h", TCliCommand::None, "", "", false, 3, true},
        {"write --help", TCliCommand::Write, "", "", false, 3, true},
        {"verify -h --port x", TCliCommand::Verify, "x", "", false, 3, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        const TCliParse parsed = ParseCliArgs(Split(c.line));
        // The error is compared as std::string so that a failing row prints the parser's message.
        // The empty string means the line was accepted.
        EXPECT_EQ(parsed.error.toStdString(), "");
        EXPECT_EQ(parsed.args.command, c.command);
        EXPECT_EQ(parsed.args.port, QString::fromUtf8(c.port));
        EXPECT_EQ(parsed.args.file, QString::fromUtf8(c.file));
        EXPECT_EQ(parsed.args.store, c.store);
        // The timeout is a double. The values here (0.25, 1, 3, 3600) are exact in binary, so
        // EXPECT_DOUBLE_EQ does not hide a rounding change.
        EXPECT_DOUBLE_EQ(parsed.args.timeoutSeconds, c.timeout);
        EXPECT_EQ(parsed.args.help, c.help);
    }
}

// Only a piece of each error is checked, so the wording around it may change. The timeout rows
// bound its range: 0 and -1 fail as not above 0, 3601 fails while 3600 passes in the test above,
// and nan, inf and abc fail with the value quoted back.
TEST(CliArgs, RefusedCommandLinesSayWhy)
{
    struct Case
    {
        const char *line;
        const char *reason; // a piece of the error text
    };
    // An option that belongs to another command is refused as "does not go with this command", and
    // one no command knows as "unknown option". Options taking no value (--store, --help) refuse
    // an "=value".
    const Case cases[] = {
        {"", "no command"},
        {"--port sim0 write a.tconf", "the command comes first"},
        {"fetch --port sim0", "unknown command 'fetch'"},
        {"read", "read wants --port"},
        {"store", "store wants --port"},
        {"read --port", "--port wants a port name"},
        {"read --port=", "--port wants a port name"},
        {"read --port a --port b", "--port given twice"},
        {"ports --port sim0", "--port does not go with this command"},
        {"ports --timeout 1", "--timeout does not go with this command"},
        {"write --port sim0", "write wants a settings file"},
        {"verify --port sim0", "verify wants a settings file"},
        {"write --port sim0 a.tconf b.tconf", "unexpected argument 'b.tconf'"},
        {"read --port sim0 a.tconf", "unexpected argument 'a.tconf'"},
        {"store --port sim0 now", "unexpected argument 'now'"},
        {"read --port sim0 -o", "-o wants a file name"},
        {"write --port sim0 -o x a.tconf", "-o does not go with this command"},
        {"read --port sim0 --store", "--store does not go with this command"},
        {"write --port sim0 a.tconf --store=yes", "--store takes no value"},
        {"read --port sim0 --timeout", "--timeout wants a number"},
        {"read --port sim0 --timeout 0", "above 0"},
        {"read --port sim0 --timeout -1", "above 0"},
        {"read --port sim0 --timeout abc", "'abc'"},
        {"read --port sim0 --timeout nan", "'nan'"},
        {"read --port sim0 --timeout inf", "'inf'"},
        {"read --port sim0 --timeout 3601", "'3601'"},
        {"read --port sim0 --timeout 1 --timeout 2", "--timeout given twice"},
        {"read --port sim0 --verbose", "unknown option '--verbose'"},
        {"read --port sim0 --help=1", "--help takes no value"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        const TCliParse parsed = ParseCliArgs(Split(c.line));
        // The whole error is streamed on failure, so a wrong reason shows what the parser said
        // instead.
        EXPECT_TRUE(parsed.error.contains(QString::fromUtf8(c.reason)))
            << parsed.error.toStdString();
    }
}

// A monitor without --duration gets 0 and exitOnSilence false. A duration takes a suffix: 30m
// gives 30 * 60 = 1800, 1.5h gives 1.5 * 3600 = 5400, and 2.5s or a bare 90 is taken in seconds.
TEST(CliArgs, MonitorTakesAnOutputADurationAndTheSilenceOption)
{
    const struct
    {
        const char *line;
        const char *file;
        double duration;
        bool exitOnSilence;
    } accepted[] = {
        {"monitor --port sim0", "", 0, false},
        {"monitor --port sim0 -o trace.csv --duration 90", "trace.csv", 90, false},
        {"monitor --port sim0 --duration=30m --exit-on-silence", "", 1800, true},
        {"monitor --exit-on-silence --port sim0 --duration 1.5h", "", 5400, true},
        {"monitor --port sim0 --duration 2.5s", "", 2.5, false},
    };
    for (const auto &c : accepted) {
        SCOPED_TRACE(c.line);
        const TCliParse parsed = ParseCliArgs(Split(c.line));
        // ASSERT stops at the first refused line, since the fields of a failed parse say nothing.
        ASSERT_EQ(parsed.error.toStdString(), "");
        EXPECT_EQ(parsed.args.command, TCliCommand::Monitor);
        EXPECT_EQ(parsed.args.file, QString::fromUtf8(c.file));
        EXPECT_DOUBLE_EQ(parsed.args.durationSeconds, c.duration);
        EXPECT_EQ(parsed.args.exitOnSilence, c.exitOnSilence);
    }
    // A second --duration is reported as wanting "one time". 5d fails on its unit. 1e9 is refused
    // with the value quoted.
    const struct
    {
        const char *line;
        const char *reason;
    } refused[] = {
        {"monitor", "monitor wants --port"},
        {"monitor --port sim0 --duration", "--duration wants a time"},
        {"monitor --port sim0 --duration 0", "above 0"},
        {"monitor --port sim0 --duration -3", "'-3'"},
        {"monitor --port sim0 --duration 5d", "'5d'"},
        {"monitor --port sim0 --duration 1e9", "'1e9'"},
        {"monitor --port sim0 --duration 5 --duration 6", "one time"},
        {"monitor --port sim0 --exit-on-silence=yes", "--exit-on-silence takes no value"},
        {"read --port sim0 --duration 5", "unknown option '--duration'"},
        {"verify --port sim0 a.tconf --exit-on-silence", "unknown option '--exit-on-silence'"},
    };
    // --duration and --exit-on-silence are unknown options to read and verify. That differs from
    // --port under ports, which is named as not going with the command.
    for (const auto &c : refused) {
        SCOPED_TRACE(c.line);
        const TCliParse parsed = ParseCliArgs(Split(c.line));
        EXPECT_TRUE(parsed.error.contains(QString::fromUtf8(c.reason)))
            << parsed.error.toStdString();
    }
}

// The program's help (None) must name every command as "tandor-cli <name>". Each command's own
// help begins with its usage line, lists the exit text for code 3, and ends in a line break.
TEST(CliArgs, EveryCommandHasItsOwnHelpAndTheProgramsListsThemAll)
{
    const QString program = CliHelpText(TCliCommand::None);
    for (const TCliCommand command :
         {TCliCommand::Ports, TCliCommand::Read, TCliCommand::Write, TCliCommand::Verify,
          TCliCommand::Store, TCliCommand::Revert, TCliCommand::Monitor}) {
        const QString name = CliCommandName(command);
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(program.contains(QStringLiteral("tandor-cli ") + name));
        const QString help = CliHelpText(command);
        EXPECT_TRUE(help.startsWith(QStringLiteral("Usage: tandor-cli ") + name));
        // The comparison is of two booleans. Only the ports help leaves out "--port NAME", and
        // every other command's help must contain it.
        EXPECT_EQ(help.contains(QStringLiteral("--port NAME")), command != TCliCommand::Ports);
        EXPECT_TRUE(help.contains(QStringLiteral("3 the unit did not answer")));
        EXPECT_TRUE(help.endsWith(QLatin1Char('\n')));
    }
}

} // namespace
