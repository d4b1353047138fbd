// SPDX-License-Identifier: MIT
// The program live, against the interface simulator over a real pseudo-terminal, or starting
// from nothing. Each run prints one line of "name=value" figures for scripts/bench.sh.
//
//   bench_live flood SECONDS   tandor-sim sends status reports back to back at the full
//                              115200-baud line rate; the window is shown (painting included).
//                              Prints the program's CPU seconds per second of flood, then
//                              the largest event-loop stall over another SECONDS / 2 (at
//                              least 2 s) of it.
//   bench_live terminal SECONDS  the same flood read by a plain serial terminal: the port
//                              opened and every byte read and thrown away (the reference).
//   bench_live cutecom SECONDS the same flood shown by the CuteCom serial terminal, which
//                              appends the lines as text; needs an X display (xvfb-run) and
//                              xdotool, which presses CuteCom's Open button by its shortcut.
//                              Prints CuteCom's CPU seconds per second of flood.
//   bench_live normal SECONDS  the window connected to tandor-sim at its normal 10 status
//                              reports a second; prints the program's CPU seconds per second.
//   bench_live poller SECONDS  the same reports, and the parameter poll's requests every
//                              150 ms, read by a plain program that throws every byte away
//                              (the reference: the same wake-ups with nothing done in them).
//   bench_live unreachable SECONDS  the window without a saved port, ticking unconnected
//                              (the reference), then the window whose saved port is held by
//                              another process (a pseudo-terminal that `sleep` has open), which
//                              it tries again at every tick; prints both windows' CPU seconds
//                              per second, how many times a second the held one looked
//                              through every process's descriptors, and the CPU time of one
//                              tick of each window (5000 ticks in a row).
//   bench_live startup         starts a copy of this program that builds and shows the window
//                              as the program's entry does; prints the time from process start
//                              to the first painted frame, and the resident memory then.
//   bench_live flood-history SECONDS  the flood with the level history window open (its
//                              10-second span following the reports); prints the same figures
//                              with the prefix flood_history_.
//   bench_live history-memory  30 minutes of status reports at the normal rate fed through
//                              the hidden window's receive path on a driven clock; prints the
//                              growth of the resident memory they cost, and the time to paint
//                              the history window's 30-minute span of them.
//   bench_live monitor SECONDS tandor-cli monitor against tandor-sim at 100 reports a second
//                              for SECONDS; prints its resident memory once connected and at
//                              the end, and the lines it wrote.
//   bench_live soak SECONDS    20 status reports a second for SECONDS; prints the resident
//                              memory once connected and at the end.
//   bench_live load BYTES      a settings file of BYTES bytes that is one large kept array of
//                              numbers (the costliest shape to read) loaded into the shown
//                              window; prints the peak resident memory of the load, its time,
//                              how soon the window answers after it, and whether it was refused.
// Every run lives in a private home folder with its own virtual ports folder.
#include "BenchHome.h"
#include "app/ApplicationIdentity.h"
#include "core/PortPaths.h"
#include "link/ComPort.h"
#include "ports/PortProbe.h"
#include "support/PaintCounter.h"
#include "support/RecordingSeam.h"
#include "support/WindowTimers.h"
#include "ui/ClientArea.h"
#include "ui/DesignedFonts.h"
#include "ui/TandorAboutForm.h"
#include "ui/TandorMain.h"
#include "ui/history/HistoryWindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QTimer>

#include <QTextStream>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

int64_t MonotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A figure of /proc/self/status in kilobytes (VmRSS, VmHWM).
long StatusKb(const QByteArray &key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key + ':'))
            return line.mid(key.size() + 1).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// VmRSS of this process in kilobytes.
long ResidentKb()
{
    return StatusKb("VmRSS");
}

