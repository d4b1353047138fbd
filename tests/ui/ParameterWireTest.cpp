// SPDX-License-Identifier: MIT
// The parameter controls over an open port: exactly the lines each gesture puts on the wire,
// the live re-send while a thumb is held, and the firmware rules as the interface reports its
// version.
#include "ControlsFixture.h"

#include "link/ComPort.h"
#include "support/PtyPeer.h"

#include <QSignalSpy>

#include <chrono>

namespace {

TEST_F(ControlsWireTest, EachSliderGestureSendsExactlyItsLines)
{
    ShowTypes(0, 0);
    for (const TSliderCase &c : kSliders) {
        SCOPED_TRACE(c.name);
        TTrackBar *bar = form.get()->*c.bar;
        const int nr = Index(c.param);
        const bool live = c.flag != nullptr;
        bar->SetPosition(c.start);
        Value(c.param) = ValueAt(c.kind, c.start);

        // Drag two steps, with one refresh tick while the thumb is held.
        QPoint at = Thumb(bar);
        QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, at);
        const int p1 = DragToNextPosition(bar, at);
        const int p2 = DragToNextPosition(bar, at);
        form->tmRefreshDetectSettingTimer();
        QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, at);
        const QByteArray release = Line(nr, ValueAt(c.kind, p2));
        EXPECT_EQ(Sent(), live ? Line(nr, ValueAt(c.kind, p1)) + release : release);

        // A keyboard step: one line, no flag left behind.
        bar->setFocus();
        QTest::keyClick(bar, bar->orientation() == Qt::Horizontal ? Qt::Key_Right : Qt::Key_Down);
        EXPECT_EQ(Sent(), Line(nr, ValueAt(c.kind, p2 + 1)));
        form->tmRefreshDetectSettingTimer();
        EXPECT_EQ(Sent(), QByteArray());

        // A wheel step and a press and release on the thumb: one line each.
        Wheel(bar, -120);
        const int wheeled = bar->Position();
        EXPECT_NE(wheeled, p2 + 1);
        EXPECT_EQ(Sent(), Line(nr, ValueAt(c.kind, wheeled)));
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, Thumb(bar));
        EXPECT_EQ(Sent(), Line(nr, ValueAt(c.kind, wheeled)));
    }
    EXPECT_EQ(seam->beeps, 0);
}

TEST_F(ControlsWireTest, HeldThumbIsResentEveryTickUntilItsRelease)
{
    ShowTypes(0, 0);
    TTrackBar *bar = form->tbDetLevelA;
    form->SetDetLevelA(256, Index("DetLevelA"));
    ASSERT_EQ(bar->Position(), 255);
    QPoint at = Thumb(bar);
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, at);
    // Dragged down by the first pixel that moves the thumb: position 294, level 207.
    ASSERT_EQ(DragToNextPosition(bar, at), 294);
    // The value stored while changing is the one of the position left: 256.
    const QByteArray line = Line(7, 256);
    EXPECT_EQ(Sent(), QByteArray());

    // The refresh ticks on the window's clock, stepped here: a tick every 100 ms counted from
    // the moment the clock was set, each sending the held value once, never a burst. The
    // ticks are the test's: the timer is stopped before the message loop runs.
    using namespace std::chrono_literals;
    std::chrono::milliseconds now = 1000ms;
    form->SetClock([&] { return now; });
    now = 1030ms;
    form->fRefreshTicking = true;
    form->WakeForNextRefreshTick();
    ASSERT_TRUE(form->tmRefreshDetectSetting->isActive());
    EXPECT_EQ(form->tmRefreshDetectSetting->interval(), 70);
    form->tmRefreshDetectSetting->stop();
    for (int tick = 1; tick <= 6; ++tick) {
        SCOPED_TRACE(tick);
        now = 1000ms + tick * 100ms + 5ms; // each tick comes 5 ms late
        form->tmRefreshDetectSettingTimer();
        ASSERT_TRUE(form->tmRefreshDetectSetting->isActive()) << "the next tick is not armed";
        EXPECT_EQ(form->tmRefreshDetectSetting->interval(), 95);
        form->tmRefreshDetectSetting->stop();
        EXPECT_EQ(Sent(), line);
    }

    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_FALSE(form->fchangingDetLevelA);
    // After the release: the final value once; the next tick finds no thumb held, sends
    // nothing and leaves the timer asleep.
    EXPECT_EQ(Sent(), Line(7, 207));
    now += 100ms;
    form->tmRefreshDetectSettingTimer();
    EXPECT_FALSE(form->tmRefreshDetectSetting->isActive());
    EXPECT_EQ(Sent(), QByteArray());
}

