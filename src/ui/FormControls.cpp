// SPDX-License-Identifier: MIT
// The parameter controls: what a user action on a list or slider stores and sends, the live
// re-send of a slider that is being dragged, and the sixteen setters that bring the controls
// in line with a value from the interface or a settings file.
//
// A handler writes its table entry directly and sends it at once; only the setters and the
// radio-type lists check ranges. Setters move the controls from code, which raises no
// notification, so a value that arrives from the interface is never echoed back to it.
#include "ui/TandorMain.h"

#include "core/FirmwareRules.h"
#include "core/ValueMappings.h"
#include "ui/ClientArea.h"
#include "ui/ComboBox.h"
#include "ui/ControlTable.h"
#include "ui/TrackBar.h"

#include <QLabel>
#include <QProgressBar>
#include <QTimer>

#include <algorithm>
#include <iterator>

namespace {

using F = TMerrowMainForm;

// What kind of control shows a parameter: how its position (or list item) and the value
// relate, and what its label shows.
enum class TControlKind
{
    RadioType,   // list item = value; the PEI label shows with the PEI radio types
    Gain,        // slider position = value; label "Gain= ..dB"
    DetGain,     // slider position = value; label the bare number
    DetLevel,    // logarithmic vertical slider; no label
    PttOnDelay,  // slider in tens of milliseconds; label "PTT On filter\rdelay=.."
    PttOffDelay, // slider in tens of milliseconds; label "PTT Off hold\rdelay=.."
    ComType,     // list item = value; firmware 1.0 fixes RS232
    Baud,        // list item = rate in the baud list; firmware 1.0 fixes 38400
};

// One row per parameter, in index order: how its control shows it. Its control, its label and
// the live re-send flag of a slider come from the window's control table (ControlTable.h). A
// slider with a live flag stores its value while the thumb moves and the refresh timer re-sends
// it; the others send only when the gesture ends.
struct TParamRow
{
    int index;
    TControlKind kind;
};

using K = TControlKind;
const TParamRow kParams[TSettingsData::Count] = {
    {Param::RaAtype, K::RadioType},
    {Param::RaBtype, K::RadioType},
    {Param::GainA, K::Gain},
    {Param::GainB, K::Gain},
    {Param::LevelDetGainA, K::DetGain},
    {Param::LevelDetGainB, K::DetGain},
    {Param::DetLevelA, K::DetLevel},
    {Param::DetLevelB, K::DetLevel},
    {Param::PTTOnDelayA, K::PttOnDelay},
    {Param::PTTOnDelayB, K::PttOnDelay},
    {Param::PTTOffDelayA, K::PttOffDelay},
    {Param::PTTOffDelayB, K::PttOffDelay},
    {Param::ComType_A, K::ComType},
    {Param::ComType_B, K::ComType},
    {Param::Baud_A, K::Baud},
    {Param::Baud_B, K::Baud},
};

const TParamRow &Row(int index)
{
    return kParams[index - TSettingsData::First];
}

// A parameter's controls in a window: its list or slider, its label (null when it has none)
// and the flag held while its slider's thumb is (null when not re-sent live).
struct TParamWidgets
{
    TComboBox *list = nullptr;
    TTrackBar *slider = nullptr;
    QLabel *label = nullptr;
    bool *live = nullptr;
};

TParamWidgets WidgetsOf(F &form, int index)
{
    const TParamControls rows = ParamControls(index);
    TParamWidgets w;
    if (rows.control->Class() == TControlClass::Combo)
        w.list = ControlAs<TComboBox>(form, *rows.control);
    else
        w.slider = ControlAs<TTrackBar>(form, *rows.control);
    if (rows.label)
        w.label = ControlAs<QLabel>(form, *rows.label);
    if (rows.control->dragFlag)
        w.live = &(form.*rows.control->dragFlag);
    return w;
}

int32_t ValueFromPosition(TControlKind kind, int position)
{
    switch (kind) {
    case K::DetLevel:
        return DetLevelFromPosition(position);
    case K::PttOnDelay:
    case K::PttOffDelay:
        return DelayFromPosition(position);
    default:
        return position;
    }
}

int PositionFromValue(TControlKind kind, int32_t value)
{
    switch (kind) {
    case K::DetLevel:
        return DetLevelToPosition(value);
    case K::PttOnDelay:
    case K::PttOffDelay:
        return DelayToPosition(value);
    default:
        return value;
    }
}

QString LabelText(TControlKind kind, int32_t value)
{
    switch (kind) {
    case K::Gain:
        return GainLabelText(value);
    case K::DetGain:
        return DetGainLabelText(value);
    case K::PttOnDelay:
        return PttOnDelayText(value);
    case K::PttOffDelay:
        return PttOffDelayText(value);
    default:
        return {};
    }
}

// The first step of every setter: val becomes the entry's value only within its range. True
// when it did.
bool StoreInRange(TSettingsData &data, int32_t val, int32_t Nr)
{
    TSettingsRec &entry = data[Nr];
    if (entry.Minval <= val && val <= entry.Maxval) {
        entry.value = val;
        return true;
    }
    return false;
}

} // namespace