bool WaitFor(const std::function<bool()> &condition, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    QTimer tick; // wakes the loop to look again when nothing else does
    tick.start(10);
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Runs the event loop for a while, sleeping whenever there is nothing to do, as the program's
// own loop does.
void RunLoopFor(double seconds)
{
    QEventLoop loop;
    QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
}

int Fail(const char *what)
{
    std::fprintf(stderr, "bench_live: %s\n", what);
    return 1;
}

// tandor-sim as a child process on its own virtual port. It is spawned without QProcess: a
// QProcess adds its output pipe and its end-of-process descriptor to the event loop that the
// program's figures are taken from, two more descriptors for every wake-up to poll that the
// program never has outside the benchmark. Its output goes to /dev/null, its errors to ours.
class TSim
{
public:
    TSim(const QString &port, const QStringList &options)
    {
        const QByteArray program = QByteArrayLiteral(TANDOR_SIM_PATH);
        QList<QByteArray> args{program, "--port", port.toLocal8Bit()};
        for (const QString &option : options)
            args.push_back(option.toLocal8Bit());
        std::vector<char *> argv;
        for (QByteArray &arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        const int failed =
            posix_spawn(&fPid, program.constData(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (failed != 0) {
            fPid = -1;
            return;
        }
        const QString link = VirtualPortsFolder() + QLatin1Char('/') + port;
        fStarted =
            WaitFor([&] { return QFileInfo::exists(link) || !Running(); }, 5000) && Running();
    }
    ~TSim() { Stop(); }
    TSim(const TSim &) = delete;
    TSim &operator=(const TSim &) = delete;
    void Freeze(bool frozen)
    {
        if (Running())
            ::kill(fPid, frozen ? SIGSTOP : SIGCONT);
    }
    void Stop()
    {
        if (!Running())
            return;
        ::kill(fPid, SIGCONT);
        ::kill(fPid, SIGTERM);
        if (!WaitFor([&] { return !Running(); }, 5000)) {
            ::kill(fPid, SIGKILL);
            ::waitpid(fPid, nullptr, 0);
            fEnded = true;
        }
    }
    bool Started() const { return fStarted; }

private:
    // Whether the child has not ended; reaps it when it has.
    bool Running()
    {
        if (fPid <= 0 || fEnded)
            return false;
        if (::waitpid(fPid, nullptr, WNOHANG) == fPid)
            fEnded = true;
        return !fEnded;
    }
    pid_t fPid = -1;
    bool fEnded = false;
    bool fStarted = false;
};

// The window, shown, connected to the simulator on port and done reading the parameters.
std::unique_ptr<TMerrowMainForm> ConnectedWindow(TRecordingSeam *seam, const QString &port)
{
    auto form = std::make_unique<TMerrowMainForm>(seam);
    form->tmStartCheck->stop();
    form->fComPort = port;
    form->show();
    if (!WaitFor([&] { return form->fComState >= csReqPrm1 && form->fAudioLvlA > 0; }, 10000))
        return nullptr;
    return form;
}

// The largest delay of a 5 ms timer over the run: how long the event loop was kept from
// anything else.
struct TStallProbe
{
    TStallProbe()
    {
        timer.setTimerType(Qt::PreciseTimer);
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            const int64_t now = MonotonicNs();
            if (last != 0)
                worstMs = std::max(worstMs, double(now - last) / 1e6 - 5.0);
            last = now;
        });
        timer.start();
    }
    QTimer timer;
    int64_t last = 0;
    double worstMs = 0;
};

// Counts, every intervalMs, whether radio A's level changed since the last look: the status
// reports reached the window.
class TLevelChanges
{
public:
    TLevelChanges(const TMerrowMainForm &form, int intervalMs) : fLast(form.fAudioLvlA)
    {
        QObject::connect(&fSampler, &QTimer::timeout, [this, &form] {
            if (form.fAudioLvlA != fLast)
                ++fCount;
            fLast = form.fAudioLvlA;
        });
        fSampler.start(intervalMs);
    }
    int Count() const { return fCount; }

private:
    QTimer fSampler;
    int fCount = 0;
    int32_t fLast;
};

int Flood(double seconds, bool withHistory = false)
{
    TSim sim(QStringLiteral("benchF"), {QStringLiteral("--flood")});
    if (!sim.Started())
        return Fail("tandor-sim did not start");
    auto *seam = new TRecordingSeam; // owned by the window
    const auto form = ConnectedWindow(seam, QStringLiteral("benchF"));
    if (!form)
        return Fail("the window did not connect to the simulator");
    int historyPaints0 = 0;
    if (withHistory) {
        form->mnLevelHistoryClick();
        if (!WaitFor([&] { return form->HistoryWindow()->Chart->Paints() > 0; }, 5000))
            return Fail("the level history window did not paint");
        historyPaints0 = form->HistoryWindow()->Chart->Paints();
    }

    // The levels change with every status report: a run in which they stood still got no flood.
    const TLevelChanges changes(*form, 100);

    // Counts the paints, and keeps what the last one showed.
    struct TPaintCounter : QObject
    {
        explicit TPaintCounter(const TMerrowMainForm &form) : form(form) {}
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint) {
                ++count;
                shownA = form.fAudioLvlA;
                shownB = form.fAudioLvlB;
            }
            return false;
        }
        const TMerrowMainForm &form;
        int count = 0;
        int32_t shownA = -1;
        int32_t shownB = -1;
    } paints(*form);
    form->ClientArea->installEventFilter(&paints);

    // The connection state machine's ticks, which poll the interface's parameters: the flood
    // must not slow them down.
    int pollTicks = 0;
    QObject::connect(form->tmComState, &QTimer::timeout, [&pollTicks] { ++pollTicks; });

    const double cpu0 = CpuSeconds();
    const int64_t t0 = MonotonicNs();
    RunLoopFor(seconds);
    const double wall = double(MonotonicNs() - t0) / 1e9;
    const double cpu = CpuSeconds() - cpu0;
    const double pollPace = pollTicks / wall * form->tmComState->interval() / 1000.0;
    const int paintCount = paints.count;
    const int historyPaints =
        withHistory ? form->HistoryWindow()->Chart->Paints() - historyPaints0 : 0;
    const int changesSeen = changes.Count();
    // The stall probe wakes the event loop 200 times a second, a cost of its own that the CPU
    // figure must not carry (the serial terminal and the reader it is compared with run
    // without one): the stalls are looked for after it, the flood going on.
    double worstStallMs = 0;
    {
        TStallProbe probe;
        RunLoopFor(std::max(2.0, seconds / 2));
        worstStallMs = probe.worstMs;
    }
    if (!seam->messages.empty() || !form->ComPort1->Active())
        return Fail("the window reported an error or lost the port during the flood");
    if (changesSeen < int(seconds))
        return Fail("the status reports did not reach the window");
    // Once the flood stops (the simulator frozen, the line quiet), the window shows the last
    // report it took in.
    sim.Freeze(true);
    RunLoopFor(0.2);
    const bool showsLast = paints.shownA == form->fAudioLvlA && paints.shownB == form->fAudioLvlB;
    sim.Freeze(false);
    if (!showsLast)
        return Fail("the window does not show the last status report");
    if (withHistory) {
        if (historyPaints < int(seconds))
            return Fail("the level history window did not follow the flood");
        std::printf("flood_history_cpu_per_s=%.4f flood_history_stall_ms=%.1f "
                    "flood_history_paints_per_s=%.1f flood_history_poll_pace=%.3f\n",
                    cpu / wall, worstStallMs, historyPaints / wall, pollPace);
        return 0;
    }
    std::printf("flood_cpu_per_s=%.4f flood_stall_ms=%.1f flood_paints_per_s=%.1f "
                "flood_poll_pace=%.3f\n",
                cpu / wall, worstStallMs, paintCount / wall, pollPace);
    return 0;
}

