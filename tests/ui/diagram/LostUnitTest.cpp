// SPDX-License-Identifier: MIT
// A unit that is gone no longer looks live: when its port closes, or the connection timer
// gives up on a silent line, the levels, receive and PTT indicators go back to their idle
// look at once, and the next status report brings them back. Played on a pseudo-terminal.
#include "core/ComStates.h"
#include "link/ComPort.h"
#include "support/PtyPeer.h"
#include "support/RecordingSeam.h"
#include "support/WindowTimers.h"
#include "ui/ClientArea.h"
#include "ui/TandorMain.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTest>

#include <memory>

namespace {

class LostUnit : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(peer.IsValid());
        form = std::make_unique<TMerrowMainForm>(new TRecordingSeam);
        StopWindowTimers(*form);
        form->fComPort = peer.PortName();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        // Both radios sense the audio level: meters, bars and PTT arrows all show.
        form->SetRaAtype(0, 1);
        form->SetRaBtype(0, 2);
        form->RepaintNow();
        QCoreApplication::processEvents();
        idle = Picture();
    }

    void TearDown() override
    {
        form->ComPort1->Close();
        form.reset();
    }

    // The diagram as painted now (the controls and labels over it left out: the port and
    // connection labels and the loading bar change with the connection).
    QImage Picture()
    {
        form->RepaintNow();
        return form->ClientArea->Frame().Image().copy();
    }

    void Reply(const QByteArray &line)
    {
        // A status report is counted by the level history; any other reply follows a tick,
        // and the receive event sets the tick's silent count back to 0.
        const bool status = line.startsWith("2,");
        const uint64_t reports = form->LevelHistory().ReportCount();
        if (!status) {
            ASSERT_GT(form->ComDataTimeoutCnt(), 0) << line.constData();
        }
        peer.Write(line + "\r\n");
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return status ? form->LevelHistory().ReportCount() > reports
                              : form->ComDataTimeoutCnt() == 0;
            },
            3000))
            << line.constData();
    }

    // Opens the port and runs the handshake on to the parameter cycle.
    void Connect()
    {
        form->tmComStateTimer();
        ASSERT_TRUE(form->ComPort1->Active());
        form->tmComStateTimer();
        Reply("11,2,3");
        form->tmComStateTimer();
        form->tmComStateTimer();
        ASSERT_EQ(form->ComState(), csReqPrm1);
    }

    // A report of both radios receiving, keyed and loud.
    void ReportLive()
    {
        Reply("2,3000,2500,1,1,1,1");
        QCoreApplication::processEvents();
        ASSERT_TRUE(form->fPTTActiveA && form->fRXdetectedB);
        ASSERT_NE(Picture(), idle);
    }

    bool LooksIdle()
    {
        return form->fAudioLvlA == 0 && form->fAudioLvlB == 0 && !form->fRXdetectedA &&
               !form->fRXdetectedB && !form->fPTTActiveA && !form->fPTTActiveB && Picture() == idle;
    }

    TPtyPeer peer{QStringLiteral("lost0")};
    std::unique_ptr<TMerrowMainForm> form;
    QImage idle;
};

TEST_F(LostUnit, ClosedPortShowsTheIndicatorsIdleAtOnce)
{
    Connect();
    ReportLive();
    peer.CloseMaster(); // unplugged
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->ComPort1->Active(); }, 3000));
    EXPECT_TRUE(LooksIdle());
}

TEST_F(LostUnit, SilentLineShowsTheIndicatorsIdleUntilTheNextReport)
{
    Connect();
    ReportLive();
    // The unit says nothing more: the connection timer gives up after its silent ticks.
    for (int i = 0; i <= 8 && form->ComState() >= csReqSerial; ++i)
        form->tmComStateTimer();
    ASSERT_LT(form->ComState(), csReqSerial);
    EXPECT_TRUE(LooksIdle());
    // It talks again: the next report shows.
    ReportLive();
}

TEST_F(LostUnit, LiveUnitKeepsItsIndicatorsFromTickToTick)
{
    Connect();
    ReportLive();
    const QImage live = Picture();
    // Two ticks of the poll, answered with the radio types already shown.
    for (int i = 1; i <= 2; ++i) {
        form->tmComStateTimer();
        Reply("3," + QByteArray::number(i) + ",0");
    }
    Reply("2,3000,2500,1,1,1,1");
    QCoreApplication::processEvents();
    EXPECT_EQ(Picture(), live);
}

} // namespace
