// SPDX-License-Identifier: MIT
// tandor-cli monitor: watches a unit's status reports for as long as the technician wants and
// writes one CSV line per report (core/LevelCsv.h), so that what the radios did while nobody
// looked (a PTT that stuck once an hour, a threshold set too close to the noise) can be read
// afterwards or plotted.
//
// TMonitorLog turns reports and connection events into lines; it keeps nothing but the lines
// not yet written, so memory stays flat however long the watch runs. RunMonitor drives it from
// a connected session: it reads the thresholds, switches the reports on, notices a unit that
// falls silent (no report for the window's data timeout), and at the end, by --duration, by
// SIGINT or SIGTERM, or by --exit-on-silence, switches the reports off again and writes out
// every line it has.
#pragma once

#include "core/LevelRecorder.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdio>

struct TStatusFields;
class TUnitSession;
struct TCliArgs;

class TMonitorLog
{
public:
    TMonitorLog(int32_t detLevelA, int32_t detLevelB);

    // The header line; the times of the lines count from originMonoMs.
    void Begin(int64_t originMonoMs);
    void Report(const TStatusFields &status, int64_t monoMs, int64_t wallMs);
    void Event(TLevelEvent event, int64_t monoMs, int64_t wallMs);

    // The lines not yet written out.
    const QByteArray &Pending() const { return fPending; }
    void Written() { fPending.truncate(0); }
    uint64_t Reports() const { return fReports; }

private:
    int32_t fDetLevelA;
    int32_t fDetLevelB;
    int64_t fOrigin = 0;
    uint64_t fReports = 0;
    QByteArray fPending;
};

// Where the lines go: standard output for an empty path or "-", else the file, made anew.
// Opened before the port, so that a path that cannot be written ends the command at once.
class TMonitorOutput
{
public:
    explicit TMonitorOutput(const QString &path); // throws TCliFailure
    ~TMonitorOutput();
    TMonitorOutput(const TMonitorOutput &) = delete;
    TMonitorOutput &operator=(const TMonitorOutput &) = delete;
    std::FILE *File() const { return fFile; }
    // Closes a file (not standard output); throws TCliFailure when its last bytes fail.
    void Close();

private:
    std::FILE *fFile = nullptr;
    bool fOwned = false;
    QString fPath;
};

// The monitor command on a connected session; out is standard output or the -o file. Returns
// the exit code; throws TCliFailure for a port that goes away or output that cannot be written.
int RunMonitor(TUnitSession &session, const TCliArgs &args, const QString &portLabel,
               std::FILE *out);
