// SPDX-License-Identifier: MIT
#include "core/LevelCsv.h"

#include <charconv>
#include <ctime>

namespace {

// Writes v in decimal with std::to_chars, which ignores the locale; 24 bytes hold any int64_t,
// sign included.
void AppendInt(QByteArray &out, int64_t v)
{
    char buf[24];
    const auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
    out.append(buf, end - buf);
}

// v as at least `digits` digits, zeros in front.
void AppendPadded(QByteArray &out, int64_t v, int digits)
{
    // For v = 5 and digits = 3 this appends "005"; a value with as many digits or more, such as
    // 1234, goes out as it is.
    char buf[24];
    const auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
    for (int n = int(end - buf); n < digits; ++n)
        out.append('0');
    out.append(buf, end - buf);
}

// Milliseconds as seconds with three decimals.
void AppendMillisAsSeconds(QByteArray &out, int64_t ms)
{
    // The sign goes once in front, so -1500 ms prints as "-1.500"; 2050 ms prints as "2.050", the
    // remainder padded to three digits.
    if (ms < 0) {
        out.append('-');
        ms = -ms;
    }
    AppendInt(out, ms / 1000);
    out.append('.');
    AppendPadded(out, ms % 1000, 3);
}

void AppendUtc(QByteArray &out, int64_t wallMs)
{
    int64_t seconds = wallMs / 1000;
    int64_t millis = wallMs % 1000;
    // Division truncates toward zero, so -250 ms would give 0 s and -250 ms; borrowing a second
    // makes it -1 s and 750 ms, printed as 1969-12-31T23:59:59.750Z.
    if (millis < 0) {
        millis += 1000;
        --seconds;
    }
    const std::time_t t = std::time_t(seconds);
    std::tm tm{};
    // gmtime_r fills tm in UTC, with years counted from 1900 and months from 0, hence the
    // corrections below.
    gmtime_r(&t, &tm);
    AppendPadded(out, tm.tm_year + 1900, 4);
    out.append('-');
    AppendPadded(out, tm.tm_mon + 1, 2);
    out.append('-');
    AppendPadded(out, tm.tm_mday, 2);
    out.append('T');
    AppendPadded(out, tm.tm_hour, 2);
    out.append(':');
    AppendPadded(out, tm.tm_min, 2);
    out.append(':');
    AppendPadded(out, tm.tm_sec, 2);
    out.append('.');
    AppendPadded(out, millis, 3);
    out.append('Z');
}

} // namespace

namespace LevelCsv {

QByteArray Header()
{
    return QByteArrayLiteral("time,elapsed_s,level_a,level_b,rx_a,rx_b,ptt_a,ptt_b,"
                             "det_level_a,det_level_b,event\n");
}

const char *EventName(TLevelEvent event)
{
    switch (event) {
    case TLevelEvent::Report:
        return "";
    case TLevelEvent::PortOpened:
        return "port-opened";
    case TLevelEvent::PortClosed:
        return "port-closed";
    case TLevelEvent::PortError:
        return "port-error";
    case TLevelEvent::Connected:
        return "connected";
    case TLevelEvent::Silent:
        return "silent";
    }
    // Reached only by a value outside the enumerators, which gets an empty event column like a
    // report.
    return "";
}

void AppendLine(QByteArray &out, const TLevelSample &s, int64_t originMonoMs)
{
    AppendUtc(out, s.wallMs);
    out.append(',');
    AppendMillisAsSeconds(out, s.monoMs - originMonoMs);
    if (s.kind != TLevelEvent::Report) {
        // Nine commas: the eight value columns stay empty and the last one opens the event column.
        out.append(",,,,,,,,,");
        out.append(EventName(s.kind));
        out.append('\n');
        return;
    }
    const auto flag = [&](bool on) {
        out.append(',');
        out.append(on ? '1' : '0');
    };
    out.append(',');
    AppendInt(out, s.levelA);
    out.append(',');
    AppendInt(out, s.levelB);
    flag(s.RxA());
    flag(s.RxB());
    flag(s.PttA());
    flag(s.PttB());
    out.append(',');
    AppendInt(out, s.detLevelA);
    out.append(',');
    AppendInt(out, s.detLevelB);
    // The trailing comma leaves a report's event column empty, so every line has the header's
    // eleven columns.
    out.append(",\n");
}

} // namespace LevelCsv