// Half an hour of reports at ten a second through the hidden window's receive path, on a
// clock the benchmark drives: what the level history costs in memory, and what painting its
// longest span costs.
int HistoryMemory()
{
    auto *seam = new TRecordingSeam;
    TMerrowMainForm form(seam);
    StopWindowTimers(form);
    std::chrono::milliseconds now{1000};
    form.SetClock([&now] { return now; });
    QByteArray line;
    // A report that changes, so that nothing is folded away: level, detection and PTT vary.
    const auto report = [&](int i) {
        line = "2," + QByteArray::number(5 + (i * 37) % 3000) + ',' +
               QByteArray::number(5 + (i * 53) % 3000) + ',' + QByteArray::number((i / 30) % 2) +
               ',' + QByteArray::number((i / 45) % 2) + ',' + QByteArray::number((i / 60) % 2) +
               ',' + QByteArray::number((i / 75) % 2) + '\r';
        form.ReceiveBytes(line);
    };
    for (int i = 0; i < 100; ++i) { // the receive path's own first allocations
        now += std::chrono::milliseconds(100);
        report(i);
    }
    const long before = ResidentKb();
    const int reports = 30 * 60 * 10;
    for (int i = 0; i < reports; ++i) {
        now += std::chrono::milliseconds(100);
        report(i);
    }
    const long after = ResidentKb();
    const TLevelRecorder &rec = form.LevelHistory();
    if (rec.ReportCount() != uint64_t(reports + 100) ||
        rec.Newest().monoMs - rec.At(0).monoMs < 30 * 60 * 1000 - 100)
        return Fail("the level history did not keep the half hour");

    form.mnLevelHistoryClick();
    THistoryWindow *history = form.HistoryWindow();
    history->SetSpan(30 * 60 * 1000);
    if (!WaitFor([&] { return history->Chart->Paints() > 0; }, 5000))
        return Fail("the level history window did not paint");
    const int paints = 20;
    const int64_t t0 = MonotonicNs();
    for (int i = 0; i < paints; ++i)
        history->Chart->repaint();
    const double paintMs = double(MonotonicNs() - t0) / 1e6 / paints;
    // And the shortest span, the one a flood repaints ten times a second.
    history->SetSpan(10 * 1000);
    const int64_t t1 = MonotonicNs();
    for (int i = 0; i < paints; ++i)
        history->Chart->repaint();
    const double paintShortMs = double(MonotonicNs() - t1) / 1e6 / paints;
    std::printf("history_rss_growth_kb=%ld history_samples=%zu history_paint_30min_ms=%.2f "
                "history_paint_10s_ms=%.2f\n",
                after - before, rec.Size(), paintMs, paintShortMs);
    return 0;
}

