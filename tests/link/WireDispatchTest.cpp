// SPDX-License-Identifier: MIT
#include "link/ReplyDispatch.h"

#include <gtest/gtest.h>

#include <QString>

#include <optional>
#include <ostream>
#include <string>

namespace {

struct DispatchCase
{
    const char *name;
    QByteArray line;
    TReplyKind kind;
};

// Lets gtest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const DispatchCase &c, std::ostream *os)
{
    *os << c.name;
}

class ReplyClassifying : public testing::TestWithParam<DispatchCase>
{};

// Each line is classified with a fresh field list, and only the returned kind is checked, not the
// fields it fills.
TEST_P(ReplyClassifying, ByIdAndExactFieldCount)
{
    TWireFields fields;
    EXPECT_EQ(ClassifyLine(GetParam().line, fields), GetParam().kind);
}

using K = TReplyKind;

// The cases show the rules: the leading id picks the kind, and the field count must match exactly.
// A status needs seven fields, so six fail, and a trailing comma adds an empty eighth field that
// also fails. Blanks after commas are accepted. A quoted serial may hold a blank, but an unquoted
// blank splits it into too many fields. An id may be written in hex with "$" or carry a "+". Ids
// 4, 5 and 6, the command echoes, and unknown or unreadable ids give None.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReplyClassifying,
    testing::Values(
        DispatchCase{"Status", "2,512,0,1,0,0,1", K::Status},
        DispatchCase{"StatusWithBlanks", "2, 512, 0, 1, 0, 0, 1", K::Status},
        DispatchCase{"StatusShort", "2,512,0,1,0,0", K::None},
        DispatchCase{"StatusTrailingComma", "2,512,0,1,0,0,1,", K::None},
        DispatchCase{"Param", "3,5,7", K::Param},
        DispatchCase{"ParamUnreadableValueStillDispatches", "3,5,abc", K::Param},
        DispatchCase{"ParamLong", "3,5,7,9", K::None}, DispatchCase{"Serial", "8,AB123", K::Serial},
        DispatchCase{"SerialQuoted", "8,\"AB 123\"", K::Serial},
        DispatchCase{"SerialSplitByBlank", "8,AB 123", K::None},
        DispatchCase{"Version", "11,2,3", K::Version},
        DispatchCase{"VersionShort", "11,2", K::None}, DispatchCase{"Pei", "15,2,9", K::PeiStatus},
        DispatchCase{"IdInHex", "$F,1,2", K::PeiStatus},
        DispatchCase{"IdWithPlus", "+3,1,2", K::Param},
        DispatchCase{"CommandEchoWrite", "4,9,250", K::None},
        DispatchCase{"CommandEchoRevert", "5,2,1", K::None},
        DispatchCase{"CommandEchoStore", "6,2,1", K::None},
        DispatchCase{"UnknownId", "7,1,2", K::None},
        DispatchCase{"NonIntegerIdIsZero", "x,1", K::None}, DispatchCase{"ZeroId", "0,1", K::None},
        DispatchCase{"SingleField", "OK", K::None}, DispatchCase{"IdAlone", "11", K::None},
        DispatchCase{"Blank", "   ", K::None}, DispatchCase{"Empty", "", K::None}),
    [](const testing::TestParamInfo<DispatchCase> &info) { return std::string(info.param.name); });

// The one check of a parameter reply's index that the window and tandor-cli share: only 1 to
// 16 names a parameter. A byte lost on the line makes "3,10,…" into "3,0,…" or "3,1,…".
TEST(ReplyParamIndex, NamesOneOfTheSixteenParametersOrNone)
{
    // Each case pairs a raw index field with the expected parameter number, where nullopt means it
    // names none. For example, "$10" is hex for 16 and is accepted, while "$11" is 17 and is
    // rejected. "2147483648" overflows int32 and is rejected, and a leading blank or trailing junk
    // is not accepted.
    const struct
    {
        const char *field;
        std::optional<int32_t> index;
    } cases[] = {
        {"1", 1},
        {"16", 16},
        {"7", 7},
        {"+5", 5},
        {"$10", 16},
        {"0x1", 1},
        {"0", std::nullopt},
        {"17", std::nullopt},
        {"-1", std::nullopt},
        {"-15", std::nullopt},
        {"2147483647", std::nullopt},
        {"2147483648", std::nullopt},
        {"-2147483648", std::nullopt},
        {"$11", std::nullopt},
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"1a", std::nullopt},
        {" 1", std::nullopt},
    };
    // SCOPED_TRACE tags any failure with the field text. Both the byte-view and QString overloads
    // must give the same answer.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(ReplyParamIndex(QByteArrayView(c.field)), c.index);
        EXPECT_EQ(ReplyParamIndex(QString::fromLatin1(c.field)), c.index);
    }
}

} // namespace
