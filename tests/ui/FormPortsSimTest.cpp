// SPDX-License-Identifier: MIT
// Unplugging and plugging the interface end to end: tandor-sim plays the interface on a
// virtual port, stopping it pulls the device (its port disappears), starting it again plugs
// it back in.
#include "ui/TandorMain.h"

#include "core/PortPaths.h"
#include "link/ComPort.h"
#include "support/PtyPeer.h"
#include "support/RecordingSeam.h"
#include "ui/ComboBox.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// Runs the external simulator named by TANDOR_SIM on a virtual port and drives the main form
// against it. Each test starts the simulator, points the form's saved port at it, starts the
// connection timer, then polls conditions for up to kTimeoutMs. TSimulator owns the process: Start
// waits for both the launch and the port's symlink in the virtual ports folder, and Stop ends it.
// The fixture wraps the port's close handler to count closes while still calling the form's own
// handler.
constexpr int kTimeoutMs = 10000;

class TSimulator
{
public:
    explicit TSimulator(QString portName) : fPortName(std::move(portName)) {}
    ~TSimulator() { Stop(); }

    bool Start()
    {
        fProcess.start(qEnvironmentVariable("TANDOR_SIM"), {QStringLiteral("--port"), fPortName});
        const QString link = VirtualPortsFolder() + QLatin1Char('/') + fPortName;
        // Ready only once the link exists as a symlink, since a started process alone does not
        // mean the port has appeared yet.
        return fProcess.waitForStarted(kTimeoutMs) &&
               QTest::qWaitFor([&] { return QFileInfo(link).isSymLink(); }, kTimeoutMs);
    }
    // SIGTERM: the simulator removes its port and closes its end of the line.
    void Stop()
    {
        // The destructor calls Stop again after a test's own Stop, and this check makes that
        // second call do nothing.
        if (fProcess.state() == QProcess::NotRunning)
            return;
        fProcess.terminate();
        // Falls back to kill if the simulator has not exited within kTimeoutMs of the terminate
        // request.
        if (!fProcess.waitForFinished(kTimeoutMs))
            fProcess.kill();
    }

private:
    QString fPortName;
    QProcess fProcess;
};

class FormPortsSimTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("TANDOR_SIM"))
            GTEST_SKIP() << "TANDOR_SIM (the path of tandor-sim) is not set";
        fSeam = new TRecordingSeam;
        fForm = std::make_unique<TMerrowMainForm>(fSeam);
        // Copied before replacing, so the lambda still calls the form's own handler and closing
        // behaves as before.
        auto formClose = fForm->ComPort1->OnClose;
        fForm->ComPort1->OnClose = [this, formClose] {
            ++fCloses;
            if (formClose)
                formClose();
        };
    }

    bool Listed(const QString &name) const
    {
        // Entries carry the name plus two spaces and a label, so matching the bare name would
        // never succeed.
        return fForm->ComComboBox1->findText(name + QStringLiteral("  Virtual serial port")) >= 0;
    }

    // Connected: the version reply came and the parameter cycle runs.
    bool WaitConnected()
    {
        // Compares by enum order: any state from csReqPrm1 on counts as connected.
        return QTest::qWaitFor([&] { return fForm->ComState() >= csReqPrm1; }, kTimeoutMs);
    }

    TRecordingSeam *fSeam = nullptr;
    std::unique_ptr<TMerrowMainForm> fForm;
    int fCloses = 0;
};

TEST_F(FormPortsSimTest, InterfacePulledAndPluggedBackReconnects)
{
    TSimulator sim(QStringLiteral("simplug"));
    ASSERT_TRUE(sim.Start());
    fForm->fComPort = QStringLiteral("simplug");
    fForm->tmComState->start();
    ASSERT_TRUE(WaitConnected());

    sim.Stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fForm->ComPort1->Active(); }, kTimeoutMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Listed(QStringLiteral("simplug")); }, kTimeoutMs));
    EXPECT_LT(fForm->ComState(), csVersionReceived);

    ASSERT_TRUE(sim.Start());
    EXPECT_TRUE(WaitConnected());
    EXPECT_EQ(fForm->fVersionMain, 2);
    EXPECT_TRUE(fSeam->messages.empty()) << qPrintable(fSeam->MessageTexts().join(u'|'));
}

TEST_F(FormPortsSimTest, UnrelatedDevicePulledRestartsTheHandshake)
{
    TSimulator sim(QStringLiteral("simother"));
    ASSERT_TRUE(sim.Start());
    TPtyPeer adapter(QStringLiteral("adapter0"));
    fForm->fComPort = QStringLiteral("simother");
    fForm->tmComState->start();
    ASSERT_TRUE(WaitConnected());
    // Reset so that only closes caused by the unplug below are counted.
    fCloses = 0;

    adapter.Unpublish();
    ASSERT_TRUE(QTest::qWaitFor([&] { return fCloses == 1; }, kTimeoutMs));
    EXPECT_TRUE(Listed(QStringLiteral("simother"))); // free while the port was closed
    EXPECT_TRUE(WaitConnected());
    // Still one, so the reconnect did not close the port a second time.
    EXPECT_EQ(fCloses, 1);
    EXPECT_TRUE(fSeam->messages.empty()) << qPrintable(fSeam->MessageTexts().join(u'|'));
}

} // namespace