// ---- drop-down lists ----------------------------------------------------------------------

void TMerrowMainForm::ListChange(int index)
{
    const TParamRow &row = Row(index);
    const TParamWidgets w = WidgetsOf(*this, index);
    TComboBox *list = w.list;
    TSettingsRec &entry = SettingsData[index];
    switch (row.kind) {
    case K::RadioType:
        if (list->ItemIndex() > entry.Maxval)
            list->SetItemIndex(entry.Maxval);
        entry.value = list->ItemIndex();
        w.label->setVisible(IsPeiRadioType(entry.value));
        break;
    case K::ComType:
        // Firmware 1.0 talks RS232 only.
        if (Firmware::FixesComTypeAndBaud(fVersionMain, fVersionMinor) &&
            list->ItemIndex() != Firmware::kFixedComTypePosition)
            list->SetItemIndex(Firmware::kFixedComTypePosition);
        // Typed text that names no item gives -1, which goes to the interface as it is.
        entry.value = list->ItemIndex();
        break;
    case K::Baud:
        // Firmware 1.0 talks 38400 baud only.
        if (Firmware::FixesComTypeAndBaud(fVersionMain, fVersionMinor) &&
            list->ItemIndex() != Firmware::kFixedBaudPosition)
            list->SetItemIndex(Firmware::kFixedBaudPosition);
        // "Invalid", or text that is no rate, keeps the stored rate; it is sent again all the
        // same.
        if (const auto rate = BaudValueForPosition(list->ItemIndex())) {
            entry.value = *rate;
            fKnownParams.Know(index);
        }
        break;
    default:
        return;
    }
    if (row.kind != K::Baud)
        fKnownParams.Know(index); // the user's choice
    SendParam(index);
    // The diagram shows the new radio type's or com type's blocks at once.
    if (row.kind != K::Baud)
        RepaintNow();
}

void TMerrowMainForm::cmb_RaAtypeChange()
{
    ListChange(Param::RaAtype);
}
void TMerrowMainForm::cmb_RaBtypeChange()
{
    ListChange(Param::RaBtype);
}
void TMerrowMainForm::cmb_ComType_AChange()
{
    ListChange(Param::ComType_A);
}
void TMerrowMainForm::cmb_ComType_BChange()
{
    ListChange(Param::ComType_B);
}
void TMerrowMainForm::cmb_Baud_AChange()
{
    ListChange(Param::Baud_A);
}
void TMerrowMainForm::cmb_Baud_BChange()
{
    ListChange(Param::Baud_B);
}

// ---- sliders ------------------------------------------------------------------------------
// The gain goes to the interface only when the gesture ends; its label follows the thumb.
// Detector gain, detection level and the delays are stored while the thumb moves and re-sent
// by the refresh timer, so the interface (and the threshold marker of the diagram) follow the
// drag. Their OnChanging reads the slider's position, which is still the previous one during
// the notification, so the stored value trails the thumb by one step until OnChange.

void TMerrowMainForm::SliderChanging(int index, int NewPos)
{
    const TParamRow &row = Row(index);
    const TParamWidgets w = WidgetsOf(*this, index);
    if (!w.live) {
        w.label->setText(LabelText(row.kind, NewPos));
        return;
    }
    TSettingsRec &entry = SettingsData[index];
    entry.value = ValueFromPosition(row.kind, w.slider->Position());
    fKnownParams.Know(index); // the user's value
    *w.live = true;
    if (w.label)
        w.label->setText(LabelText(row.kind, entry.value));
    WakeForNextRefreshTick();
}

void TMerrowMainForm::SliderChange(int index)
{
    const TParamRow &row = Row(index);
    const TParamWidgets w = WidgetsOf(*this, index);
    if (w.live)
        *w.live = false;
    TSettingsRec &entry = SettingsData[index];
    entry.value = ValueFromPosition(row.kind, w.slider->Position());
    fKnownParams.Know(index); // the user's value
    if (w.live && w.label)
        w.label->setText(LabelText(row.kind, entry.value));
    SendParam(index);
}

