// SPDX-License-Identifier: MIT
#include "ui/TandorMain.h"

#include "core/FirmwareRules.h"
#include "core/ValueMappings.h"
#include "link/ComPort.h"
#include "link/ConnectionStep.h"
#include "ports/DeviceNotifier.h"
#include "storage/KVTRegStore.h"
#include "storage/Preferences.h"
#include "storage/SettingsFileMngr.h"
#include "ui/Accessibility.h"
#include "ui/ClientArea.h"
#include "ui/ComboBox.h"
#include "ui/ControlTable.h"
#include "ui/DesignedPalette.h"
#include "ui/TandorAboutForm.h"
#include "ui/TrackBar.h"
#include "ui/diagram/DiagramPainter.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <vector>

using namespace std::chrono_literals;

namespace {

constexpr QSize kDesignedClientSize(960, 650);

constexpr auto kComStateInterval = 150ms;
constexpr auto kStartCheckInterval = 2000ms;
constexpr auto kSaveIndicationInterval = 1000ms;

// Both file dialogs show "Tandor config files [*.tconf]" and list *.tconf files; Qt reads
// the pattern from the parentheses and the seam hides that part.
const char *const kSettingsFileFilter = "Tandor config files [*.tconf] (*.tconf)";

// Labels are top-aligned: the design's heights are one or more text lines.
TLabel *MakeLabel(QWidget *parent, const QString &name, const QString &text, Qt::Alignment align,
                  bool autoSize)
{
    auto *label = new TLabel(text, parent);
    label->setObjectName(name);
    label->setAlignment(align | Qt::AlignTop);
    label->SetAutoSize(autoSize);
    return label;
}

// Labels on the diagram draw no background, so the painted diagram shows through them. Their
// stored background is the interface block's light yellow; it is never seen.
void MakeDiagramLabel(QLabel *label)
{
    label->setAutoFillBackground(false);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, DiagramColors::LightYellow);
    label->setPalette(palette);
}

TComboBox *MakeCombo(QWidget *parent, const QString &name, bool editable)
{
    auto *combo = new TComboBox(editable, parent);
    combo->setObjectName(name);
    return combo;
}

// The sliders merge with the interface block: flat, light yellow, a grey-framed track 7 px
// thick that stops 5 px short of each end of the control (the diagram lines the vertical
// sliders up with the level meter by that inset), the thumb in the highlight colour. The
// slider that has the keyboard focus shows it: its track is framed in the highlight colour
// and its thumb in the window-text colour, in the same sizes, so nothing moves. The colours
// are the designed ones: a style sheet's palette() colours would be the desktop's.
QString TrackBarStyle(Qt::Orientation orientation)
{
    const QString fill = DiagramColors::LightYellow.name();
    const QPalette designed = DesignedPalette();
    const QString highlight = designed.color(QPalette::Highlight).name();
    const QString dark = designed.color(QPalette::Dark).name();
    const QString text = designed.color(QPalette::WindowText).name();
    const QString focus = QStringLiteral("QSlider::groove:focus { border-color: %1; }"
                                         "QSlider::handle:focus { border-color: %2; }")
                              .arg(highlight, text);
    if (orientation == Qt::Horizontal)
        return QStringLiteral("QSlider { background: %1; border: none; }"
                              "QSlider::groove:horizontal { border: 1px solid rgb(128, 128, 128);"
                              " background: %1; height: 5px; margin: 0px 5px; }"
                              "QSlider::handle:horizontal { background: %2;"
                              " border: 1px solid %3; width: 9px; margin: -6px 0px; }")
                   .arg(fill, highlight, dark) +
               focus;
    return QStringLiteral("QSlider { background: %1; border: none; }"
                          "QSlider::groove:vertical { border: 1px solid rgb(128, 128, 128);"
                          " background: %1; width: 5px; margin: 5px 0px; }"
                          "QSlider::handle:vertical { background: %2;"
                          " border: 1px solid %3; height: 9px; margin: 0px -6px; }")
               .arg(fill, highlight, dark) +
           focus;
}

TTrackBar *MakeTrackBar(QWidget *parent, const QString &name, Qt::Orientation orientation,
                        int maximum, int page)
{
    auto *bar = new TTrackBar(orientation, parent);
    bar->setObjectName(name);
    bar->setRange(0, maximum);
    bar->setPageStep(page);
    bar->setSingleStep(1);
    bar->setTickPosition(QSlider::NoTicks);
    if (orientation == Qt::Vertical) {
        // Position 0 is at the top, as the level meter beside it counts: Up and Page Up
        // move the thumb up, towards 0.
        bar->setInvertedAppearance(true);
        bar->setInvertedControls(true);
    }
    // A widget with a style sheet takes no palette from its window: it gets the designed one
    // of its own.
    bar->setPalette(DesignedPalette());
    bar->setStyleSheet(TrackBarStyle(orientation));
    return bar;
}