// VmRSS of another process in kilobytes.
long ResidentKbOf(pid_t pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// tandor-cli monitor for `seconds` against the simulator at ten times the normal rate.
int Monitor(double seconds)
{
    const QString port = QStringLiteral("benchM%1").arg(QCoreApplication::applicationPid());
    TSim sim(port, {QStringLiteral("--interval"), QStringLiteral("10")});
    if (!sim.Started())
        return Fail("tandor-sim did not start");
    const QByteArray out = (QDir::homePath() + QStringLiteral("/monitor.csv")).toLocal8Bit();
    QList<QByteArray> args{
        QByteArrayLiteral(TANDOR_CLI_PATH), "monitor", "--port", port.toLocal8Bit(), "-o", out};
    std::vector<char *> argv;
    for (QByteArray &arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return Fail("tandor-cli did not start");
    const auto lines = [&] {
        QFile f(QString::fromLocal8Bit(out));
        return f.open(QIODevice::ReadOnly) ? f.readAll().count('\n') : 0;
    };
    if (!WaitFor([&] { return lines() > 100; }, 15000)) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        return Fail("tandor-cli monitor wrote no reports");
    }
    RunLoopFor(1);
    const long before = ResidentKbOf(pid);
    RunLoopFor(seconds);
    const long after = ResidentKbOf(pid);
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return Fail("tandor-cli monitor did not end cleanly");
    std::printf("monitor_rss_start_kb=%ld monitor_rss_end_kb=%ld monitor_growth_kb=%ld "
                "monitor_lines=%lld\n",
                before, after, after - before, static_cast<long long>(lines()));
    return 0;
}

int Terminal(double seconds)
{
    TSim sim(QStringLiteral("benchT"), {QStringLiteral("--flood")});
    if (!sim.Started())
        return Fail("tandor-sim did not start");
    QSerialPort port;
    port.setPortName(PortDevicePath(QStringLiteral("benchT")));
    if (!port.open(QIODevice::ReadWrite))
        return Fail("the port did not open");
    port.setBaudRate(115200);
    int64_t bytes = 0;
    QObject::connect(&port, &QSerialPort::readyRead, [&] { bytes += port.readAll().size(); });
    WaitFor([&] { return bytes > 0; }, 5000);
    bytes = 0;
    const double cpu0 = CpuSeconds();
    const int64_t t0 = MonotonicNs();
    RunLoopFor(seconds);
    const double wall = double(MonotonicNs() - t0) / 1e9;
    std::printf("terminal_cpu_per_s=%.4f terminal_bytes_per_s=%.0f\n", (CpuSeconds() - cpu0) / wall,
                double(bytes) / wall);
    return 0;
}

// The least any program can do with the unit at its normal rate: the port opened, status
// reports switched on, a parameter request every 150 ms as the connection tick sends it, and
// every byte read and thrown away. Nothing is parsed or shown. The reference for Normal: the
// same wake-ups on the same machine, with nothing done in them.
int Poller(double seconds)
{
    TSim sim(QStringLiteral("benchP"), {});
    if (!sim.Started())
        return Fail("tandor-sim did not start");
    QSerialPort port;
    port.setPortName(PortDevicePath(QStringLiteral("benchP")));
    if (!port.open(QIODevice::ReadWrite))
        return Fail("the port did not open");
    port.setBaudRate(115200);
    int64_t bytes = 0;
    QObject::connect(&port, &QSerialPort::readyRead, [&] { bytes += port.readAll().size(); });
    port.write("2,1\r");
    int param = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        param = param % 16 + 1;
        port.write("3," + QByteArray::number(param) + "\r");
    });
    tick.start(150);
    if (!WaitFor([&] { return bytes > 0; }, 5000))
        return Fail("the simulator sent nothing");
    RunLoopFor(3);
    bytes = 0;
    const double cpu0 = CpuSeconds();
    const int64_t t0 = MonotonicNs();
    RunLoopFor(seconds);
    const double wall = double(MonotonicNs() - t0) / 1e9;
    // Ten reports and about seven replies a second, some 19 bytes each.
    if (double(bytes) / wall < 150)
        return Fail("the status reports and replies did not arrive");
    std::printf("poller_cpu_per_s=%.5f poller_bytes_per_s=%.0f\n", (CpuSeconds() - cpu0) / wall,
                double(bytes) / wall);
    return 0;
}