void TMerrowMainForm::tbGainAChanging(int NewPos, bool &)
{
    SliderChanging(Param::GainA, NewPos);
}
void TMerrowMainForm::tbGainAChange()
{
    SliderChange(Param::GainA);
}
void TMerrowMainForm::tbGainBChanging(int NewPos, bool &)
{
    SliderChanging(Param::GainB, NewPos);
}
void TMerrowMainForm::tbGainBChange()
{
    SliderChange(Param::GainB);
}
void TMerrowMainForm::tbLevelDetGainAChanging(int NewPos, bool &)
{
    SliderChanging(Param::LevelDetGainA, NewPos);
}
void TMerrowMainForm::tbLevelDetGainAChange()
{
    SliderChange(Param::LevelDetGainA);
}
void TMerrowMainForm::tbLevelDetGainBChanging(int NewPos, bool &)
{
    SliderChanging(Param::LevelDetGainB, NewPos);
}
void TMerrowMainForm::tbLevelDetGainBChange()
{
    SliderChange(Param::LevelDetGainB);
}
void TMerrowMainForm::tbDetLevelAChanging(int NewPos, bool &)
{
    SliderChanging(Param::DetLevelA, NewPos);
}
void TMerrowMainForm::tbDetLevelAChange()
{
    SliderChange(Param::DetLevelA);
}
void TMerrowMainForm::tbDetLevelBChanging(int NewPos, bool &)
{
    SliderChanging(Param::DetLevelB, NewPos);
}
void TMerrowMainForm::tbDetLevelBChange()
{
    SliderChange(Param::DetLevelB);
}
void TMerrowMainForm::tbPTTonDelayAChanging(int NewPos, bool &)
{
    SliderChanging(Param::PTTOnDelayA, NewPos);
}
void TMerrowMainForm::tbPTTonDelayAChange()
{
    SliderChange(Param::PTTOnDelayA);
}
void TMerrowMainForm::tbPTTonDelayBChanging(int NewPos, bool &)
{
    SliderChanging(Param::PTTOnDelayB, NewPos);
}
void TMerrowMainForm::tbPTTonDelayBChange()
{
    SliderChange(Param::PTTOnDelayB);
}
void TMerrowMainForm::tbPTToffDelayAChanging(int NewPos, bool &)
{
    SliderChanging(Param::PTTOffDelayA, NewPos);
}
void TMerrowMainForm::tbPTToffDelayAChange()
{
    SliderChange(Param::PTTOffDelayA);
}
void TMerrowMainForm::tbPTToffDelayBChanging(int NewPos, bool &)
{
    SliderChanging(Param::PTTOffDelayB, NewPos);
}
void TMerrowMainForm::tbPTToffDelayBChange()
{
    SliderChange(Param::PTTOffDelayB);
}

void TMerrowMainForm::tmRefreshDetectSettingTimer()
{
    // A held thumb keeps the interface receiving its value ten times a second, changed or
    // not; only the slider's OnChange ends it.
    for (const TParamRow &row : kParams) {
        const bool *live = WidgetsOf(*this, row.index).live;
        if (live && *live) {
            SendParam(row.index);
            RepaintNow();
        }
    }
    WakeForNextRefreshTick();
}

void TMerrowMainForm::WakeForNextRefreshTick()
{
    if (!fRefreshTicking || tmRefreshDetectSetting->isActive())
        return;
    const bool held =
        std::any_of(std::begin(kParams), std::end(kParams), [this](const TParamRow &row) {
            const bool *live = WidgetsOf(*this, row.index).live;
            return live && *live;
        });
    if (held)
        tmRefreshDetectSetting->start(fRefreshTicks.DelayToNextTick(fClock()));
}

// ---- assistive technology -----------------------------------------------------------------