QTimer *MakeTimer(QObject *parent, const QString &name, std::chrono::milliseconds interval)
{
    auto *timer = new QTimer(parent);
    timer->setObjectName(name);
    timer->setInterval(interval);
    // Qt's default (coarse) timers may fire up to 5 % early to share wake-ups; the window's
    // intervals are the least time that passes (the store indication lasts a full second).
    timer->setTimerType(Qt::PreciseTimer);
    return timer;
}

} // namespace

TMerrowMainForm::TMerrowMainForm(TUserSeam *seam, QWidget *parent)
    : QMainWindow(parent), fSeam(seam ? seam : new TQtUserSeam)
{
    SetClock(nullptr);
    setObjectName(QStringLiteral("MerrowMainForm"));
    setWindowTitle(QStringLiteral("Tandor Configuration"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    // The designed colours whatever the desktop's theme; the controls made below take them.
    setPalette(DesignedPalette());
    ClientArea = new TClientArea(this);
    setCentralWidget(ClientArea);
    ClientArea->setFixedSize(kDesignedClientSize);
    // The window is as large as its menu bar and client area, and the user cannot resize it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    InstallAccessibleInterfaces();
    CreateControls();
    DescribeControls();
    CreateMenu();
    CreateViewMenu();
    CreateComponents();
    BindEvents();
    UseDesignedPalette(this);
    // The timers are counting already; their ticks are handled only once the message loop
    // runs, so FormCreate has always finished before the first one.
    FormCreate();
}

TMerrowMainForm::~TMerrowMainForm() = default;

void TMerrowMainForm::CreateControls()
{
    QWidget *area = ClientArea;
    for (const TControlRow &row : ControlTable()) {
        const QString name = QString::fromLatin1(row.name);
        const QString text = row.text ? row.text() : QString::fromLatin1(row.fixedText);
        QWidget *made = nullptr;
        switch (row.Class()) {
        case TControlClass::Label: {
            // A label that is not of fixed size takes the size of its text (see TLabel).
            TLabel *label = MakeLabel(area, name, text, row.align, row.autoSize);
            label->setGeometry(row.designed);
            if (row.onDiagram) {
                MakeDiagramLabel(label);
                label->setWordWrap(row.wordWrap);
            }
            this->*std::get<QLabel * TMerrowMainForm::*>(row.member) = label;
            made = label;
            break;
        }
        case TControlClass::Combo: {
            TComboBox *combo = MakeCombo(area, name, row.editable);
            if (row.sorted)
                combo->SetSorted(true);
            if (row.items) {
                for (const QString &item : row.items())
                    combo->AddItem(item);
                combo->SetItemIndex(-1);
            }
            // The baud-rate and com-type selectors show a prompt until a value is chosen.
            if (row.editable)
                combo->setEditText(text);
            if (row.flat)
                combo->SetFlat(true);
            combo->setGeometry(row.designed);
            this->*std::get<TComboBox * TMerrowMainForm::*>(row.member) = combo;
            made = combo;
            break;
        }
        case TControlClass::TrackBar: {
            TTrackBar *bar = MakeTrackBar(area, name, row.orientation, row.maximum, row.page);
            bar->setGeometry(row.designed);
            if (row.position != 0)
                bar->SetPosition(row.position);
            this->*std::get<TTrackBar * TMerrowMainForm::*>(row.member) = bar;
            made = bar;
            break;
        }
        case TControlClass::Button: {
            auto *button = new QPushButton(text, area);
            button->setObjectName(name);
            button->setGeometry(row.designed);
            this->*std::get<QPushButton * TMerrowMainForm::*>(row.member) = button;
            made = button;
            break;
        }
        case TControlClass::Progress: {
            auto *bar = new QProgressBar(area);
            bar->setObjectName(name);
            bar->setRange(row.minimum, row.maximum);
            bar->setValue(row.position);
            bar->setTextVisible(false);
            bar->setGeometry(row.designed);
            this->*std::get<QProgressBar * TMerrowMainForm::*>(row.member) = bar;
            made = bar;
            break;
        }
        }
        made->setVisible(row.shown);
        // It stays as far above the bottom edge when the diagram sets the client height.
        if (row.anchoredToBottom)
            ClientArea->AnchorToBottom(made);
    }

    // Keyboard order of the design; the labels take no focus.
    std::vector<const TControlRow *> tabOrder;
    for (const TControlRow &row : ControlTable()) {
        if (row.tab >= 0)
            tabOrder.push_back(&row);
    }
    std::sort(tabOrder.begin(), tabOrder.end(),
              [](const TControlRow *a, const TControlRow *b) { return a->tab < b->tab; });
    for (std::size_t i = 1; i < tabOrder.size(); ++i)
        QWidget::setTabOrder(ControlOf(*this, *tabOrder[i - 1]), ControlOf(*this, *tabOrder[i]));
}

void TMerrowMainForm::CreateMenu()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    // The menu keeps the desktop's menu font; the window's own font is for the client area.
    bar->setFont(QApplication::font(bar));

    // Alt+F and Alt+H open the menus; the items have the desktop's standard shortcuts.
    mnFile = bar->addMenu(QStringLiteral("&File"));
    mnFile->setObjectName(QStringLiteral("mnFile"));
    mnLoad = mnFile->addAction(QStringLiteral("Load from file..."));
    mnLoad->setObjectName(QStringLiteral("mnLoad"));
    mnSave = mnFile->addAction(QStringLiteral("Save to file ..."));
    mnSave->setObjectName(QStringLiteral("mnSave"));
    mnDivider1 = mnFile->addSeparator();
    mnDivider1->setObjectName(QStringLiteral("mnDivider1"));
    mnExit = mnFile->addAction(QStringLiteral("Exit"));
    mnExit->setObjectName(QStringLiteral("mnExit"));

    mnHelp = bar->addMenu(QStringLiteral("&Help"));
    mnHelp->setObjectName(QStringLiteral("mnHelp"));
    mnAbout = mnHelp->addAction(QStringLiteral("About..."));
    mnAbout->setObjectName(QStringLiteral("mnAbout"));

    mnLoad->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    mnSave->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    mnExit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    mnAbout->setShortcut(QKeySequence(Qt::Key_F1));
    // F10 opens the first menu, as on the other desktop programs.
    auto *menuKey = new QShortcut(QKeySequence(Qt::Key_F10), this);
    menuKey->setObjectName(QStringLiteral("MenuKey"));
    connect(menuKey, &QShortcut::activated, this,
            [this] { menuBar()->setActiveAction(mnFile->menuAction()); });
}

void TMerrowMainForm::CreateComponents()
{
    KVTRegistryStore = new TKVTRegistryStore(this);
    KVTRegistryStore->setObjectName(QStringLiteral("KVTRegistryStore"));
    KVTRegistryStore->SetKeyName(TPreferences::KeyName());
    KVTRegistryStore->SetRegistryRoot(rrCurrentUser);
    KVTRegistryStore->SetReadOnlyRights(false);

    // Closed until the connection timer opens the chosen port.
    ComPort1 = new TComPort(this);
    ComPort1->setObjectName(QStringLiteral("ComPort1"));

    // The timers start counting as the window is built.
    tmComState = MakeTimer(this, QStringLiteral("tmComState"), kComStateInterval);
    tmRefreshDetectSetting =
        MakeTimer(this, QStringLiteral("tmRefreshDetectSetting"), kRefreshDetectSettingInterval);
    tmSaveIndication = MakeTimer(this, QStringLiteral("tmSaveIndication"), kSaveIndicationInterval);
    tmStartCheck = MakeTimer(this, QStringLiteral("tmStartCheck"), kStartCheckInterval);
    // The start check fires once per run; its handler stops it as well.
    tmStartCheck->setSingleShot(true);
    // The receive path's paint held back to the end of a frame interval (link/FormWire.cpp).
    fRxPaintTimer = MakeTimer(this, QStringLiteral("RxPaintTimer"), kRxFrameInterval);
    fRxPaintTimer->setSingleShot(true);
    fRxPaintTimer->setTimerType(Qt::PreciseTimer);
    // Armed tick by tick while a thumb is held (FormControls.cpp).
    tmRefreshDetectSetting->setSingleShot(true);
    tmComState->start();
    tmStartCheck->start();

    for (TFileDialogConfig *dialog : {&SaveDialog1, &OpenDialog1}) {
        dialog->filter = QString::fromLatin1(kSettingsFileFilter);
        dialog->defaultSuffix = QStringLiteral("tconf");
        dialog->resizable = true;
    }
    SaveDialog1.confirmOverwrite = true;
    SaveDialog1.fileMustExist = false;
    OpenDialog1.fileMustExist = true;
    OpenDialog1.confirmOverwrite = false;
}

void TMerrowMainForm::BindEvents()
{
    // The controls' handlers, as their rows name them.
    for (const TControlRow &row : ControlTable()) {
        const auto change = row.change;
        switch (row.Class()) {
        case TControlClass::Combo: {
            TComboBox *combo = ControlAs<TComboBox>(*this, row);
            if (row.dropDown) {
                combo->OnDropDown = [this, dropDown = row.dropDown](TComboBox *) {
                    (this->*dropDown)();
                };
            }
            if (change) {
                combo->OnChange = [this, change](TComboBox *) {
                    (this->*change)();
                };
            }
            break;
        }
        case TControlClass::TrackBar: {
            TTrackBar *bar = ControlAs<TTrackBar>(*this, row);
            if (row.changing) {
                bar->OnChanging = [this, changing = row.changing](TTrackBar *, int newPos,
                                                                  bool &allowChange) {
                    (this->*changing)(newPos, allowChange);
                };
            }
            if (change) {
                bar->OnChange = [this, change](TTrackBar *) {
                    (this->*change)();
                };
            }
            break;
        }
        case TControlClass::Button:
            if (change) {
                connect(ControlAs<QPushButton>(*this, row), &QPushButton::clicked, this,
                        [this, change] { (this->*change)(); });
            }
            break;
        case TControlClass::Label:
        case TControlClass::Progress:
            break;
        }
    }

    connect(mnLoad, &QAction::triggered, this, [this] { mnLoadClick(); });
    connect(mnSave, &QAction::triggered, this, [this] { mnSaveClick(); });
    connect(mnExit, &QAction::triggered, this, [this] { mnExitClick(); });
    connect(mnAbout, &QAction::triggered, this, [this] { mnAboutClick(); });

    connect(tmComState, &QTimer::timeout, this, &TMerrowMainForm::tmComStateTimer);
    connect(tmRefreshDetectSetting, &QTimer::timeout, this,
            &TMerrowMainForm::tmRefreshDetectSettingTimer);
    connect(tmSaveIndication, &QTimer::timeout, this, &TMerrowMainForm::tmSaveIndicationTimer);
    connect(tmStartCheck, &QTimer::timeout, this, &TMerrowMainForm::tmStartCheckTimer);
    connect(fRxPaintTimer, &QTimer::timeout, this, &TMerrowMainForm::RxPaintTimerTimer);

    ComPort1->OnOpen = [this] {
        ComPort1Open();
    };
    ComPort1->OnClose = [this] {
        ComPort1Close();
    };
    ComPort1->OnError = [this](int errors) {
        ComPort1Error(errors);
    };
    ComPort1->OnPErr = [this] {
        ComPort1PErr();
    };
    ComPort1->OnRxChar = [this](int count) {
        ComPort1RxChar(count);
    };
    ComPort1->OnOutputFull = [this](const QString &message) {
        ComPort1OutputFull(message);
    };
}

void TMerrowMainForm::mnAboutClick()
{
    if (!fAboutBox)
        return;
    // Not modal: the main window goes on working while the box is open. Showing a box that
    // is open already only brings it to the front.
    fAboutBox->show();
    fAboutBox->raise();
    fAboutBox->activateWindow();
}

void TMerrowMainForm::SetClock(TClock clock)
{
    if (!clock) {
        clock = [] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now().time_since_epoch());
        };
    }
    fClock = std::move(clock);
    // The refresh timer's ticks count from here on the new clock.
    fRefreshTicks = TTickGrid(fClock(), kRefreshDetectSettingInterval);
}

