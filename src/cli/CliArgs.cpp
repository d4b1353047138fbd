// SPDX-License-Identifier: MIT
#include "cli/CliArgs.h"

#include <cmath>

namespace {

// One row per command: the flags decide which options ParseCliArgs accepts for it and which blocks
// CliHelpText adds. takesFile asks for a positional settings file, takesOutput allows -o/--output,
// and takesStore allows only --store.
struct TCommandDef
{
    TCliCommand command;
    const char *name;
    bool takesPort;
    bool takesFile;   // a FILE operand
    bool takesOutput; // -o FILE
    bool takesStore;
    const char *usage;
    const char *help;
};

// The table's order is the order of the usage lines in the general help. Both FindCommand
// overloads scan it from the top and return the first match.
const TCommandDef kCommands[] = {
    {TCliCommand::Ports, "ports", false, false, false, false, "tandor-cli ports",
     "Lists the serial ports that are present and free, one a line, as the window's port\n"
     "list shows them: the port name, two blanks and a description.\n"},
    {TCliCommand::Read, "read", true, false, true, false,
     "tandor-cli read --port NAME [-o FILE] [--timeout SECONDS]",
     "Connects to the unit as the window does (firmware version, serial number, the sixteen\n"
     "parameters) and writes its parameter set with its firmware version as a settings file,\n"
     "to FILE or to standard output.\n"
     "\n"
     "  -o, --output FILE   write the settings file to FILE; '-' is standard output.\n"
     "                      A pipe or terminal gets it without the byte-order mark and\n"
     "                      with a line break at the end.\n"},
    {TCliCommand::Write, "write", true, true, false, true,
     "tandor-cli write --port NAME FILE [--store] [--timeout SECONDS]",
     "Reads the settings file FILE as the window loads one, checks every value against the\n"
     "unit's firmware, sends the sixteen values in table order, reads them back and fails\n"
     "(exit 1) when the unit did not take one. Nothing is sent when the file or a value is\n"
     "refused.\n"
     "\n"
     "  --store             then make the unit keep the values (store changes in interface)\n"},
    {TCliCommand::Verify, "verify", true, true, false, false,
     "tandor-cli verify --port NAME FILE [--timeout SECONDS]",
     "Reads the unit and compares its sixteen values with the settings file FILE. Exit 0 when\n"
     "all match; exit 1 with one line per difference on standard output: the parameter's\n"
     "name, the file's value and the unit's value.\n"},
    {TCliCommand::Store, "store", true, false, false, false,
     "tandor-cli store --port NAME [--timeout SECONDS]",
     "Makes the unit keep the values it holds now, so that they survive switching it off.\n"},
    {TCliCommand::Revert, "revert", true, false, false, false,
     "tandor-cli revert --port NAME [--timeout SECONDS]",
     "Makes the unit go back to the values it keeps, dropping every change since the last\n"
     "store.\n"},
    {TCliCommand::Monitor, "monitor", true, false, true, false,
     "tandor-cli monitor --port NAME [-o FILE] [--duration TIME] [--exit-on-silence]\n"
     "                   [--timeout SECONDS]",
     "Connects to the unit as the window does, reads the detection thresholds, switches the\n"
     "status reports on and writes one CSV line per report: the time, both audio levels as the\n"
     "unit reports them, receive detection and PTT of both radios (0 or 1) and the two\n"
     "thresholds. The first line names the columns. Runs until TIME has passed or Ctrl+C or\n"
     "SIGTERM ends it; then it switches the reports off and exits 0 with the file complete.\n"
     "A unit that sends no report for 1.2 s is noted by a line with the event 'silent' (and\n"
     "'connected' when its reports come back); the monitor keeps waiting.\n"
     "\n"
     "  -o, --output FILE   write the lines to FILE instead of standard output\n"
     "  --duration TIME     stop after TIME: seconds, or a number with s, m or h (30m, 8h)\n"
     "  --exit-on-silence   end with exit 3 when the unit falls silent\n"},
};

// Matches the command word exactly and case-sensitively, so "Read" finds nothing. The null result
// becomes the "unknown command" error in ParseCliArgs.
const TCommandDef *FindCommand(const QString &name)
{
    for (const TCommandDef &def : kCommands) {
        if (name == QLatin1String(def.name))
            return &def;
    }
    return nullptr;
}

// Returns null for a command with no row. CliCommandName then gives an empty name, and CliHelpText
// falls back to the general help.
const TCommandDef *FindCommand(TCliCommand command)
{
    for (const TCommandDef &def : kCommands) {
        if (def.command == command)
            return &def;
    }
    return nullptr;
}

// Appended to the help of every command with takesPort set, after that command's own option lines.
const char kPortHelp[] =
    "  --port NAME         the port: a name the window shows (ttyUSB0, sim0) or an absolute\n"
    "                      device path (/dev/ttyUSB0)\n"
    "  --timeout SECONDS   how long to wait for each answer of the unit (default 3)\n";

// Ends both the general help and each command's help, so the exit codes show on every help page.
const char kExitHelp[] = "Exit: 0 done, 1 differences found, 2 usage, file or port error, "
                         "3 the unit did not answer.\n";

// Splits "--name=value" into name and value; value is empty and hasValue false otherwise.
void SplitInline(const QString &arg, QString &name, QString &value, bool &hasValue)
{
    // Only arguments starting with "--" are split, at the first '='. "--port=a=b" gives name
    // "--port" and value "a=b", and "--port=" gives hasValue true with an empty value. "-o=x"
    // stays whole as its name and so ends as an unknown option.
    const qsizetype eq = arg.startsWith(QLatin1String("--")) ? arg.indexOf(QLatin1Char('=')) : -1;
    hasValue = eq >= 0;
    name = hasValue ? arg.left(eq) : arg;
    value = hasValue ? arg.mid(eq + 1) : QString();
}

} // namespace

