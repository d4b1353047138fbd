// SPDX-License-Identifier: MIT
#include "cli/Monitor.h"

#include "cli/CliArgs.h"
#include "cli/CliFailure.h"
#include "cli/UnitSession.h"
#include "core/LevelCsv.h"
#include "link/Commands.h"
#include "link/ConnectionStep.h"
#include "link/Conversation.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <cerrno>
#include <cstring>

namespace {

// The window's tick and its data timeout: no report for this long is a silent unit.
constexpr int kTickMs = TUnitSession::kRetryMs;
// The cast comes before the multiplication, so the product is computed in 64 bits and compared
// with elapsed milliseconds.
constexpr int64_t kSilentMs = int64_t(Connection::kDataTimeoutTicks) * kTickMs;
// Lines wait at most one tick before they are written, and never pile up beyond this.
constexpr qsizetype kFlushBytes = 64 * 1024;

int64_t WallMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

} // namespace

TMonitorLog::TMonitorLog(int32_t detLevelA, int32_t detLevelB)
    : fDetLevelA(detLevelA), fDetLevelB(detLevelB)
{
    // There is room for the flush threshold plus a margin, so the buffer need not grow between
    // flushes.
    fPending.reserve(kFlushBytes + 256);
}

void TMonitorLog::Begin(int64_t originMonoMs)
{
    // The origin is set before the header is appended; every later line's time is measured from
    // it.
    fOrigin = originMonoMs;
    fPending += LevelCsv::Header();
}

void TMonitorLog::Report(const TStatusFields &status, int64_t monoMs, int64_t wallMs)
{
    ++fReports;
    // The report as the conversation step read it, with the thresholds read at start.
    TLevelReport r;
    r.levelA = status.levelA;
    r.levelB = status.levelB;
    r.rxA = status.rxA;
    r.rxB = status.rxB;
    r.pttA = status.pttA;
    r.pttB = status.pttB;
    // The thresholds read at the start go into every line; changes made during the watch are not
    // seen.
    r.detLevelA = fDetLevelA;
    r.detLevelB = fDetLevelB;
    LevelCsv::AppendLine(fPending, MakeLevelSample(monoMs, wallMs, r), fOrigin);
}

void TMonitorLog::Event(TLevelEvent event, int64_t monoMs, int64_t wallMs)
{
    // An event line carries an empty report; only its kind and its two times mean anything.
    TLevelSample s = MakeLevelSample(monoMs, wallMs, TLevelReport{});
    s.kind = event;
    LevelCsv::AppendLine(fPending, s, fOrigin);
}

TMonitorOutput::TMonitorOutput(const QString &path)
{
    // Standard output is never owned, so neither Close nor the destructor closes it.
    if (path.isEmpty() || path == QLatin1String("-")) {
        fFile = stdout;
        return;
    }
    fFile = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!fFile)
        throw TCliFailure(kExitUsage, QStringLiteral("cannot write %1: %2")
                                          .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    // The file is owned only after it has opened, so Close and the destructor act only on a file
    // this object opened.
    fOwned = true;
    fPath = path;
}

TMonitorOutput::~TMonitorOutput()
{
    if (fOwned && fFile)
        std::fclose(fFile);
}

void TMonitorOutput::Close()
{
    if (!fOwned || !fFile)
        return;
    const int rc = std::fclose(fFile);
    // The pointer is cleared before a possible throw, so the destructor does not close the same
    // FILE a second time.
    fFile = nullptr;
    if (rc != 0)
        throw TCliFailure(kExitUsage,
                          QStringLiteral("cannot write %1: %2")
                              .arg(fPath, QString::fromLocal8Bit(std::strerror(errno))));
}

