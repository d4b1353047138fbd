// SPDX-License-Identifier: MIT
// What each firmware version allows, version by version.
#include "core/FirmwareRules.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace Firmware;

// One row of expectations for a major.minor pair; a nullopt field expects the function to return
// no value for that pair.
struct TVersionRow
{
    int major;
    int minor;
    std::optional<TRadioTypeRanges> ranges;
    std::optional<bool> squelchHigh;
    std::optional<QString> comType0;
    bool fixed; // com type and baud snap to RS232 / 38400
};

TEST(FirmwareRules, EachVersionAllowsItsChoices)
{
    // From 1.6 the radio types allowed on each side widen from 0 to 3, then to 4 at 1.7 and 5 at
    // 2.0, while 1.0 and 1.5 pin each side to one type.
    const TRadioTypeRanges oneZero{{2, 2}, {1, 1}};
    const TRadioTypeRanges oneSix{{0, 3}, {0, 3}};
    const TRadioTypeRanges oneSeven{{0, 4}, {0, 4}};
    const TRadioTypeRanges two{{0, 5}, {0, 5}};
    // Rows sit on each boundary, 1.5 against 1.6 and 1.12 after 1.7, so a range that changes at
    // the wrong minor fails; only 1.0 fixes com type and baud.
    const TVersionRow rows[] = {
        {1, 0, oneZero, false, "TTL 5V", true},
        {1, 5, oneZero, false, "TTL 5V", false},
        {1, 6, oneSix, false, "TTL 5V", false},
        {1, 7, oneSeven, false, "TTL 5V", false},
        {1, 12, oneSeven, false, "TTL 5V", false},
        {2, 0, two, true, "TTL 3V", false},
        {2, 10, two, true, "TTL 3V", false},
        // A negative minor still names the family (lists and names) but no range of it.
        {1, -1, std::nullopt, false, "TTL 5V", false},
        {2, -1, std::nullopt, true, "TTL 3V", false},
        // An unknown family changes nothing.
        {3, 0, std::nullopt, std::nullopt, std::nullopt, false},
        {0, 9, std::nullopt, std::nullopt, std::nullopt, false},
        {-1, 0, std::nullopt, std::nullopt, std::nullopt, false},
    };
    for (const TVersionRow &r : rows) {
        // All rows share one loop, so each failure is labelled with its version, such as "1.-1".
        SCOPED_TRACE(testing::Message() << r.major << "." << r.minor);
        // Comparing optionals means nullopt must meet nullopt and a range must match whole.
        EXPECT_EQ(RadioTypeRanges(r.major, r.minor), r.ranges);
        EXPECT_EQ(OffersSquelchHigh(r.major), r.squelchHigh);
        EXPECT_EQ(FirstComTypeName(r.major), r.comType0);
        EXPECT_EQ(FixesComTypeAndBaud(r.major, r.minor), r.fixed);
    }
}

TEST(FirmwareRules, RadioTypesEndInTheSquelchHighType)
{
    const QStringList names = RadioTypeNames();
    // Six names make index 5, kSquelchHighPosition, the last entry.
    ASSERT_EQ(names.size(), 6);
    EXPECT_EQ(kSquelchHighPosition, 5);
    EXPECT_EQ(names.at(5), QStringLiteral("Radio with Squelch High output for RX detect"));
    // The trailing space belongs to the expected name.
    EXPECT_EQ(names.at(0), QStringLiteral("Radio with AF level sense for RX detect "));
}

TEST(FirmwareRules, VersionTextShowsMajorDotMinor)
{
    EXPECT_EQ(VersionText(2, 0), QStringLiteral("Firmware version: 2.0"));
    EXPECT_EQ(VersionText(1, 12), QStringLiteral("Firmware version: 1.12"));
    // The minor prints as a plain number, so -1 shows as "1.-1".
    EXPECT_EQ(VersionText(1, -1), QStringLiteral("Firmware version: 1.-1"));
}

} // namespace
