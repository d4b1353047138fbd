// SPDX-License-Identifier: MIT
// TMerrowMainForm is both the main window and the controller of the whole program: it owns the
// parameter table, the connection state, the serial port, the preference store, the
// settings-file manager, the device notifier, every control, the four timers and the two file
// dialogs. Its methods are spread over files by the part of the program each serves, all in
// this folder; they call down into core, link, storage and ports:
//   FormSettingsTable.cpp   parameter table lookups
//   FormWire.cpp            commands, line framing, reply handlers
//   FormComState.cpp        the conversation's events and their applier, port selection
//   FormStoreRevert.cpp     store and revert in the interface
//   FormPorts.cpp           port list and device notifications
//   FormLoadSave.cpp        settings files, last-settings recall
//   FormStartup.cpp         start-up and shut-down
//   TandorMain.cpp          window, controls, menu, timers, dialogs
//   FormControls.cpp        parameter handlers and setters
//   FormFirmware.cpp        firmware-dependent choices
//   diagram/FormDiagram.cpp the painted block diagram
//   history/FormHistory.cpp the level history: its recording and its window
#pragma once

#include "core/ComStates.h"
#include "core/FrameThrottle.h"
#include "core/KnownParams.h"
#include "core/LevelRecorder.h"
#include "core/SettingsTable.h"
#include "core/TickGrid.h"
#include "link/Conversation.h"
#include "link/FieldSplitter.h"
#include "link/LineFramer.h"
#include "ui/UserSeam.h"

#include <QAccessible>
#include <QByteArray>
#include <QMainWindow>
#include <QMargins>
#include <QPoint>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QScrollArea;
class QPushButton;
class QTimer;
class TAboutBox;
class TClientArea;
class TComboBox;
class TComPort;
class TDeviceNotifier;
class THistoryWindow;
class TKVTRegistryStore;
class TSettingsFileMngr;
class TTrackBar;

class TMerrowMainForm : public QMainWindow
{
    Q_OBJECT
    friend class TClientArea;

public:
    // seam: where messages, questions, dialogs, beeps and the cursor go; the program's own
    // Qt seam when null. The window takes ownership.
    explicit TMerrowMainForm(TUserSeam *seam = nullptr, QWidget *parent = nullptr);
    ~TMerrowMainForm() override;

    // The seam in force: the window's own, or standard error once nobody watches the exit.
    TUserSeam &Seam() { return fUnattendedSeam ? *fUnattendedSeam : *fSeam; }
    // Closes the window for a termination signal or the end of the desktop session: open
    // boxes and dialogs are dismissed, and from now on nothing waits for the user (the exit's
    // messages go to standard error, see TUnattendedSeam).
    void CloseUnattended();
    void SetAboutBox(TAboutBox *box) { fAboutBox = box; }

    // ---- controls (objectName = the member's name) ------------------------------------
    TClientArea *ClientArea = nullptr; // the central widget: the client area of the window
    QLabel *Label1 = nullptr;
    TComboBox *ComComboBox1 = nullptr;
    QLabel *lbSerial = nullptr;
    QLabel *lbVersion = nullptr;
    QLabel *lbComIsOpen = nullptr;
    QLabel *lbIntfConnection = nullptr;
    TComboBox *cmb_RaAtype = nullptr;
    TComboBox *cmb_RaBtype = nullptr;
    TComboBox *cmb_Baud_A = nullptr;
    TComboBox *cmb_Baud_B = nullptr;
    TComboBox *cmb_ComType_A = nullptr;
    TComboBox *cmb_ComType_B = nullptr;
    QLabel *lbPeiA = nullptr;
    QLabel *lbPeiB = nullptr;
    TTrackBar *tbGainB = nullptr;
    TTrackBar *tbGainA = nullptr;
    QLabel *lbGainA = nullptr;
    QLabel *lbGainB = nullptr;
    TTrackBar *tbLevelDetGainA = nullptr;
    TTrackBar *tbLevelDetGainB = nullptr;
    QLabel *lbDetGainA = nullptr;
    QLabel *lbDetGainB = nullptr;
    TTrackBar *tbDetLevelA = nullptr;
    TTrackBar *tbDetLevelB = nullptr;
    QLabel *lbPreAmpA = nullptr;
    QLabel *lbPreAmpB = nullptr;
    QLabel *lbPttTrigA = nullptr;
    QLabel *lbPttTrigB = nullptr;
    QLabel *lbAfLevelA = nullptr;
    QLabel *lbAfLevelB = nullptr;
    TTrackBar *tbPTTonDelayA = nullptr;
    TTrackBar *tbPTTonDelayB = nullptr;
    TTrackBar *tbPTToffDelayA = nullptr;
    TTrackBar *tbPTToffDelayB = nullptr;
    QLabel *lbPTTonDelayA = nullptr;
    QLabel *lbPTTonDelayB = nullptr;
    QLabel *lbPTToffDelayA = nullptr;
    QLabel *lbPTToffDelayB = nullptr;
    QProgressBar *pbLoading = nullptr;
    QPushButton *btRevert = nullptr;
    QPushButton *btSaveChanges = nullptr;
    QPushButton *btClose = nullptr;

