// SPDX-License-Identifier: MIT
// The connection timer's tick, the serial port's events and the choice of port. Every event
// of the conversation goes through the pure step (link/Conversation.h); ApplyConversation is
// the one place that applies what it decides.
#include "ui/TandorMain.h"

#include "core/PortPaths.h"
#include "link/ComPort.h"
#include "link/ConnectionStep.h"
#include "link/Conversation.h"
#include "ports/PortEntry.h"
#include "storage/Preferences.h"
#include "ui/ComboBox.h"

#include <QLabel>
#include <QProgressBar>
#include <QTimer>

#include <exception>
#include <optional>

void TMerrowMainForm::tmComStateTimer()
{
    StepConversation(ConversationEvent::Tick{});
}

TConversation TMerrowMainForm::ConversationNow() const
{
    return {fComState, ComPort1->Active(), fComDataTimeoutCnt, fLoadingParam};
}

void TMerrowMainForm::StepConversation(const TConversationEvent &event)
{
    ApplyConversation(ConversationStep(ConversationNow(), event));
}

void TMerrowMainForm::ApplyConversation(const TConversationActions &a)
{
    // The state first: a port event that an action below raises (opening or closing the
    // port) steps from it.
    fComState = a.next.state;
    fComDataTimeoutCnt = a.next.silentTicks;
    fLoadingParam = a.next.loadingParam;
    if (a.idleIndicators)
        ShowLiveIndicatorsIdle();
    if (a.resumeReading)
        ComPort1->ResumeReading();
    if (a.portLabel)
        lbComIsOpen->setText(*a.portLabel);
    if (a.clearVersion)
        lbVersion->clear();
    if (a.connectionLabel)
        lbIntfConnection->setText(*a.connectionLabel);
    if (a.serialLabel) {
        // The text comes off the wire: never let it be taken for markup.
        lbSerial->setTextFormat(Qt::PlainText);
        lbSerial->setText(*a.serialLabel);
    }
    if (a.peiALabel)
        lbPeiA->setText(*a.peiALabel);
    if (a.peiBLabel)
        lbPeiB->setText(*a.peiBLabel);
    if (a.firmware) {
        fVersionMain = a.firmware->major;
        fVersionMinor = a.firmware->minor;
        ApplyFirmwareVersion(fVersionMain, fVersionMinor);
    }
    if (a.forgetKnownParams)
        fKnownParams.Forget();
    if (a.status) {
        fAudioLvlA = a.status->levelA;
        fAudioLvlB = a.status->levelB;
        fRXdetectedA = a.status->rxA;
        fRXdetectedB = a.status->rxB;
        fPTTActiveA = a.status->pttA;
        fPTTActiveB = a.status->pttB;
        RecordLevels(); // the level history takes what the diagram shows
    }
    if (a.param && SettingsData[a.param->index].Setter)
        SettingsData[a.param->index].Setter(a.param->value, a.param->index);
    if (a.closePort)
        ComPort1->Close(); // raises PortClosed when it was open
    if (a.comStateTimer == TTimerAction::Stop)
        tmComState->stop();
    else if (a.comStateTimer == TTimerAction::Start)
        tmComState->start();
    if (a.stopWindowTimers) {
        fRefreshTicking = false;
        tmRefreshDetectSetting->stop();
        tmStartCheck->stop();
    }
    if (a.cursor != TConnectionCursor::Unchanged)
        Seam().SetCursor(a.cursor == TConnectionCursor::Wait ? TCursorKind::Wait
                                                             : TCursorKind::Arrow);
    switch (a.command) {
    case TConnectionCommand::None:
        break;
    case TConnectionCommand::OpenPort:
        // A successful open raises the port-opened event at once (state csNotConnected).
        OpenSavedPort();
        break;
    case TConnectionCommand::RequestVersion:
        RequestVersion();
        break;
    case TConnectionCommand::RequestSerial:
        RequestSerial();
        break;
    case TConnectionCommand::StartStatusReports:
        StartStatusReports();
        break;
    case TConnectionCommand::RequestParam:
        RequestParam(a.commandParam);
        break;
    case TConnectionCommand::StopStatusReports:
        StopStatusReports();
        break;
    case TConnectionCommand::SendAllParams:
        SendAllParams();
        break;
    }
    if (a.loadingBar)
        ShowLoadingBar(*a.loadingBar);
    if (a.repaint)
        RepaintAfterReply();
    if (a.announceLiveState)
        AnnounceLiveState();
    if (a.recordConnection)
        RecordConnection();
}

void TMerrowMainForm::ShowLoadingBar(const TLoadingBarView &view)
{
    fLoadingParam = view.loadingParam;
    pbLoading->setValue(pbLoading->minimum() + view.offset);
    pbLoading->setVisible(view.visible);
}

void TMerrowMainForm::ComPort1Open()
{
    StepConversation(ConversationEvent::PortOpened{});
}

void TMerrowMainForm::ComPort1Close()
{
    StepConversation(ConversationEvent::PortClosed{});
}

void TMerrowMainForm::ComPort1Error(int)
{
    StepConversation(ConversationEvent::LineError{});
}

void TMerrowMainForm::ComPort1PErr()
{
    StepConversation(ConversationEvent::LineError{});
}

void TMerrowMainForm::ComPort1OutputFull(const QString &message)
{
    Seam().ShowMessage(this, TMessageKind::Error, message);
}

void TMerrowMainForm::OpenSavedPort()
{
    // A port that cannot be opened (none saved, a name that is no port, a missing or busy
    // device) is not reported here: the next tick simply tries again.
    try {
        const std::optional<QString> port = PortToOpen(fComPort);
        if (!port)
            return;
        ComPort1->SetPortName(*port);
        ComPort1->Open();
    } catch (const std::exception &) {
    } catch (...) {
    }
}

void TMerrowMainForm::SelectPort(const QString &name)
{
    // Shows the saved port in the list without picking it: nothing is opened here.
    QStringList entries;
    for (int i = 0; i < ComComboBox1->count(); ++i)
        entries << ComComboBox1->itemText(i);
    const int found = FindPortEntry(entries, name);
    if (found >= 0)
        ComComboBox1->SetItemIndex(found);
}

void TMerrowMainForm::ComComboBox1DropDown()
{
    // Closes the port and stops the timer until a port is picked.
    StepConversation(ConversationEvent::ListOpened{});
    RefreshPortList();
}

void TMerrowMainForm::ComComboBox1Change()
{
    if (ComPort1->Active())
        ComPort1->Close();
    fComPort = PortNameOfEntry(ComComboBox1->currentText());

    // The choice is kept even when the port cannot be opened now; a failed save loses only
    // the preference.
    TPreferences::WriteComPort(*KVTRegistryStore, fComPort);

    OpenSavedPort();
    if (!ComPort1->Active())
        Seam().ShowMessage(this, TMessageKind::Warning,
                           QStringLiteral("Could not open selected COM-port"));
    tmComState->start();
}
