// SPDX-License-Identifier: MIT
// A shown main window with a recording seam and its timers stopped, for the tests of the
// parameter controls, and the gestures those tests make on its sliders and lists.
#pragma once

#include "core/ValueMappings.h"
#include "link/ComPort.h"
#include "support/PtyPeer.h"
#include "support/RecordingSeam.h"
#include "support/WindowTimers.h"
#include "ui/ComboBox.h"
#include "ui/ControlTable.h"
#include "ui/TandorMain.h"
#include "ui/TrackBar.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <functional>
#include <memory>
#include <ostream>
#include <vector>

// Readable QStrings in failure messages (a carriage return shows as \r).
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << QString(text).replace(QLatin1Char('\r'), QStringLiteral("\\r")).toStdString()
        << '"';
}

class ControlsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        seam = new TRecordingSeam;
        form = std::make_unique<TMerrowMainForm>(seam);
        StopWindowTimers(*form);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        QCoreApplication::processEvents();
        seam->Clear();
    }

    int Index(const char *name) { return form->FindSettingIndex(QString::fromLatin1(name)); }
    int32_t &Value(const char *name) { return form->SettingsData[Index(name)].value; }

    // Selects the radio types through their setters and paints, so the diagram shows the
    // controls of those types (type 0 shows every slider of its side).
    void ShowTypes(int a, int b)
    {
        form->SetRaAtype(a, 1);
        form->SetRaBtype(b, 2);
        form->RepaintNow();
    }

    static QPoint Thumb(TTrackBar *bar) { return bar->ThumbRect().center(); }

    // Moves the held pointer along the slider, a pixel at a time toward the larger positions,
    // until the slider takes a new position. Returns that position.
    static int DragToNextPosition(TTrackBar *bar, QPoint &at)
    {
        const int before = bar->Position();
        const QPoint step = bar->orientation() == Qt::Horizontal ? QPoint(1, 0) : QPoint(0, 1);
        for (int i = 0; i < 40 && bar->Position() == before; ++i) {
            at += step;
            QTest::mouseMove(bar, at);
        }
        EXPECT_NE(bar->Position(), before) << bar->objectName().toStdString();
        return bar->Position();
    }

    // A wheel step over a control that has the focus (over any other the wheel changes
    // nothing).
    static void Wheel(QWidget *widget, int angle)
    {
        widget->activateWindow();
        widget->setFocus();
        EXPECT_TRUE(QTest::qWaitFor([widget] { return widget->hasFocus(); }))
            << widget->objectName().toStdString();
        const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
        QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(widget, &event);
    }

    // The user picks the item below the selected one of a closed list with the keyboard.
    static void PickNext(TComboBox *combo, int from)
    {
        combo->SetItemIndex(from);
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_Down);
    }

    static void PickPrevious(TComboBox *combo, int from)
    {
        combo->SetItemIndex(from);
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_Up);
    }

    // The user replaces the text of an editable list by typing.
    static void Type(TComboBox *combo, const QString &text)
    {
        combo->setFocus();
        combo->lineEdit()->selectAll();
        QTest::keyClicks(combo->lineEdit(), text);
    }

    TRecordingSeam *seam = nullptr;
    std::unique_ptr<TMerrowMainForm> form;
};

// The same window over a virtual port: what the controls put on the wire.
class ControlsWireTest : public ControlsTest
{
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        ASSERT_TRUE(peer.IsValid());
        form->fComPort = peer.PortName();
        form->OpenSavedPort();
        ASSERT_TRUE(form->ComPort1->Active());
        QCoreApplication::processEvents();
        peer.ReadAvailable();
        peer.ClearReceived();
        seam->Clear();
    }

    // What went out since the last call. A version request closes the span: the port sends in
    // order, so once its line is in, everything written before it is in too.
    QByteArray Sent()
    {
        form->RequestVersion();
        const bool closed = QTest::qWaitFor([&] {
            peer.ReadAvailable();
            const QByteArray &r = peer.Received();
            return r == "11\r" || r.endsWith("\r11\r");
        });
        EXPECT_TRUE(closed) << peer.Received().toStdString();
        QByteArray sent = peer.Received();
        peer.ClearReceived();
        sent.chop(3);
        return sent;
    }

    // The interface reports a parameter or its version over the line.
    void Reply(const QByteArray &line, const std::function<bool()> &arrived)
    {
        peer.Write(line);
        ASSERT_TRUE(QTest::qWaitFor(arrived)) << line.toStdString();
    }

    static QByteArray Line(int nr, int32_t value)
    {
        return "4," + QByteArray::number(nr) + "," + QByteArray::number(value) + "\r";
    }

    TPtyPeer peer{QStringLiteral("controls0")};
};