    // ---- menu -------------------------------------------------------------------------
    QMenu *mnFile = nullptr;
    QAction *mnLoad = nullptr;
    QAction *mnSave = nullptr;
    QAction *mnDivider1 = nullptr;
    QAction *mnExit = nullptr;
    QMenu *mnHelp = nullptr;
    QAction *mnAbout = nullptr;
    QMenu *mnView = nullptr;
    QAction *mnLevelHistory = nullptr;

    // ---- non-visual components --------------------------------------------------------
    TKVTRegistryStore *KVTRegistryStore = nullptr;
    TComPort *ComPort1 = nullptr;
    QTimer *tmComState = nullptr;
    QTimer *tmRefreshDetectSetting = nullptr;
    QTimer *tmSaveIndication = nullptr;
    QTimer *tmStartCheck = nullptr;
    TFileDialogConfig SaveDialog1;
    TFileDialogConfig OpenDialog1;

    // ---- controller state -------------------------------------------------------------
    std::unique_ptr<TDeviceNotifier> DeviceNotifier;
    std::unique_ptr<TSettingsFileMngr> SettingsFileManager;
    QString fUserDataFolder;
    // Where the documents folder should have been when it could not be made; empty otherwise.
    QString fDocumentsFolderWanted;
    // Loads under way, and a close that came during one and waits for its end.
    int fLoadsRunning = 0;
    bool fCloseAfterLoad = false;
    TSettingsData SettingsData;
    // Which values of SettingsData are known (read from the unit since it connected, loaded,
    // or set by the user): only a complete set is saved.
    TKnownParams fKnownParams;
    QString fLastFolder;
    int32_t fVersionMain = 0;
    int32_t fVersionMinor = 0;
    QString fComPort;
    int32_t fAudioLvlA = 0;
    int32_t fAudioLvlB = 0;
    bool fRXdetectedA = false;
    bool fRXdetectedB = false;
    bool fPTTActiveA = false;
    bool fPTTActiveB = false;
    bool fchangingDetLevelA = false;
    bool fchangingDetLevelB = false;
    bool fchangingLevelDetGainA = false;
    bool fchangingLevelDetGainB = false;
    bool fchangingPTTonDelayA = false;
    bool fchangingPTTonDelayB = false;
    bool fchangingPTToffDelayA = false;
    bool fchangingPTToffDelayB = false;
    // The conversation's state, which only its events change (see ApplyConversation).
    tComStates ComState() const { return fComState; }
    int32_t ComDataTimeoutCnt() const { return fComDataTimeoutCnt; }
    // The bytes of the line not yet ended.
    const QByteArray &ComPort1InputBuffer() const { return fComPort1InputBuffer; }

    // ---- parameter table (FormSettingsTable.cpp) ---------------------------------
    void InitSettingsTable();
    int FindSettingIndex(const QString &name);
    int32_t GetSettingValue(const QString &name);

    // ---- wire protocol (FormWire.cpp) --------------------------------------------
    void ComPort1RxChar(int Count);
    // One receive event whose bytes come from memory instead of ComPort1 (benchmarks, tests).
    void ReceiveBytes(QByteArrayView bytes);
    void HandleReply(const QByteArray &line);
    void StatusReceived(const QString &f1, const QString &f2, const QString &f3, const QString &f4,
                        const QString &f5, const QString &f6);
    void ParamReceived(const QString &f1, const QString &f2);
    void PeiStatusReceived(const QString &f1, const QString &f2);
    void ShowSerialNumber(const QString &f1);
    void VersionReceived(const QString &f1, const QString &f2);
    void RequestVersion();
    void RequestSerial();
    void StartStatusReports();
    void StopStatusReports();
    void RequestParam(int n);
    void SendParam(int n);
    void SendAllParams();
    void RevertInterface();
    void StoreInInterface();