// The line rate of 115200 baud with 8 data bits, no parity and one stop bit.
constexpr double kLineBytesPerSecond = 115200.0 / 10.0;

// User plus system CPU seconds of another process, -1 when it is gone.
double ProcessCpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    // The command name in brackets may hold spaces: the fields are counted after its end.
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    // utime and stime are the 14th and 15th fields of the whole line.
    const double ticks = fields[11].toDouble() + fields[12].toDouble();
    return ticks / double(sysconf(_SC_CLK_TCK));
}

// Bytes another process has read, from any file.
qint64 ProcessReadBytes(qint64 pid)
{
    QFile io(QStringLiteral("/proc/%1/io").arg(pid));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n')) {
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}

// True when the process has device open.
bool ProcessHasOpen(qint64 pid, const QString &device)
{
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QFileInfo &fd : fds.entryInfoList(QDir::System | QDir::NoDotAndDotDot)) {
        if (fd.symLinkTarget() == device)
            return true;
    }
    return false;
}

// Runs a helper to its end; its standard output, or a null array when it failed.
QByteArray RunHelper(const QString &program, const QStringList &arguments, int timeoutMs)
{
    QProcess helper;
    helper.start(program, arguments);
    if (!helper.waitForFinished(timeoutMs) || helper.exitStatus() != QProcess::NormalExit ||
        helper.exitCode() != 0) {
        helper.kill();
        helper.waitForFinished(1000);
        return QByteArray();
    }
    const QByteArray out = helper.readAllStandardOutput();
    return out.isNull() ? QByteArray("") : out;
}

int CuteCom(double seconds)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return Fail("CuteCom needs an X display (run under xvfb-run)");
    const QString port = QStringLiteral("benchC");
    TSim sim(port, {QStringLiteral("--flood")});
    if (!sim.Started())
        return Fail("tandor-sim did not start");
    const QString device = QFileInfo(PortDevicePath(port)).canonicalFilePath();
    if (device.isEmpty())
        return Fail("the simulator's port has no device");

    // CuteCom opens the device of its current session, read-only here, as a terminal that
    // only shows what comes in; its settings live in the private home.
    const QString folder = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/CuteCom");
    QDir().mkpath(folder);
    QFile config(folder + QStringLiteral("/CuteCom5.conf"));
    if (!config.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return Fail("CuteCom's settings could not be written");
    QTextStream(&config) << "[CuteCom]\nsession=Default\n\n[sessions]\n1\\name=Default\n"
                         << "1\\Device=" << device << "\n1\\BaudRate=115200\n"
                         << "1\\OpenMode=1\nsize=1\n";
    config.close();

    QProcess cutecom;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    cutecom.setProcessEnvironment(env);
    cutecom.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    cutecom.setStandardOutputFile(QProcess::nullDevice());
    cutecom.start(QStringLiteral("cutecom"), QStringList());
    if (!cutecom.waitForStarted(5000))
        return Fail("CuteCom did not start");
    const auto stop = qScopeGuard([&cutecom] {
        cutecom.terminate();
        if (!cutecom.waitForFinished(5000))
            cutecom.kill();
        cutecom.waitForFinished(2000);
    });
    const QString xdotool = QStringLiteral("xdotool");
    const QByteArray window =
        RunHelper(xdotool, {"search", "--sync", "--onlyvisible", "--name", "CuteCom"}, 15000)
            .split('\n')
            .value(0)
            .trimmed();
    if (window.isEmpty())
        return Fail("CuteCom's window did not appear");
    RunHelper(xdotool, {"windowfocus", "--sync", QString::fromLatin1(window)}, 5000);
    // Alt+O is the Open button's shortcut.
    RunHelper(xdotool, {"key", "alt+o"}, 5000);
    if (!WaitFor([&] { return ProcessHasOpen(cutecom.processId(), device); }, 10000))
        return Fail("CuteCom did not open the port");
    RunLoopFor(1);

    const qint64 pid = cutecom.processId();
    const double cpu0 = ProcessCpuSeconds(pid);
    const qint64 read0 = ProcessReadBytes(pid);
    const int64_t t0 = MonotonicNs();
    RunLoopFor(seconds);
    const double wall = double(MonotonicNs() - t0) / 1e9;
    const double cpu = ProcessCpuSeconds(pid) - cpu0;
    const double readPerSecond = double(ProcessReadBytes(pid) - read0) / wall;
    if (cpu0 < 0 || cpu < 0 || cutecom.state() != QProcess::Running)
        return Fail("CuteCom ended during the flood");
    // A terminal that fell behind the line would have less to do: it must keep up.
    if (readPerSecond < 0.8 * kLineBytesPerSecond)
        return Fail("CuteCom did not read the flood at the line rate");
    std::printf("cutecom_cpu_per_s=%.4f cutecom_bytes_per_s=%.0f\n", cpu / wall, readPerSecond);
    return 0;
}

