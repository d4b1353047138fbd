// SPDX-License-Identifier: MIT
// Start-up and shut-down of the main window.
#include "ui/TandorMain.h"

#include "link/Conversation.h"
#include "ports/DeviceNotifier.h"
#include "storage/GetSysDirs.h"
#include "storage/KVTRegStore.h"
#include "storage/Preferences.h"
#include "storage/SettingsFileMngr.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

void TMerrowMainForm::FormCreate()
{
    fchangingDetLevelA = false;
    fchangingDetLevelB = false;

    DeviceNotifier = std::make_unique<TDeviceNotifier>();
    DeviceNotifier->OnDeviceArrival = [this](TDeviceNotifier *sender, const QString &name) {
        DeviceNotifierDeviceArrival(sender, name);
    };
    DeviceNotifier->OnDeviceRemoval = [this](TDeviceNotifier *sender, const QString &name) {
        DeviceNotifierDeviceRemoval(sender, name);
    };

    fUserDataFolder = GetSpecialFolderPath(CSIDL_PERSONAL_CREATE);
    if (fUserDataFolder.isEmpty())
        fDocumentsFolderWanted = DocumentsFolderLocation();

    SettingsFileManager = std::make_unique<TSettingsFileMngr>();
    SettingsFileManager->ShowMessage = [this](const QString &text) {
        Seam().ShowMessage(this, TMessageKind::Plain, text);
    };

    const TPreferences preferences = TPreferences::Read(*KVTRegistryStore);
    fComPort = preferences.comPort;
    fLastFolder = preferences.lastFolder;
    RestoreWindowPlace(QPoint(preferences.left, preferences.top));

    if (fLastFolder.isEmpty())
        fLastFolder = fUserDataFolder;

    RefreshPortList();
    if (!fComPort.isEmpty())
        SelectPort(fComPort);

    InitSettingsTable();
    ApplyFirmwareVersion(2, 0);
    SettingsFileManager->UpdateSettings(SettingsData, fVersionMain, fVersionMinor);
}

void TMerrowMainForm::FormClose()
{
    // The timers stop and the interface stops its reports before the port goes (see the
    // step's ExitBegins); the user's input waits. The pauses give the command time to leave
    // and let the replies that arrive meanwhile be handled as usual.
    StepConversation(ConversationEvent::ExitBegins{});
    constexpr int kPauses = 8;
    constexpr unsigned long kPauseMs = 20;
    for (int i = 1; i < kPauses; ++i) {
        QThread::msleep(kPauseMs);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    QThread::msleep(kPauseMs);

    // A store that cannot be written forgets this run's preferences; the exit goes on.
    try {
        TPreferences preferences;
        preferences.comPort = fComPort;
        const QPoint corner = FrameTopLeftToStore();
        preferences.top = corner.y();
        preferences.left = corner.x();
        preferences.lastFolder = fLastFolder;
        preferences.Write(*KVTRegistryStore);
    } catch (...) {
    }

    // Only a set the window knows whole is kept for the next start; otherwise the file keeps
    // the set saved before (the zeros of values not read yet would be offered and sent).
    if (fKnownParams.Complete())
        SaveSettingsFile(LastSettingsPath());
}

void TMerrowMainForm::CloseUnattended()
{
    if (!fUnattendedSeam)
        fUnattendedSeam = std::make_unique<TUnattendedSeam>(*fSeam);
    // A box that stands (a load's message, the start-up question, a file dialog) ends as its
    // Cancel would; the close follows once its loop has returned.
    TUnattendedSeam::DismissModalBoxes();
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void TMerrowMainForm::mnExitClick()
{
    close();
}

void TMerrowMainForm::btCloseClick()
{
    close();
}