    // ---- connection state machine and port selection (FormComState.cpp) ----------
    void tmComStateTimer();
    void ComPort1Open();
    void ComPort1Close();
    void ComPort1Error(int Errors);
    void ComPort1PErr();
    void OpenSavedPort();
    void SelectPort(const QString &name);
    void ComComboBox1DropDown();
    void ComComboBox1Change();
    // The output queue refused a command (ComPort1's OnOutputFull): tells the user once.
    void ComPort1OutputFull(const QString &message);

    // ---- store and revert (FormStoreRevert.cpp) ----------------------------------
    void btSaveChangesClick();
    void btRevertClick();
    void tmSaveIndicationTimer();

    // ---- port discovery (FormPorts.cpp) -----------------------------------------
    QStringList EnumerateComPorts();
    void RefreshPortList();
    void DeviceNotifierDeviceArrival(TDeviceNotifier *Sender, const QString &DeviceName);
    void DeviceNotifierDeviceRemoval(TDeviceNotifier *Sender, const QString &DeviceName);

    // ---- settings files (FormLoadSave.cpp) ------------------------------------
    void mnLoadClick();
    void mnSaveClick();
    void SaveSettingsFile(const QString &path);
    void LoadSettingsFile(const QString &path);
    void tmStartCheckTimer();
    QString LastSettingsPath() const;

    // ---- start-up and shut-down (FormStartup.cpp) ---------------------------------
    void FormCreate();
    void FormClose();
    void mnExitClick();
    void btCloseClick();

    // ---- parameter controls (FormControls.cpp) -------------------------------------
    void cmb_RaAtypeChange();
    void cmb_RaBtypeChange();
    void cmb_ComType_AChange();
    void cmb_ComType_BChange();
    void cmb_Baud_AChange();
    void cmb_Baud_BChange();
    void tbGainAChanging(int NewPos, bool &AllowChange);
    void tbGainAChange();
    void tbGainBChanging(int NewPos, bool &AllowChange);
    void tbGainBChange();
    void tbLevelDetGainAChanging(int NewPos, bool &AllowChange);
    void tbLevelDetGainAChange();
    void tbLevelDetGainBChanging(int NewPos, bool &AllowChange);
    void tbLevelDetGainBChange();
    void tbDetLevelAChanging(int NewPos, bool &AllowChange);
    void tbDetLevelAChange();
    void tbDetLevelBChanging(int NewPos, bool &AllowChange);
    void tbDetLevelBChange();
    void tbPTTonDelayAChanging(int NewPos, bool &AllowChange);
    void tbPTTonDelayAChange();
    void tbPTTonDelayBChanging(int NewPos, bool &AllowChange);
    void tbPTTonDelayBChange();
    void tbPTToffDelayAChanging(int NewPos, bool &AllowChange);
    void tbPTToffDelayAChange();
    void tbPTToffDelayBChanging(int NewPos, bool &AllowChange);
    void tbPTToffDelayBChange();
    void tmRefreshDetectSettingTimer();
    // The refresh timer ticks every 100 ms from start-up to shut-down, but only the ticks
    // that have a held thumb to re-send wake the program: tmRefreshDetectSetting is armed for
    // the next tick of that grid while a thumb is held, and sleeps otherwise (an idle window
    // is not woken ten times a second for nothing). False stops the ticks altogether (tests,
    // benchmarks).
    bool fRefreshTicking = true;
    // Arms tmRefreshDetectSetting for the next tick if a thumb is held and it is not armed.
    void WakeForNextRefreshTick();
    void SetRaAtype(int32_t val, int32_t Nr);
    void SetRaBtype(int32_t val, int32_t Nr);
    void SetGainA(int32_t val, int32_t Nr);
    void SetGainB(int32_t val, int32_t Nr);
    void SetLevelDetGainA(int32_t val, int32_t Nr);
    void SetLevelDetGainB(int32_t val, int32_t Nr);
    void SetDetLevelA(int32_t val, int32_t Nr);
    void SetDetLevelB(int32_t val, int32_t Nr);
    void SetPTTOnDelayA(int32_t val, int32_t Nr);
    void SetPTTOnDelayB(int32_t val, int32_t Nr);
    void SetPTTOffDelayA(int32_t val, int32_t Nr);
    void SetPTTOffDelayB(int32_t val, int32_t Nr);
    void SetComType_A(int32_t val, int32_t Nr);
    void SetComType_B(int32_t val, int32_t Nr);
    void SetBaud_A(int32_t val, int32_t Nr);
    void SetBaud_B(int32_t val, int32_t Nr);
    // What the named handlers and setters above forward to, driven by the table of the
    // sixteen parameters (FormControls.cpp): the parameter's index picks its row.
    void ListChange(int index);
    void SliderChanging(int index, int NewPos);
    void SliderChange(int index);
    void SetParameter(int index, int32_t val, int32_t Nr);