int Normal(double seconds)
{
    TSim sim(QStringLiteral("benchN"), {});
    if (!sim.Started())
        return Fail("tandor-sim did not start");
    auto *seam = new TRecordingSeam; // owned by the window
    const auto form = ConnectedWindow(seam, QStringLiteral("benchN"));
    if (!form)
        return Fail("the window did not connect to the simulator");
    // The reports are seen reaching the screen by counting the diagram's paints, which wakes
    // the program no more often than it wakes anyway (a sampling timer would add its own).
    TPaintCounter paints(form->ClientArea);
    // The parameters are read once after connecting (one cycle of sixteen ticks, 2.4 s, with
    // the loading bar); what is measured is the steady state after it.
    RunLoopFor(3);
    const int paints0 = paints.count;
    const double cpu0 = CpuSeconds();
    const int64_t t0 = MonotonicNs();
    RunLoopFor(seconds);
    const double wall = double(MonotonicNs() - t0) / 1e9;
    const double cpu = CpuSeconds() - cpu0;
    if (!seam->messages.empty() || !form->ComPort1->Active())
        return Fail("the window reported an error or lost the port");
    // Ten reports a second, each with its own paint.
    if (paints.count - paints0 < int(5 * seconds))
        return Fail("the status reports did not reach the screen");
    std::printf("normal_cpu_per_s=%.5f\n", cpu / wall);
    return 0;
}

// CPU seconds per second of the shown window over seconds, the connection timer running.
double WindowCpu(TMerrowMainForm &form, double seconds)
{
    form.tmStartCheck->stop();
    form.show();
    RunLoopFor(0.5);
    const double cpu0 = CpuSeconds();
    const int64_t t0 = MonotonicNs();
    RunLoopFor(seconds);
    return (CpuSeconds() - cpu0) / (double(MonotonicNs() - t0) / 1e9);
}

// CPU microseconds of one connection tick, from many ticks in a row.
double TickMicroseconds(TMerrowMainForm &form)
{
    constexpr int kTicks = 5000;
    const double cpu0 = CpuSeconds();
    for (int i = 0; i < kTicks; ++i)
        form.tmComStateTimer();
    return (CpuSeconds() - cpu0) / kTicks * 1e6;
}

