// SPDX-License-Identifier: MIT
#include "core/SetChecks.h"

#include "core/FirmwareRules.h"
#include "core/ValueMappings.h"

#include <QStringList>

namespace {

// Parameter indices, numbered from 1 as in the table, of the radio types, com types and baud rates
// of radios A and B.
constexpr int kRaAtype = 1;
constexpr int kRaBtype = 2;
constexpr int kComTypeA = 13;
constexpr int kComTypeB = 14;
constexpr int kBaudA = 15;
constexpr int kBaudB = 16;

QString VersionWords(int32_t major, int32_t minor)
{
    return QStringLiteral("firmware %1.%2").arg(major).arg(minor);
}

QString RangeText(int32_t min, int32_t max)
{
    // A single-value range reads "only 3", a wider one "0 to 7".
    return min == max ? QStringLiteral("only %1").arg(min)
                      : QStringLiteral("%1 to %2").arg(min).arg(max);
}

// The rates of the baud list, in hundreds of baud: "48, 96, 192, 384, 576 or 1152".
QString BaudRatesText()
{
    QStringList rates;
    // Positions are tried from 0 until BaudValueForPosition gives none, so the text follows the
    // baud list as it stands.
    for (int position = 0;; ++position) {
        const std::optional<int32_t> rate = BaudValueForPosition(position);
        if (!rate)
            break;
        rates << QString::number(*rate);
    }
    // The last rate is joined with "or" instead of a comma.
    const QString last = rates.takeLast();
    return rates.join(QStringLiteral(", ")) + QStringLiteral(" or ") + last;
}

} // namespace

QString ParamName(int index)
{
    // An index outside 1..16, such as 0 for the file as a whole, gives an empty name.
    if (!TSettingsData::IsValidIndex(index))
        return {};
    return QString::fromLatin1(kSettingsDefs[size_t(index - 1)].name);
}

TParamValues ValuesOf(const TSettingsData &data)
{
    TParamValues values{};
    // The table is indexed by parameter number, the array by that number minus one.
    for (int i = TSettingsData::First; i <= TSettingsData::Last; ++i)
        values[size_t(i - 1)] = data[i].value;
    return values;
}

void FillTable(TSettingsData &data, const TParamValues &values)
{
    // The table is initialised before the values are written in, so each entry's value ends as
    // values[i - 1].
    InitSettingsTable(data, nullptr);
    for (int i = TSettingsData::First; i <= TSettingsData::Last; ++i)
        data[i].value = values[size_t(i - 1)];
}

QString RefusalLine(const TValueRefusal &refusal)
{
    // A refusal of the file as a whole (index 0) has no parameter name to put in front.
    if (!TSettingsData::IsValidIndex(refusal.index))
        return refusal.reason;
    return ParamName(refusal.index) + QStringLiteral(": ") + refusal.reason;
}

std::vector<TValueRefusal> CheckValuesForFirmware(const TParamValues &values, int32_t major,
                                                  int32_t minor)
{
    // A version that names no radio-type range leaves the window with the ranges it starts
    // with, those of firmware 2.0.
    const Firmware::TRadioTypeRanges types =
        Firmware::RadioTypeRanges(major, minor).value_or(*Firmware::RadioTypeRanges(2, 0));
    const bool fixed = Firmware::FixesComTypeAndBaud(major, minor);
    // The baud list's rate at the fixed position, or 0 when the list has none there.
    const int32_t fixedBaud = BaudValueForPosition(Firmware::kFixedBaudPosition).value_or(0);

    std::vector<TValueRefusal> refused;
    for (int i = TSettingsData::First; i <= TSettingsData::Last; ++i) {
        const int32_t v = values[size_t(i - 1)];
        // Radio types are checked only against the firmware's range; the continue skips the
        // 0..maxval check below.
        if (i == kRaAtype || i == kRaBtype) {
            const Firmware::TRange range = i == kRaAtype ? types.a : types.b;
            if (v < range.min || v > range.max)
                refused.push_back(
                    {i, QStringLiteral("radio type %1 is not taken by %2, which "
                                       "takes %3")
                            .arg(v)
                            .arg(VersionWords(major, minor), RangeText(range.min, range.max))});
            continue;
        }
        const int32_t max = kSettingsDefs[size_t(i - 1)].maxval;
        // A value outside 0..maxval gets this one refusal and no further checks, which keeps
        // refusals to one per parameter.
        if (v < 0 || v > max) {
            refused.push_back(
                {i, QStringLiteral("%1 is outside %2").arg(v).arg(RangeText(0, max))});
            continue;
        }
        // Com type and baud rate are different indices, so at most one of this check and the baud
        // checks below applies to a parameter.
        if (fixed && (i == kComTypeA || i == kComTypeB) && v != Firmware::kFixedComTypePosition)
            refused.push_back({i, QStringLiteral("%1 talks RS232 only (com type %2), not %3")
                                      .arg(VersionWords(major, minor))
                                      .arg(Firmware::kFixedComTypePosition)
                                      .arg(v)});
        // Under fixed firmware only the one rate is compared; otherwise the value must be a rate
        // of the baud list, one it lacks mapping to kBaudInvalidPosition.
        if (fixed && (i == kBaudA || i == kBaudB) && v != fixedBaud)
            refused.push_back({i, QStringLiteral("%1 talks 38400 baud only (%2), not %3")
                                      .arg(VersionWords(major, minor))
                                      .arg(fixedBaud)
                                      .arg(v)});
        else if ((i == kBaudA || i == kBaudB) && BaudPositionForValue(v) == kBaudInvalidPosition)
            refused.push_back({i, QStringLiteral("%1 is not a baud rate the unit has (%2)")
                                      .arg(v)
                                      .arg(BaudRatesText())});
    }
    return refused;
}

std::vector<TSetDifference> CompareSets(const TParamValues &file, const TParamValues &unit)
{
    std::vector<TSetDifference> differences;
    for (int i = TSettingsData::First; i <= TSettingsData::Last; ++i) {
        const size_t at = size_t(i - 1);
        // Equal sets give an empty vector.
        if (file[at] != unit[at])
            differences.push_back({i, file[at], unit[at]});
    }
    return differences;
}

QString DifferenceLine(const TSetDifference &difference)
{
    // For example "<name>: file 3, unit 5".
    return QStringLiteral("%1: file %2, unit %3")
        .arg(ParamName(difference.index))
        .arg(difference.fileValue)
        .arg(difference.unitValue);
}
