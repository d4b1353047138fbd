// SPDX-License-Identifier: MIT
#include "link/LineFramer.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QList>

#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Feeds each string as one receive event and collects the lines handed out.
struct TFramed
{
    // The framer carries line-end state from one event to the next, and buffer holds the partial
    // line between events.
    TLineFramer framer;
    QByteArray buffer;
    QList<QByteArray> lines;

    // Appends the event's bytes to buffer and calls the handler once for each complete line, with
    // the line end stripped.
    void Event(const QByteArray &bytes)
    {
        framer.Feed(buffer, bytes.constData(), bytes.size(),
                    [this](const QByteArray &line) { lines.append(line); });
    }
};

struct FramingCase
{
    const char *name;
    std::vector<std::string> events;
    QList<QByteArray> lines;
    // A default-constructed value means nothing may be left over.
    QByteArray rest; // the partial line left in the buffer
};

void PrintTo(const FramingCase &c, std::ostream *os)
{
    *os << c.name;
}

class LineFraming : public testing::TestWithParam<FramingCase>
{};

TEST_P(LineFraming, HandsOutEachLineOnce)
{
    const FramingCase &c = GetParam();
    TFramed f;
    for (const std::string &e : c.events)
        f.Event(QByteArray(e.data(), qsizetype(e.size())));
    EXPECT_EQ(f.lines, c.lines);
    EXPECT_EQ(f.buffer, c.rest);
}

// Several cases compare against this line.
const QByteArray kLine = "3,5,7";

// CR, LF, CRLF and LFCR each end exactly one line, and two like bytes in a row end two lines. A
// CRLF or LFCR pair is only recognised within a single event, so a pair torn across two events
// also yields an empty line. NUL and high bytes pass through unchanged.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineFraming,
    testing::Values(
        FramingCase{"Cr", {"3,5,7\r"}, {kLine}, {}}, FramingCase{"Lf", {"3,5,7\n"}, {kLine}, {}},
        FramingCase{"CrLf", {"3,5,7\r\n"}, {kLine}, {}},
        FramingCase{"LfCr", {"3,5,7\n\r"}, {kLine}, {}},
        FramingCase{"CrCrGivesTwoEmptyLines", {"\r\r"}, {"", ""}, {}},
        FramingCase{"LfLfGivesTwoEmptyLines", {"\n\n"}, {"", ""}, {}},
        FramingCase{"CrLfCrLfIsOneLineEnd", {"3,5,7\r\n\r\n"}, {kLine}, {}},
        FramingCase{"LineSplitAcrossEvents", {"3,5", ",7\r"}, {kLine}, {}},
        FramingCase{"CrLfTornAcrossEventsAddsAnEmptyLine", {"3,5,7\r", "\n"}, {kLine, ""}, {}},
        FramingCase{"LfCrTornAcrossEventsAddsAnEmptyLine", {"3,5,7\n", "\r"}, {kLine, ""}, {}},
        FramingCase{
            "ByteAfterLineEndClearsFlags", {"a\rb\nc\r\nd\n\re\r"}, {"a", "b", "c", "d", "e"}, {}},
        FramingCase{"PartialLineStaysInBuffer", {"2,1\r2,51"}, {"2,1"}, "2,51"},
        FramingCase{"NulAndHighBytesAreOrdinary",
                    {std::string("8,\0\xff\x80", 5) + "\r"},
                    {QByteArray("8,\0\xff\x80", 5)},
                    {}}),
    [](const testing::TestParamInfo<FramingCase> &info) { return std::string(info.param.name); });

// 4096 bytes is the longest line kept whole, even when it is built up over two events.
TEST(LineFramingLimit, LineOfMaximumLengthIsKept)
{
    TFramed f;
    const QByteArray longest(4096, 'a');
    f.Event(longest.left(100));
    f.Event(longest.mid(100) + "\r2,1\r");
    ASSERT_EQ(f.lines.size(), 2);
    EXPECT_EQ(f.lines[0], longest);
    EXPECT_EQ(f.lines[1], "2,1");
}

// 50,000 bytes with no line end must never grow the buffer past the limit. The framer then stays
// in dropping mode, so "tail" is discarded along with the overlong line, and the first line end
// ends the drop.
TEST(LineFramingLimit, OverlongLineIsDroppedUpToItsEndAndTheNextLinesSurvive)
{
    TFramed f;
    // One byte too many, spread over many events, with no line end for a long time.
    const QByteArray chunk(1000, 'x');
    for (int i = 0; i < 50; ++i) {
        f.Event(chunk);
        EXPECT_LE(f.buffer.size(), 4096);
        EXPECT_LE(f.buffer.capacity(), 2 * 4096);
    }
    EXPECT_TRUE(f.framer.Dropping());
    f.Event("tail\r\n3,5,7\r");
    EXPECT_EQ(f.lines, QList<QByteArray>{kLine});
    EXPECT_FALSE(f.framer.Dropping());
    EXPECT_TRUE(f.buffer.isEmpty());
}

// At 4097 bytes the whole line is discarded, not cut to 4096, and the next line still arrives.
TEST(LineFramingLimit, DropStartsAtTheFirstByteBeyondTheLimit)
{
    TFramed f;
    f.Event(QByteArray(4097, 'a') + "\r" + "11,2,0\r");
    EXPECT_EQ(f.lines, QList<QByteArray>{"11,2,0"});
}

// Pushes byte by byte after BeginEvent, with a handler that throws at every line. The throw comes
// from pushing byte 5, the first CR, so consumed stays 5. The line remains in the buffer rather
// than being lost.
TEST(LineFramingErrors, LineWhoseHandlingFailsStaysInTheBuffer)
{
    TLineFramer framer;
    QByteArray buffer;
    const QByteArray bytes = "3,5,7\r2,1\r";
    qsizetype consumed = 0;
    framer.BeginEvent();
    try {
        for (; consumed < bytes.size(); ++consumed)
            framer.Push(buffer, bytes[consumed],
                        [](const QByteArray &) { throw std::runtime_error("handler"); });
    } catch (const std::runtime_error &) {
    }
    EXPECT_EQ(consumed, 5); // stopped at the first line end
    EXPECT_EQ(buffer, kLine);
}

} // namespace