    // ---- firmware-dependent choices (FormFirmware.cpp) -----------------------------
    void ApplyFirmwareVersion(int32_t major, int32_t minor);
    void ShowFirmwareVersion(int32_t major, int32_t minor);

    // ---- diagram (diagram/FormDiagram.cpp) -----------------------------------------
    void FormPaint();
    void FormResize();
    void PaintDiagram();
    // Paints before returning what the live indicators (meters, receive and PTT indicators)
    // changed since the last paint, and nothing else; all of it if the layout changed.
    void RepaintLiveIndicators();
    // The unit is gone (its port closed, or the connection timer gave up on a silent line): the
    // levels, receive and PTT indicators go back to their idle look at once, until the next status
    // report.
    void ShowLiveIndicatorsIdle();
    // The live state of both radios as text, for assistive technology.
    QString LiveStateText() const;
    // Tells assistive technology that the live state changed, when it did and only while one
    // listens: with none, this is one test of a flag.
    void AnnounceLiveState()
    {
        if (QAccessible::isActive())
            AnnounceLiveStateChange();
    }
    // Whether the picture and the controls over it already show the window's state, so that
    // a repaint of the live indicators would change nothing.
    bool LiveIndicatorsShown();
    // s: the screen's logical dots per inch / 96.
    double ScreenScale() const;
    // Fixes s whatever the screen (tests and the paint benchmark lay out and paint at 144 dpi
    // on any screen); 0 follows the screen again. Repaints.
    void SetScreenScale(double s);

    // ---- level history (history/FormHistory.cpp) ------------------------------------
    // Shows the level history window (made at the first call), not modal.
    void mnLevelHistoryClick();
    // What every handled status report and connection change is recorded into.
    TLevelRecorder &LevelHistory() { return *fLevelHistory; }
    // The level history window once it was opened, else null.
    THistoryWindow *HistoryWindow() const { return fHistoryWindow; }

    // ---- window (TandorMain.cpp) ---------------------------------------------------
    void mnAboutClick();
    // The time the receive path's paint throttle reads: a steady clock, or one a test drives.
    using TClock = std::function<std::chrono::milliseconds()>;
    void SetClock(TClock clock);
    // Paints the window before returning (the diagram follows the state at once).
    void RepaintNow();
    // Marks the window for painting by the message loop.
    void RequestRepaint();
    // Sets the size of the client area (the diagram does so on every paint); the window
    // follows it and stays fixed-size, so the user still cannot drag-resize it.
    void SetClientSize(int w, int h);