int Unreachable(double seconds)
{
    double idleCpu = 0;
    double idleTickUs = 0;
    {
        auto *seam = new TRecordingSeam;
        TMerrowMainForm form(seam);
        form.fComPort.clear();
        idleCpu = WindowCpu(form, seconds);
        idleTickUs = TickMicroseconds(form);
    }

    // A pseudo-terminal published as a virtual port, held by a `sleep` that has it open.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    char slave[128] = {};
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0 ||
        ::ptsname_r(master, slave, sizeof slave) != 0)
        return Fail("no pseudo-terminal");
    const auto closeMaster = qScopeGuard([master] { ::close(master); });
    const QString port = QStringLiteral("benchH");
    const QString link = VirtualPortsFolder() + QLatin1Char('/') + port;
    QDir().mkpath(VirtualPortsFolder());
    QFile::remove(link);
    if (!QFile::link(QString::fromLocal8Bit(slave), link))
        return Fail("cannot publish the port");
    const auto unpublish = qScopeGuard([&link] { QFile::remove(link); });
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, slave, O_RDWR | O_NOCTTY, 0);
    char sleepProgram[] = "/bin/sleep";
    char anHour[] = "3600";
    char *argv[] = {sleepProgram, anHour, nullptr};
    pid_t holder = -1;
    const int failed = posix_spawn(&holder, sleepProgram, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0)
        return Fail("cannot start the holder");
    const auto stopHolder = qScopeGuard([holder] {
        ::kill(holder, SIGKILL);
        ::waitpid(holder, nullptr, 0);
    });
    if (!WaitFor([&] { return PortHeld(link); }, 5000))
        return Fail("the holder does not hold the port");

    auto *seam = new TRecordingSeam;
    TMerrowMainForm form(seam);
    form.fComPort = port;
    const quint64 scans0 = ProcScanCount();
    const int64_t t0 = MonotonicNs();
    const double heldCpu = WindowCpu(form, seconds);
    const double scansPerSecond =
        double(ProcScanCount() - scans0) / (double(MonotonicNs() - t0) / 1e9);
    const double heldTickUs = TickMicroseconds(form);
    if (form.ComPort1->Active())
        return Fail("the held port was opened");
    std::printf("unreachable_idle_cpu_per_s=%.5f unreachable_held_cpu_per_s=%.5f "
                "unreachable_scans_per_s=%.2f unreachable_idle_tick_us=%.1f "
                "unreachable_held_tick_us=%.1f\n",
                idleCpu, heldCpu, scansPerSecond, idleTickUs, heldTickUs);
    return 0;
}

int Soak(double seconds)
{
    const QString port = QStringLiteral("benchS%1").arg(QCoreApplication::applicationPid());
    TSim sim(port, {QStringLiteral("--interval"), QStringLiteral("50")});
    if (!sim.Started())
        return Fail("tandor-sim did not start");
    auto *seam = new TRecordingSeam;
    const auto form = ConnectedWindow(seam, port);
    if (!form)
        return Fail("the window did not connect to the simulator");
    RunLoopFor(1);
    const long before = ResidentKb();
    RunLoopFor(seconds);
    const long after = ResidentKb();
    if (!seam->messages.empty() || form->fComState < csReqPrm1)
        return Fail("the window reported an error or lost the interface during the soak");
    std::printf("soak_rss_start_kb=%ld soak_rss_end_kb=%ld soak_growth_kb=%ld\n", before, after,
                after - before);
    return 0;
}

// Loads a settings file of `bytes` bytes: a whole set, with one kept array of zeros between
// GainB and the other parameters.
int Load(qint64 bytes)
{
    const QString path = QDir::homePath() + QStringLiteral("/large.tconf");
    {
        const QByteArray head =
            R"({"FirmwareMajor": 2, "FirmwareMinor": 0, "RaAtype": 0, "RaBtype": 0, "GainA": 4,)"
            R"( "LevelDetGainA": 128, "LevelDetGainB": 128, "DetLevelA": 400, "DetLevelB": 400,)"
            R"( "PTTOnDelayA": 100, "PTTOnDelayB": 100, "PTTOffDelayA": 500, "PTTOffDelayB": 500,)"
            R"( "ComType_A": 0, "ComType_B": 0, "Baud_A": 96, "Baud_B": 96, "Kept": [0)";
        const QByteArray tail = R"(], "GainB": 3})";
        QByteArray text;
        text.reserve(bytes);
        text += head;
        const qint64 items = std::max<qint64>(0, (bytes - head.size() - tail.size()) / 2);
        for (qint64 i = 0; i < items; ++i)
            text += ",0";
        text += tail;
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
            return Fail("the settings file could not be written");
    }
    auto *seam = new TRecordingSeam;
    TMerrowMainForm form(seam);
    StopWindowTimers(form);
    form.show();
    RunLoopFor(0.2);

    // The peak is counted from here: writing 5 to clear_refs resets VmHWM to VmRSS.
    {
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
            return Fail("the peak resident memory could not be reset");
    }
    const int64_t start = MonotonicNs();
    form.LoadSettingsFile(path);
    const int64_t loaded = MonotonicNs();
    // The window answers when its loop takes the next event and has painted it.
    int64_t answered = 0;
    QTimer::singleShot(0, &form, [&] {
        form.repaint();
        answered = MonotonicNs();
    });
    if (!WaitFor([&] { return answered != 0; }, 60000))
        return Fail("the window did not answer after the load");
    const long peak = StatusKb("VmHWM");
    const bool refused = !seam->messages.empty();
    if (refused && !seam->messages.back().text.startsWith(QStringLiteral("Cannot open file")))
        return Fail("the load failed with an unexpected message");
    if (!refused &&
        (form.SettingsData[form.FindSettingIndex(QStringLiteral("GainA"))].value != 4 ||
         form.SettingsData[form.FindSettingIndex(QStringLiteral("GainB"))].value != 3)) {
        std::fprintf(stderr, "bench_live: read %d and %d\n",
                     form.SettingsData[form.FindSettingIndex(QStringLiteral("GainA"))].value,
                     form.SettingsData[form.FindSettingIndex(QStringLiteral("GainB"))].value);
        return Fail("the file's values were not loaded");
    }
    std::printf("load_ms=%.1f load_answer_ms=%.1f load_peak_rss_kb=%ld load_refused=%d\n",
                double(loaded - start) / 1e6, double(answered - loaded) / 1e6, peak,
                refused ? 1 : 0);
    std::fflush(stdout);
    std::_Exit(0);
}