TEST_F(ControlsWireTest, RefreshTickSendsTheHeldSlidersInTheirOrder)
{
    for (int nr = 5; nr <= 12; ++nr)
        form->SettingsData[nr].value = 100 + nr;
    form->fchangingPTToffDelayB = true;
    form->fchangingLevelDetGainA = true;
    form->tmRefreshDetectSettingTimer();
    EXPECT_EQ(Sent(), Line(5, 105) + Line(12, 112));

    for (bool F::*flag :
         {&F::fchangingLevelDetGainB, &F::fchangingDetLevelA, &F::fchangingDetLevelB,
          &F::fchangingPTTonDelayA, &F::fchangingPTTonDelayB, &F::fchangingPTToffDelayA})
        form.get()->*flag = true;
    form->tmRefreshDetectSettingTimer();
    QByteArray expected;
    for (int nr = 5; nr <= 12; ++nr)
        expected += Line(nr, 100 + nr);
    EXPECT_EQ(Sent(), expected);
}

// The refresh timer keeps a 100 ms grid from the window's start, but sleeps while no thumb is
// held: a held thumb arms it for the grid's next tick, each tick for the next while the thumb
// stays down, and the first tick after the release arms nothing.
TEST_F(ControlsWireTest, RefreshWakesOnlyForAHeldThumbAndOnTheGridOfTheStart)
{
    ShowTypes(0, 0);
    std::chrono::milliseconds now{1000};
    form->SetClock([&] { return now; }); // the grid starts at 1000 ms
    form->fRefreshTicking = true;
    QTimer *refresh = form->tmRefreshDetectSetting;
    ASSERT_FALSE(refresh->isActive());

    TTrackBar *bar = form->tbPTTonDelayB;
    now = std::chrono::milliseconds{1237};
    QPoint at = Thumb(bar);
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, at);
    DragToNextPosition(bar, at);
    ASSERT_TRUE(form->fchangingPTTonDelayB);
    ASSERT_TRUE(refresh->isActive());
    EXPECT_EQ(refresh->intervalAsDuration(), std::chrono::milliseconds{63});
    EXPECT_TRUE(refresh->isSingleShot());

    // The ticks themselves, on the test's clock: each one late or early by a few
    // milliseconds arms for the grid's next, not an interval after itself.
    const int nr = Index("PTTOnDelayB");
    refresh->stop();
    Sent(); // a tick of its own on a slow machine
    for (const int tickAt : {1300, 1405, 1499}) {
        now = std::chrono::milliseconds{tickAt};
        form->tmRefreshDetectSettingTimer();
        EXPECT_TRUE(refresh->isActive()) << tickAt;
        EXPECT_EQ(refresh->intervalAsDuration().count(), 100 - (tickAt - 1000) % 100) << tickAt;
        refresh->stop();
        EXPECT_EQ(Sent(), Line(nr, form->SettingsData[nr].value)) << tickAt;
    }

    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, at);
    ASSERT_FALSE(form->fchangingPTTonDelayB);
    EXPECT_EQ(Sent(), Line(nr, form->SettingsData[nr].value));
    now = std::chrono::milliseconds{1600};
    form->tmRefreshDetectSettingTimer();
    EXPECT_FALSE(refresh->isActive());
    EXPECT_EQ(Sent(), QByteArray());

    // With the ticks off (tests and benchmarks drive the window alone) nothing arms it.
    form->fRefreshTicking = false;
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, at);
    DragToNextPosition(bar, at);
    EXPECT_TRUE(form->fchangingPTTonDelayB);
    EXPECT_FALSE(refresh->isActive());
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, at);
}

TEST_F(ControlsWireTest, ListChoicesSendTheirValue)
{
    PickNext(form->cmb_RaAtype, 4);
    EXPECT_EQ(Sent(), Line(1, 5));
    PickNext(form->cmb_ComType_B, 0);
    EXPECT_EQ(Sent(), Line(14, 1));
    Type(form->cmb_ComType_A, QStringLiteral("ab"));
    EXPECT_EQ(Sent(), Line(13, -1) + Line(13, -1));
    PickNext(form->cmb_Baud_B, 4);
    EXPECT_EQ(Sent(), Line(16, 1152));
}