// The four kinds of slider and how each turns a position into its parameter value.
enum class TSliderKind
{
    Gain,
    DetectorGain,
    DetectionLevel,
    OnDelay,
    OffDelay
};

struct TSliderCase
{
    const char *name;
    const char *param;
    TSliderKind kind;
    int start; // a position to start gestures from
    // The slider, its label and its drag flag, as the window's control table pairs them.
    TTrackBar *TMerrowMainForm::*bar = nullptr;
    QLabel *TMerrowMainForm::*label = nullptr; // null: no label
    bool TMerrowMainForm::*flag = nullptr;     // null: not in the live re-send loop
};

inline int32_t ValueAt(TSliderKind kind, int position)
{
    switch (kind) {
    case TSliderKind::DetectionLevel:
        return DetLevelFromPosition(position);
    case TSliderKind::OnDelay:
    case TSliderKind::OffDelay:
        return DelayFromPosition(position);
    default:
        return position;
    }
}

inline QString LabelFor(TSliderKind kind, int32_t value)
{
    switch (kind) {
    case TSliderKind::Gain:
        return GainLabelText(value);
    case TSliderKind::DetectorGain:
        return DetGainLabelText(value);
    case TSliderKind::OnDelay:
        return PttOnDelayText(value);
    case TSliderKind::OffDelay:
        return PttOffDelayText(value);
    default:
        return QString();
    }
}

using F = TMerrowMainForm;

// The index of the parameter named so, from the fixed table (0 for no such name).
inline int SettingsIndexOf(const char *name)
{
    for (std::size_t i = 0; i < kSettingsDefs.size(); ++i) {
        if (qstrcmp(kSettingsDefs[i].name, name) == 0)
            return int(i) + TSettingsData::First;
    }
    return 0;
}

// The ten sliders, with the slider, label and drag flag of each parameter taken from the
// control table (the table's own test checks it against the window).
inline std::vector<TSliderCase> SliderCases()
{
    std::vector<TSliderCase> cases = {
        {"GainA", "GainA", TSliderKind::Gain, 5},
        {"GainB", "GainB", TSliderKind::Gain, 5},
        {"LevelDetGainA", "LevelDetGainA", TSliderKind::DetectorGain, 100},
        {"LevelDetGainB", "LevelDetGainB", TSliderKind::DetectorGain, 100},
        {"DetLevelA", "DetLevelA", TSliderKind::DetectionLevel, 255},
        {"DetLevelB", "DetLevelB", TSliderKind::DetectionLevel, 255},
        {"PTTonDelayA", "PTTOnDelayA", TSliderKind::OnDelay, 20},
        {"PTTonDelayB", "PTTOnDelayB", TSliderKind::OnDelay, 20},
        {"PTToffDelayA", "PTTOffDelayA", TSliderKind::OffDelay, 20},
        {"PTToffDelayB", "PTTOffDelayB", TSliderKind::OffDelay, 20},
    };
    for (TSliderCase &c : cases) {
        const TParamControls rows = ParamControls(SettingsIndexOf(c.param));
        // A parameter the table gives no slider is reported by the table's own test.
        if (!rows.control || rows.control->Class() != TControlClass::TrackBar)
            continue;
        c.bar = std::get<TTrackBar * TMerrowMainForm::*>(rows.control->member);
        if (rows.label)
            c.label = std::get<QLabel * TMerrowMainForm::*>(rows.label->member);
        c.flag = rows.control->dragFlag;
    }
    return cases;
}
inline const std::vector<TSliderCase> kSliders = SliderCases();