// The child of `startup`: what the program's entry does, up to the first painted frame.
int StartupChild(int argc, char **argv)
{
    const int64_t spawned = qEnvironmentVariable("TANDOR_BENCH_SPAWNED_NS").toLongLong();
    int appArgc = argc > 0 ? 1 : 0;
    QApplication app(appArgc, argv);
    SetApplicationIdentity();
    UseDesignedFonts();

    TMerrowMainForm mainForm;
    auto *aboutBox = new TAboutBox(&mainForm);
    mainForm.SetAboutBox(aboutBox);

    // The first paint of the diagram, once it is done: the next pass of the loop.
    struct TFirstPaint : QObject
    {
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint && painted == 0)
                QTimer::singleShot(0, this, [this] { painted = MonotonicNs(); });
            return false;
        }
        int64_t painted = 0;
    } firstPaint;
    mainForm.ClientArea->installEventFilter(&firstPaint);
    mainForm.show();
    while (firstPaint.painted == 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const long rss = ResidentKb();
    std::printf("startup_ms=%.1f startup_rss_kb=%ld\n", double(firstPaint.painted - spawned) / 1e6,
                rss);
    std::fflush(stdout);
    // Straight out: the run is over, and the window's shut-down is not what is measured.
    std::_Exit(0);
}

int Startup(const char *self)
{
    QProcess child;
    child.setProgram(QString::fromLocal8Bit(self));
    child.setArguments({QStringLiteral("startup-child")});
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Taken as late as possible before the fork, so that the figure includes loading the
    // libraries, Qt's start-up and the window's creation.
    env.insert(QStringLiteral("TANDOR_BENCH_SPAWNED_NS"), QString::number(MonotonicNs()));
    child.setProcessEnvironment(env);
    child.start();
    if (!child.waitForFinished(30000) || child.exitCode() != 0)
        return Fail("the start-up child failed");
    std::fputs(child.readAllStandardOutput().constData(), stdout);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    // The child inherits its parent's private home.
    if (mode == "startup-child")
        return StartupChild(argc, argv);

    const TBenchHome home;
    if (mode == "startup") {
        QCoreApplication app(argc, argv);
        return Startup(argv[0]);
    }

    const double seconds = argc > 2 ? std::atof(argv[2]) : 5.0;
    QApplication app(argc, argv);
    if (mode == "flood")
        return Flood(seconds);
    if (mode == "flood-history")
        return Flood(seconds, true);
    if (mode == "history-memory")
        return HistoryMemory();
    if (mode == "monitor")
        return Monitor(seconds);
    if (mode == "terminal")
        return Terminal(seconds);
    if (mode == "soak")
        return Soak(seconds);
    if (mode == "cutecom")
        return CuteCom(seconds);
    if (mode == "normal")
        return Normal(seconds);
    if (mode == "poller")
        return Poller(seconds);
    if (mode == "unreachable")
        return Unreachable(seconds);
    if (mode == "load")
        return Load(argc > 2 ? QByteArray(argv[2]).toLongLong() : 0);
    std::fprintf(stderr,
                 "usage: bench_live flood|flood-history|terminal|cutecom|normal|poller|unreachable|"
                 "startup|soak|monitor [SECONDS] | history-memory"
                 " | load BYTES\n");
    return 2;
}