    // ---- where the window stands (FormWindowPlace.cpp) ------------------------------
    // Puts the window's frame at the stored top-left corner, or onto the screen it is most on
    // (or nearest to) when it would not lie whole on a screen there; where the screen's area
    // is smaller than the window, the window is cut to it and its client area scrolls. Under
    // Wayland a window cannot place itself: nothing is moved, and the stored corner is kept.
    void RestoreWindowPlace(const QPoint &storedFrameTopLeft);
    // The corner to store at exit: the frame's top-left corner, or under Wayland the stored one.
    QPoint FrameTopLeftToStore() const;
    // The scroll area that holds the client area while the screen is too small for it; null
    // while the client area is the window's central widget (always at the designed size).
    QScrollArea *ClientScroll() const { return fClientScroll; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void CreateControls();
    // Names every control for assistive technology, and gives the sliders their units.
    void DescribeControls();
    void AnnounceLiveStateChange();
    QString fAnnouncedLiveState;
    void CreateMenu();
    void CreateComponents();
    void BindEvents();

    // The window's place (FormWindowPlace.cpp): the corner the frame was put at, whether the
    // window system has still to be checked for having put it there, and the client area's
    // scroll area on a small screen.
    QPoint fStoredFrameTopLeft;
    QPoint fWantedFrameTopLeft;
    bool fCheckPlace = false;
    QTimer *fCheckPlaceUntil = nullptr;
    int fCheckPlaceTicks = 0;
    QRect fCheckPlaceLast; // the client area's place at the last look, once framed
    static constexpr std::chrono::milliseconds kCheckPlaceStep{50};
    static constexpr std::chrono::milliseconds kCheckPlaceTime{10000};
    QScrollArea *fClientScroll = nullptr;
    QSize fClientRoom; // the room the screen leaves the client area
    QMargins FrameMarginsNow() const;
    int MenuBarHeight() const;
    // Places the frame (what is around the client area's part of the window: around) at
    // corner, or onto a screen, and fits the client area's part to it.
    void PlaceFrameAt(const QPoint &corner, const QSize &around);
    // Once the window system has framed the shown window: places it again with its real frame.
    void CheckPlace();
    // Cuts the client area's part of the window to room, or gives it its whole size.
    void FitClientArea(const QSize &room);
    // The client size the diagram's layout gives the window (before the first paint sets it).
    QSize DiagramClientSize();

    // s as fixed by SetScreenScale, 0 while it follows the screen (diagram/FormDiagram.cpp).
    double fScreenScale = 0.0;

    std::unique_ptr<TUserSeam> fSeam;
    std::unique_ptr<TUserSeam> fUnattendedSeam;
    TClock fClock;
    TAboutBox *fAboutBox = nullptr;

    // Line framing state of the receive path (FormWire.cpp).
    TLineFramer fFramer;
    // Set by a reply that wants the window repainted at once; the receive event paints once
    // after its last reply.
    bool fRepaintPending = false;
    bool fInRxEvent = false;
    // Reused from reply to reply, so the receive path allocates nothing per line.
    TWireFields fReplyFields;
    // An error while handling received bytes is shown after the receive event has returned;
    // while one is waiting to be shown or on screen, further ones belong to the same burst.
    bool fRxErrorReportBusy = false;
    // Receive events paint at most once per frame interval; the paint of one that comes
    // sooner waits for the interval's end in the timer.
    static constexpr std::chrono::milliseconds kRxFrameInterval{40};
    TFrameThrottle fRxPaintThrottle{kRxFrameInterval};
    // The refresh timer's ticks, counted from the window's creation on fClock.
    static constexpr std::chrono::milliseconds kRefreshDetectSettingInterval{100};
    TTickGrid fRefreshTicks{std::chrono::milliseconds::zero(), kRefreshDetectSettingInterval};
    QTimer *fRxPaintTimer = nullptr;
    template <class ReadByte> bool RunReceiveEvent(int count, ReadByte &&readByte);
    void RepaintForReplies();
    void RxPaintTimerTimer();
    void RepaintAfterReply();
    void ReportRxError(const QString &className, const QString &message);

    // The conversation with the interface (FormComState.cpp): its state, the ticks since the
    // last received byte, the received bytes of the line not yet ended, and the position in
    // the first full parameter cycle after a connection or a revert, as the loading bar shows
    // it (see link/ConnectionStep.h). Every event of the conversation goes through the pure
    // step (link/Conversation.h) and ApplyConversation, the one place that changes them.
    tComStates fComState{csNotOpened};
    int32_t fComDataTimeoutCnt = 0;
    QByteArray fComPort1InputBuffer;
    int fLoadingParam = -1;
    TConversation ConversationNow() const;
    void StepConversation(const TConversationEvent &event);
    void ApplyConversation(const TConversationActions &actions);
    void ShowLoadingBar(const TLoadingBarView &view);

    // The level history (history/FormHistory.cpp): the ring every handled status report is
    // recorded into, the connection state it last recorded, and the window that shows it.
    void CreateViewMenu();
    void RecordLevels();
    void RecordConnection();
    std::unique_ptr<TLevelRecorder> fLevelHistory = std::make_unique<TLevelRecorder>();
    int fRecordedConnection = -1;
    THistoryWindow *fHistoryWindow = nullptr;
};
