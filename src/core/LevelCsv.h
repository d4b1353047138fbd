// SPDX-License-Identifier: MIT
// The level history as CSV: the one format that tandor-cli monitor writes and the level
// history window exports. One line per sample, numbers without any locale (a dot before the
// decimals, no digit grouping), comma-separated, lines ended by LF:
//
//   time                 wall-clock time, UTC, ISO 8601 with milliseconds
//   (2026-12-13T14:05:09.250Z) elapsed_s            monotonic seconds since the first line's
//   sample, three decimals level_a, level_b     the audio levels as the unit reports them rx_a,
//   rx_b           receive detection, 0 or 1 ptt_a, ptt_b         PTT of each radio, 0 or 1
//   det_level_a, det_level_b  the detection thresholds (DetLevelA, DetLevelB)
//   event                empty for a status report; otherwise what happened to the connection
//                        (port-opened, port-closed, port-error, connected, silent), and the
//                        level, detection and PTT columns are empty
#pragma once

#include "core/LevelRecorder.h"

#include <QByteArray>

namespace LevelCsv {

// The header line, with its LF.
QByteArray Header();
// The name of an event in the event column; empty for a report.
const char *EventName(TLevelEvent event);
// Appends the line of one sample, with its LF; originMonoMs is the time elapsed_s counts from.
void AppendLine(QByteArray &out, const TLevelSample &sample, int64_t originMonoMs);

} // namespace LevelCsv