std::optional<double> ParseDurationSeconds(const QString &text)
{
    QString number = text.trimmed();
    double unit = 1;
    if (number.endsWith(QLatin1Char('h')))
        unit = 3600;
    else if (number.endsWith(QLatin1Char('m')))
        unit = 60;
    if (unit != 1 || number.endsWith(QLatin1Char('s')))
        number.chop(1);
    bool ok = false;
    // Locale-free: the C locale's number, as every option of the program reads numbers.
    const double value = number.toDouble(&ok);
    // A year is far beyond any watch and keeps the timers in range.
    if (!ok || !std::isfinite(value) || value <= 0 || value * unit > 366.0 * 86400)
        return std::nullopt;
    // Values reaching here lie above 0 and up to 366 days, that is 31,622,400 seconds.
    return value * unit;
}

QString CliCommandName(TCliCommand command)
{
    const TCommandDef *def = FindCommand(command);
    return def ? QString::fromLatin1(def->name) : QString();
}

// Without a row for the command, the general help is built, listing every usage line from
// kCommands.
QString CliHelpText(TCliCommand command)
{
    const TCommandDef *def = FindCommand(command);
    if (!def) {
        QString text = QStringLiteral(
            "Usage: tandor-cli COMMAND [OPTIONS]\n"
            "Reads, writes, verifies, stores and reverts the parameters of a Tandor interface\n"
            "unit over a serial port.\n"
            "\n"
            "Commands:\n");
        for (const TCommandDef &c : kCommands)
            text += QStringLiteral("  ") + QString::fromLatin1(c.usage) + QLatin1Char('\n');
        text += QStringLiteral("\n'tandor-cli COMMAND --help' describes a command.\n") +
                QString::fromLatin1(kExitHelp);
        return text;
    }
    QString text = QStringLiteral("Usage: ") + QString::fromLatin1(def->usage) +
                   QStringLiteral("\n\n") + QString::fromLatin1(def->help);
    // Read's and write's help texts end in an option block, so the port lines continue that block
    // directly. Every other help text ends with a paragraph and gets a blank line first.
    if (def->takesPort)
        text += (def->takesOutput || def->takesStore ? QString() : QStringLiteral("\n")) +
                QString::fromLatin1(kPortHelp);
    text +=
        QStringLiteral("  -h, --help          show this help\n\n") + QString::fromLatin1(kExitHelp);
    return text;
}

