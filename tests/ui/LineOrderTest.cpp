// SPDX-License-Identifier: MIT
// What reaches the device when a port the program wrote to is closed: the written bytes must
// have left (tcdrain) before the line settings saved at open are put back (tcsetattr, which
// QSerialPort's close does at once) and the descriptor is closed; otherwise a USB adapter or a
// UART sends the last command at the old speed. A pseudo-terminal has no speed and drains at
// once, so the order of the calls is what is checked (support/LineRecorder.h).
#include "link/ComPort.h"
#include "ports/DeviceNotifier.h"
#include "support/LineRecorder.h"
#include "support/PtyPeer.h"
#include "support/RecordingSeam.h"
#include "support/WindowTimers.h"
#include "ui/TandorMain.h"

#include <gtest/gtest.h>

#include <QTest>

#include <functional>
#include <memory>

namespace {

// The calls from the last write of `lastWrite` on: the write, the drain, the line settings put
// back at once, the close, and nothing between them.
void ExpectDrainedBeforeClose(const QStringList &events, const QString &lastWrite)
{
    const qsizetype at = events.lastIndexOf(QStringLiteral("write ") + lastWrite);
    ASSERT_GE(at, 0) << events.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(events.mid(at, 4),
              (QStringList{QStringLiteral("write ") + lastWrite, QStringLiteral("tcdrain"),
                           QStringLiteral("tcsetattr TCSANOW"), QStringLiteral("close")}))
        << events.join(QStringLiteral(" | ")).toStdString();
}

class LineOrderTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(peer.IsValid()); }
    void TearDown() override { LineRecording::Stop(); }

    TPtyPeer peer{QStringLiteral("order0")};
};

TEST_F(LineOrderTest, ThePortLetsWrittenBytesLeaveBeforeItsSettingsGoBackAndItCloses)
{
    TComPort port;
    port.SetPortName(peer.PortName());
    port.Open();
    ASSERT_TRUE(LineRecording::Start(peer.SlavePath()));
    ASSERT_TRUE(port.WriteText("6,2,1\r"));
    port.Close();
    ExpectDrainedBeforeClose(LineRecording::Events(), QStringLiteral("6,2,1\\r"));
    EXPECT_EQ(peer.ReadAvailable(), QByteArray("6,2,1\r"));
}

// Every way the window closes a port it wrote to: a slider's write is on the line when the
// user opens the port list, picks another port, or a device is removed; and the exit, whose
// last line switches the reports off before the window is destroyed.
TEST_F(LineOrderTest, EveryCloseOfTheWindowsPortWaitsForTheWrittenBytes)
{
    const struct
    {
        const char *why;
        std::function<void(std::unique_ptr<TMerrowMainForm> &)> close;
        const char *lastWrite;
    } cases[] = {
        {"the port list opened",
         [](std::unique_ptr<TMerrowMainForm> &form) { form->ComComboBox1DropDown(); },
         "4,7,250\\r"},
        {"another port picked",
         [](std::unique_ptr<TMerrowMainForm> &form) { form->ComComboBox1Change(); }, "4,7,250\\r"},
        {"a device removed",
         [](std::unique_ptr<TMerrowMainForm> &form) {
             form->DeviceNotifierDeviceRemoval(form->DeviceNotifier.get(), QString());
         },
         "4,7,250\\r"},
        {"the exit",
         [](std::unique_ptr<TMerrowMainForm> &form) {
             form->close();
             form.reset();
         },
         "2,0\\r"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        auto *seam = new TRecordingSeam;
        auto form = std::make_unique<TMerrowMainForm>(seam);
        StopWindowTimers(*form);
        form->fComPort = peer.PortName();
        form->OpenSavedPort();
        ASSERT_TRUE(form->ComPort1->Active());
        ASSERT_TRUE(LineRecording::Start(peer.SlavePath()));
        // The slider of DetLevelA (parameter 7) was moved.
        form->SettingsData[7].value = 250;
        form->SendParam(7);
        c.close(form);
        LineRecording::Stop();
        ExpectDrainedBeforeClose(LineRecording::Events(), QString::fromLatin1(c.lastWrite));
        if (form)
            form->ComPort1->Close();
        peer.ReadAvailable();
        peer.ClearReceived();
    }
}

} // namespace