int RunMonitor(TUnitSession &session, const TCliArgs &args, const QString &portLabel,
               std::FILE *out)
{
    const TParamValues params = session.ReadParameters();
    // Parameter numbers count from 1 and the array from 0.
    TMonitorLog log(params[size_t(Param::DetLevelA - 1)], params[size_t(Param::DetLevelB - 1)]);

    QElapsedTimer clock;
    clock.start();
    const auto monoMs = [&clock] {
        return clock.elapsed();
    };

    const auto flush = [&] {
        const QByteArray &bytes = log.Pending();
        if (bytes.isEmpty())
            return;
        if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), out) != size_t(bytes.size()) ||
            std::fflush(out) != 0) {
            // errno is saved before anything else runs, since later calls may overwrite it.
            const int error = errno;
            // The pending lines are dropped before the throw, so a later flush on the way out does
            // not try the same bytes again.
            log.Written();
            throw TCliFailure(kExitUsage, QStringLiteral("monitor: cannot write the output: %1")
                                              .arg(QString::fromLocal8Bit(std::strerror(error))));
        }
        log.Written();
    };

    int64_t lastReport = monoMs();
    bool silent = false;
    bool done = false;
    int result = kExitOk;
    // A duration of 0 means no end; "--duration 90" gives a deadline 90000 ms from here.
    const QDeadlineTimer end = args.durationSeconds > 0
                                   ? QDeadlineTimer(qint64(args.durationSeconds * 1000))
                                   : QDeadlineTimer(QDeadlineTimer::Forever);

    // Silence is counted from the start, so a unit that never reports is declared silent one data
    // timeout after the start.
    log.Begin(lastReport);
    log.Event(TLevelEvent::Connected, lastReport, WallMs());
    session.OnStatus = [&](const TStatusFields &status) {
        const int64_t now = monoMs();
        // The first report after a silence logs Connected again and tells the user on standard
        // error.
        if (silent) {
            silent = false;
            log.Event(TLevelEvent::Connected, now, WallMs());
            std::fprintf(stderr, "tandor-cli: the unit on %s sends its reports again\n",
                         portLabel.toLocal8Bit().constData());
        }
        lastReport = now;
        log.Report(status, now, WallMs());
        // Between ticks, lines are written out early only once 64 KiB have piled up.
        if (log.Pending().size() >= kFlushBytes)
            flush();
    };

    // The tick writes the lines out, looks for silence and for the end of the watch.
    QTimer tick;
    tick.setInterval(kTickMs);
    int silentTicks = 0;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const int64_t now = monoMs();
        // The silence is logged once per silent stretch; silent stays set until a report arrives.
        if (!silent && now - lastReport >= kSilentMs) {
            silent = true;
            silentTicks = 0;
            log.Event(TLevelEvent::Silent, now, WallMs());
            std::fprintf(stderr, "tandor-cli: the unit on %s has sent no report for %.1f s%s\n",
                         portLabel.toLocal8Bit().constData(), double(now - lastReport) / 1000.0,
                         args.exitOnSilence ? "" : "; waiting");
            if (args.exitOnSilence) {
                result = kExitNoAnswer;
                done = true;
            }
        } else if (silent && ++silentTicks % Connection::kDataTimeoutTicks == 0) {
            // A unit that was switched off and on again starts with its reports off.
            session.Send(Commands::StatusReports(true));
        }
        // The deadline is checked only here, so the watch may run up to one tick past --duration.
        if (end.hasExpired())
            done = true;
        flush();
    });

    session.Send(Commands::StatusReports(true));
    tick.start();
    std::fflush(stderr);
    try {
        // The wait has no deadline of its own; it ends when done is set or when WaitUntil throws
        // for a signal or a closed port.
        session.Wait([&] { return done; }, QDeadlineTimer(QDeadlineTimer::Forever));
    } catch (const TCliFailure &) {
        // SIGINT or SIGTERM is the usual end of a watch: it ends like --duration does. A port
        // that went away ends it with what was received written out.
        if (gCliSignal == 0) {
            log.Event(TLevelEvent::PortClosed, monoMs(), WallMs());
            flush();
            throw;
        }
        // The signal is cleared so that the Drain below can wait; the watch then returns result,
        // as after --duration.
        gCliSignal = 0;
    }
    tick.stop();
    // The callback captures this function's locals by reference, so it is removed before they go
    // out of scope.
    session.OnStatus = nullptr;
    // The reports are switched off and the queue is drained before the last flush, so the unit is
    // left quiet before the port closes.
    session.Send(Commands::StatusReports(false));
    session.Drain();
    flush();
    std::fprintf(stderr, "tandor-cli: %llu reports of the unit on %s written\n",
                 static_cast<unsigned long long>(log.Reports()),
                 portLabel.toLocal8Bit().constData());
    return result;
}