// Walks the arguments once. The first plain argument is the command, and later plain ones collect
// as operands. "-" is plain, and after "--" everything is an operand. The first error returns at
// once with result.error set and the args parsed so far.
TCliParse ParseCliArgs(const QStringList &arguments)
{
    TCliParse result;
    TCliArgs &args = result.args;
    const TCommandDef *def = nullptr;
    bool portSeen = false;
    bool timeoutSeen = false;
    bool outputSeen = false;
    bool optionsEnded = false;
    QStringList operands;

    // Returns a copy of result carrying the error text, so each failure is a single return
    // statement.
    auto fail = [&](const QString &why) {
        result.error = why;
        return result;
    };

    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        if (optionsEnded || !arg.startsWith(QLatin1Char('-')) || arg == QLatin1String("-")) {
            // optionsEnded is only set once a command was found, so this branch runs just for the
            // first plain argument.
            if (!def && !optionsEnded) {
                def = FindCommand(arg);
                if (!def)
                    return fail(QStringLiteral("unknown command '%1'").arg(arg));
                args.command = def->command;
            } else {
                operands << arg;
            }
            continue;
        }
        if (arg == QLatin1String("--")) {
            optionsEnded = true;
            // A "--" before any command cannot be followed by one, because later arguments become
            // operands.
            if (!def)
                return fail(QStringLiteral("no command given"));
            continue;
        }
        QString name;
        QString value;
        bool hasValue = false;
        SplitInline(arg, name, value, hasValue);

        // Takes the option's value: inline after '=', else the next argument.
        auto takeValue = [&](QString &into) -> bool {
            if (hasValue) {
                into = value;
                return true;
            }
            if (i + 1 >= arguments.size())
                return false;
            into = arguments.at(++i);
            return true;
        };

        // Help is the only option allowed before the command. "tandor-cli --help" leaves def null
        // and returns with help set, which leads to the general help.
        const bool isHelp = name == QLatin1String("-h") || name == QLatin1String("--help");
        if (!def && !isHelp)
            return fail(QStringLiteral("the command comes first: tandor-cli COMMAND [OPTIONS]"));
        if (isHelp) {
            if (hasValue)
                return fail(QStringLiteral("option --help takes no value"));
            args.help = true;
        } else if (name == QLatin1String("--port")) {
            if (!def->takesPort)
                return fail(QStringLiteral("option --port does not go with this command"));
            if (portSeen)
                return fail(QStringLiteral("option --port given twice"));
            if (!takeValue(args.port))
                return fail(QStringLiteral("option --port wants a port name"));
            // An empty name can come from "--port=" or from an empty next argument. Both get the
            // same message as a missing value.
            if (args.port.isEmpty())
                return fail(QStringLiteral("option --port wants a port name"));
            portSeen = true;
        } else if (name == QLatin1String("--timeout")) {
            if (!def->takesPort)
                return fail(QStringLiteral("option --timeout does not go with this command"));
            if (timeoutSeen)
                return fail(QStringLiteral("option --timeout given twice"));
            QString text;
            if (!takeValue(text))
                return fail(QStringLiteral("option --timeout wants a number of seconds"));
            bool ok = false;
            // Like ParseDurationSeconds, this reads a C-locale number. Infinity, NaN, zero,
            // negatives and values above kMaxTimeoutSeconds are refused.
            const double seconds = text.toDouble(&ok);
            if (!ok || !std::isfinite(seconds) || seconds <= 0 || seconds > kMaxTimeoutSeconds)
                return fail(QStringLiteral("option --timeout wants a number of seconds above 0 "
                                           "and up to %1, not '%2'")
                                .arg(kMaxTimeoutSeconds)
                                .arg(text));
            args.timeoutSeconds = seconds;
            timeoutSeen = true;
        } else if (name == QLatin1String("-o") || name == QLatin1String("--output")) {
            if (!def->takesOutput)
                return fail(QStringLiteral("option %1 does not go with this command").arg(name));
            if (outputSeen)
                return fail(QStringLiteral("option -o given twice"));
            // The output name comes from the option, not from an operand, so an operand given to
            // read is left over and reported as unexpected.
            if (!takeValue(args.file) || args.file.isEmpty())
                return fail(QStringLiteral("option -o wants a file name"));
            outputSeen = true;
        } else if (name == QLatin1String("--duration") && def->command == TCliCommand::Monitor) {
            QString text;
            if (!takeValue(text))
                return fail(QStringLiteral("option --duration wants a time"));
            const std::optional<double> seconds = ParseDurationSeconds(text);
            // A parsed time is always above 0, so a nonzero durationSeconds means an earlier
            // --duration. A second one fails with the same message as a bad time.
            if (!seconds || args.durationSeconds != 0)
                return fail(QStringLiteral("option --duration wants one time above 0 such as "
                                           "90, 30m or 8h, not '%1'")
                                .arg(text));
            args.durationSeconds = *seconds;
        } else if (name == QLatin1String("--exit-on-silence") &&
                   def->command == TCliCommand::Monitor) {
            if (hasValue)
                return fail(QStringLiteral("option --exit-on-silence takes no value"));
            args.exitOnSilence = true;
        } else if (name == QLatin1String("--store")) {
            if (!def->takesStore)
                return fail(QStringLiteral("option --store does not go with this command"));
            if (hasValue)
                return fail(QStringLiteral("option --store takes no value"));
            args.store = true;
        } else {
            // The name is reported without any "=value" part, since SplitInline already cut it
            // off.
            return fail(QStringLiteral("unknown option '%1'").arg(name));
        }
    }

    // Help needs nothing else; the rest of the line is not looked at further.
    if (args.help)
        return result;
    // Reached with an empty argument list, or with only operands after a command-less "--" (which
    // failed earlier).
    if (!def)
        return fail(QStringLiteral("no command given"));
    // Write and verify take the first operand as the file. An empty-string operand is refused like
    // a missing one.
    if (def->takesFile) {
        if (operands.isEmpty())
            return fail(
                QStringLiteral("%1 wants a settings file").arg(CliCommandName(def->command)));
        args.file = operands.takeFirst();
        if (args.file.isEmpty())
            return fail(
                QStringLiteral("%1 wants a settings file").arg(CliCommandName(def->command)));
    }
    // Operands left after the file, or any operand for a command without takesFile, are an error.
    // Only the first is named.
    if (!operands.isEmpty())
        return fail(QStringLiteral("unexpected argument '%1'").arg(operands.first()));
    // The port is checked last, so a missing file or a stray operand is reported before a missing
    // --port.
    if (def->takesPort && !portSeen)
        return fail(QStringLiteral("%1 wants --port NAME").arg(CliCommandName(def->command)));
    return result;
}