void TMerrowMainForm::DescribeControls()
{
    // A name says which radio and what the control sets (the control table has it); the
    // lists are named by what they choose.
    for (const TControlRow &row : ControlTable()) {
        if (row.accessibleName)
            ControlOf(*this, row)->setAccessibleName(QString::fromLatin1(row.accessibleName));
    }
    ClientArea->setAccessibleName(QStringLiteral("Interface diagram"));

    // A slider's value in the unit of its label.
    for (const TParamRow &row : kParams) {
        TTrackBar *bar = WidgetsOf(*this, row.index).slider;
        if (!bar)
            continue;
        const TControlKind kind = row.kind;
        switch (kind) {
        case K::Gain:
            bar->Unit = QStringLiteral("dB");
            bar->UnitValue = [](int position) {
                return 3.0 * position - 35.0;
            };
            break;
        case K::PttOnDelay:
        case K::PttOffDelay:
            bar->Unit = QStringLiteral("ms");
            [[fallthrough]];
        default:
            bar->UnitValue = [kind](int position) {
                return double(ValueFromPosition(kind, position));
            };
            break;
        }
    }
}

// ---- setters ------------------------------------------------------------------------------

void TMerrowMainForm::SetParameter(int index, int32_t val, int32_t Nr)
{
    const TParamRow &row = Row(index);
    const TParamWidgets w = WidgetsOf(*this, index);
    // A value taken (from the unit or a loaded file) is known; one refused leaves the entry
    // as known as it was.
    if (StoreInRange(SettingsData, val, Nr))
        fKnownParams.Know(Nr);
    const int32_t value = SettingsData[Nr].value;
    switch (row.kind) {
    case K::RadioType: {
        // The poll reads the type back every cycle; only a new type lays the diagram out anew.
        TComboBox *list = w.list;
        const int shown = list->currentIndex();
        list->SetItemIndex(value);
        w.label->setVisible(IsPeiRadioType(value));
        if (list->currentIndex() != shown)
            RequestRepaint();
        return;
    }
    case K::ComType:
        w.list->SetItemIndex(value);
        return;
    case K::Baud:
        w.list->SetItemIndex(BaudPositionForValue(value));
        return;
    default:
        w.slider->SetPosition(PositionFromValue(row.kind, value));
        // The detector-gain label shows the value that came in, also one that was refused.
        if (w.label)
            w.label->setText(LabelText(row.kind, row.kind == K::DetGain ? val : value));
        return;
    }
}

void TMerrowMainForm::SetRaAtype(int32_t val, int32_t Nr)
{
    SetParameter(Param::RaAtype, val, Nr);
}
void TMerrowMainForm::SetRaBtype(int32_t val, int32_t Nr)
{
    SetParameter(Param::RaBtype, val, Nr);
}
void TMerrowMainForm::SetGainA(int32_t val, int32_t Nr)
{
    SetParameter(Param::GainA, val, Nr);
}
void TMerrowMainForm::SetGainB(int32_t val, int32_t Nr)
{
    SetParameter(Param::GainB, val, Nr);
}
void TMerrowMainForm::SetLevelDetGainA(int32_t val, int32_t Nr)
{
    SetParameter(Param::LevelDetGainA, val, Nr);
}
void TMerrowMainForm::SetLevelDetGainB(int32_t val, int32_t Nr)
{
    SetParameter(Param::LevelDetGainB, val, Nr);
}
void TMerrowMainForm::SetDetLevelA(int32_t val, int32_t Nr)
{
    SetParameter(Param::DetLevelA, val, Nr);
}
void TMerrowMainForm::SetDetLevelB(int32_t val, int32_t Nr)
{
    SetParameter(Param::DetLevelB, val, Nr);
}
void TMerrowMainForm::SetPTTOnDelayA(int32_t val, int32_t Nr)
{
    SetParameter(Param::PTTOnDelayA, val, Nr);
}
void TMerrowMainForm::SetPTTOnDelayB(int32_t val, int32_t Nr)
{
    SetParameter(Param::PTTOnDelayB, val, Nr);
}
void TMerrowMainForm::SetPTTOffDelayA(int32_t val, int32_t Nr)
{
    SetParameter(Param::PTTOffDelayA, val, Nr);
}
void TMerrowMainForm::SetPTTOffDelayB(int32_t val, int32_t Nr)
{
    SetParameter(Param::PTTOffDelayB, val, Nr);
}
void TMerrowMainForm::SetComType_A(int32_t val, int32_t Nr)
{
    SetParameter(Param::ComType_A, val, Nr);
}
void TMerrowMainForm::SetComType_B(int32_t val, int32_t Nr)
{
    SetParameter(Param::ComType_B, val, Nr);
}
void TMerrowMainForm::SetBaud_A(int32_t val, int32_t Nr)
{
    SetParameter(Param::Baud_A, val, Nr);
}
void TMerrowMainForm::SetBaud_B(int32_t val, int32_t Nr)
{
    SetParameter(Param::Baud_B, val, Nr);
}