void TMerrowMainForm::RepaintNow()
{
    // A request that comes from the diagram's own paint (its client-size change raises a
    // resize) cannot paint again inside that paint: it is queued instead.
    if (ClientArea->IsPainting())
        ClientArea->update();
    else
        ClientArea->repaint();
}

void TMerrowMainForm::RequestRepaint()
{
    ClientArea->update();
}

void TMerrowMainForm::SetClientSize(int w, int h)
{
    if (ClientArea->minimumSize() == QSize(w, h) && ClientArea->maximumSize() == QSize(w, h))
        return;
    ClientArea->SetClientSize(w, h);
    // On a screen too small for the window the client area's scroll area follows.
    if (fClientScroll)
        FitClientArea(fClientRoom);
    // A shown window follows through its posted layout request (never from inside a paint);
    // a hidden one is sized at once, so that its size is right before it is shown.
    if (!isVisible())
        layout()->activate();
}

void TMerrowMainForm::closeEvent(QCloseEvent *event)
{
    // A close that comes while a settings file is being loaded (from a termination signal
    // while one of the load's messages is shown) waits until the load has ended.
    if (fLoadsRunning > 0) {
        fCloseAfterLoad = true;
        event->ignore();
        return;
    }
    // Qt sends no second close event while this one runs, so a click on Close during the
    // pauses of FormClose does not run the shut-down again.
    FormClose();
    event->accept();
}