// A received rate that is not in the list shows "Invalid" and is never echoed; choosing
// "Invalid" sends the stored rate again.
TEST_F(ControlsWireTest, InvalidBaudChoiceResendsTheReceivedRate)
{
    Reply("3,15,2304\r", [&] { return Value("Baud_A") == 2304; });
    EXPECT_EQ(form->cmb_Baud_A->currentText(), QStringLiteral("Invalid"));
    EXPECT_EQ(Sent(), QByteArray());
    PickNext(form->cmb_Baud_A, 5);
    EXPECT_EQ(Sent(), Line(15, 2304));
}

TEST_F(ControlsWireTest, RepliesMoveTheControlsWithoutEcho)
{
    ShowTypes(0, 0);
    Reply("3,9,15\r3,7,0\r3,8,2\r3,6,300\r3,3,12\r",
          [&] { return form->lbGainA->text() == QStringLiteral("Gain= 1dB"); });
    EXPECT_EQ(form->tbPTTonDelayA->Position(), 1);
    EXPECT_EQ(form->lbPTTonDelayA->text(), QStringLiteral("PTT On filter\rdelay= 15ms"));
    EXPECT_EQ(form->tbDetLevelA->Position(), 0);
    EXPECT_EQ(form->tbDetLevelB->Position(), 1024);
    EXPECT_EQ(form->lbDetGainB->text(), QStringLiteral("Gain= 300"));
    EXPECT_EQ(Value("LevelDetGainB"), 0);
    EXPECT_EQ(Sent(), QByteArray());
}

TEST_F(ControlsWireTest, FirmwareOnePointFiveStoresTypeTwoAndRefusesAReceivedZero)
{
    Reply("11,1,5\r", [&] { return form->fVersionMinor == 5; });
    PickNext(form->cmb_RaAtype, 3); // type 4
    EXPECT_EQ(Sent(), Line(1, 2));
    Reply("3,1,0\r3,2,1\r", [&] { return form->cmb_RaBtype->ItemIndex() == 1; });
    EXPECT_EQ(Value("RaAtype"), 2);
    EXPECT_EQ(form->cmb_RaAtype->ItemIndex(), 2);
    EXPECT_EQ(Sent(), QByteArray());
}

TEST_F(ControlsWireTest, FirmwareOnePointSixCapsTypeFourToThree)
{
    Reply("11,1,6\r", [&] { return form->fVersionMinor == 6; });
    PickNext(form->cmb_RaBtype, 3);
    EXPECT_EQ(Sent(), Line(2, 3));
    EXPECT_EQ(form->cmb_RaBtype->ItemIndex(), 3);
}

TEST_F(ControlsWireTest, FirmwareOnePointZeroSnapsComTypeAndBaud)
{
    Reply("11,1,0\r", [&] { return form->fVersionMain == 1; });
    PickPrevious(form->cmb_ComType_A, 1); // "TTL 5V"
    EXPECT_EQ(Sent(), Line(13, 1));
    PickNext(form->cmb_Baud_B, 0); // "9600"
    EXPECT_EQ(Sent(), Line(16, 384));
    EXPECT_EQ(form->cmb_Baud_B->currentText(), QStringLiteral("38400"));
}

TEST_F(ControlsWireTest, UnknownMajorAfterOnePointTwoKeepsItsRules)
{
    Reply("11,1,2\r11,3,0\r", [&] { return form->fVersionMain == 3; });
    EXPECT_EQ(form->lbVersion->text(), QStringLiteral("Firmware version: 3.0"));
    EXPECT_EQ(form->cmb_RaAtype->count(), 5);
    EXPECT_EQ(form->cmb_ComType_A->itemText(0), QStringLiteral("TTL 5V"));
    PickNext(form->cmb_RaAtype, 3);
    EXPECT_EQ(Sent(), Line(1, 2));
    PickNext(form->cmb_RaBtype, 3);
    EXPECT_EQ(Sent(), Line(2, 1));
}

TEST_F(ControlsWireTest, FirmwareTwoAfterOnePointSevenOffersTheSixthTypeAgain)
{
    Reply("11,1,7\r", [&] { return form->fVersionMinor == 7; });
    EXPECT_EQ(form->cmb_RaAtype->count(), 5);
    Reply("11,2,0\r", [&] { return form->fVersionMain == 2; });
    ASSERT_EQ(form->cmb_RaAtype->count(), 6);
    PickNext(form->cmb_RaAtype, 4);
    EXPECT_EQ(Sent(), Line(1, 5));
    EXPECT_EQ(form->cmb_ComType_B->itemText(0), QStringLiteral("TTL 3V"));
}

} // namespace
