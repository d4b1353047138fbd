// SPDX-License-Identifier: MIT
// Parameter sets on the main window: loading a file into the table, the controls and the
// interface, saving what is shown, the two file dialogs and the folder they open in, and the
// offer of the last settings shortly after start-up.
#include "core/ComStates.h"
#include "core/SettingsTable.h"
#include "core/ValueMappings.h"
#include "link/ComPort.h"
#include "storage/KVTRegStore.h"
#include "storage/SettingsFileMngr.h"
#include "support/CommaLocale.h"
#include "support/PtyPeer.h"
#include "support/RecordingSeam.h"
#include "support/SettingsSets.h"
#include "support/TestEnv.h"
#include "support/WindowTimers.h"
#include "ui/ComboBox.h"
#include "ui/TandorMain.h"
#include "ui/TrackBar.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <array>
#include <functional>
#include <map>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// Readable QStrings in failure messages (a carriage return shows as \r).
static void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << QString(text).replace(QLatin1Char('\r'), QStringLiteral("\\r")).toStdString()
        << '"';
}

namespace {

using F = TMerrowMainForm;

// A set every firmware from 1.7 on accepts, each value different from what the window shows
// before anything is loaded.
constexpr TValues kFileSet = {4, 1, 13, 7, 200, 55, 512, 64, 250, 1000, 1500, 0, 1, 0, 1152, 96};

QString DocumentsFolder()
{
    return TestHome() + QStringLiteral("/Documents");
}

QString LastSettingsFile()
{
    return DocumentsFolder() + QStringLiteral("/TandorLastSettings.tconf");
}

void WriteSet(const QString &path, const TValues &values, int32_t major, int32_t minor)
{
    TSettingsData table;
    InitSettingsTable(table, nullptr);
    for (int ix = TSettingsData::First; ix <= TSettingsData::Last; ++ix)
        table[ix].value = values[ix - 1];
    TSettingsFileMngr manager;
    manager.ShowMessage = [](const QString &text) {
        ADD_FAILURE() << text.toStdString();
    };
    manager.UpdateSettings(table, major, minor);
    manager.SaveSettingsToFile(path);
    ASSERT_TRUE(QFileInfo::exists(path));
}

// What each parameter's controls show, and what they show for a value.
struct TShownRow
{
    int index;
    std::function<QString(const F &)> shown;
    std::function<QString(int32_t)> expected;
};

QString Num(int n)
{
    return QString::number(n);
}

const std::vector<TShownRow> &ShownRows()
{
    static const std::vector<TShownRow> rows = {
        {1, [](const F &f) { return Num(f.cmb_RaAtype->ItemIndex()); }, Num},
        {2, [](const F &f) { return Num(f.cmb_RaBtype->ItemIndex()); }, Num},
        {3, [](const F &f) { return Num(f.tbGainA->Position()) + ' ' + f.lbGainA->text(); },
         [](int32_t v) {
             return Num(v) + ' ' + GainLabelText(v);
         }},
        {4, [](const F &f) { return Num(f.tbGainB->Position()) + ' ' + f.lbGainB->text(); },
         [](int32_t v) {
             return Num(v) + ' ' + GainLabelText(v);
         }},
        {5,
         [](const F &f) { return Num(f.tbLevelDetGainA->Position()) + ' ' + f.lbDetGainA->text(); },
         [](int32_t v) {
             return Num(v) + ' ' + DetGainLabelText(v);
         }},
        {6,
         [](const F &f) { return Num(f.tbLevelDetGainB->Position()) + ' ' + f.lbDetGainB->text(); },
         [](int32_t v) {
             return Num(v) + ' ' + DetGainLabelText(v);
         }},
        {7, [](const F &f) { return Num(f.tbDetLevelA->Position()); },
         [](int32_t v) {
             return Num(DetLevelToPosition(v));
         }},
        {8, [](const F &f) { return Num(f.tbDetLevelB->Position()); },
         [](int32_t v) {
             return Num(DetLevelToPosition(v));
         }},
        {9,
         [](const F &f) {
             return Num(f.tbPTTonDelayA->Position()) + ' ' + f.lbPTTonDelayA->text();
         },
         [](int32_t v) {
             return Num(DelayToPosition(v)) + ' ' + PttOnDelayText(v);
         }},
        {10,
         [](const F &f) {
             return Num(f.tbPTTonDelayB->Position()) + ' ' + f.lbPTTonDelayB->text();
         },
         [](int32_t v) {
             return Num(DelayToPosition(v)) + ' ' + PttOnDelayText(v);
         }},
        {11,
         [](const F &f) {
             return Num(f.tbPTToffDelayA->Position()) + ' ' + f.lbPTToffDelayA->text();
         },
         [](int32_t v) {
             return Num(DelayToPosition(v)) + ' ' + PttOffDelayText(v);
         }},
        {12,
         [](const F &f) {
             return Num(f.tbPTToffDelayB->Position()) + ' ' + f.lbPTToffDelayB->text();
         },
         [](int32_t v) {
             return Num(DelayToPosition(v)) + ' ' + PttOffDelayText(v);
         }},
        {13, [](const F &f) { return Num(f.cmb_ComType_A->ItemIndex()); }, Num},
        {14, [](const F &f) { return Num(f.cmb_ComType_B->ItemIndex()); }, Num},
        {15, [](const F &f) { return Num(f.cmb_Baud_A->ItemIndex()); },
         [](int32_t v) {
             return Num(BaudPositionForValue(v));
         }},
        {16, [](const F &f) { return Num(f.cmb_Baud_B->ItemIndex()); },
         [](int32_t v) {
             return Num(BaudPositionForValue(v));
         }},
    };
    return rows;
}

void ExpectShown(const F &f, const TValues &values)
{
    for (const TShownRow &row : ShownRows())
        EXPECT_EQ(row.shown(f), row.expected(values[row.index - 1]))
            << f.SettingsData[row.index].ParamName.toStdString();
}

QStringList Shown(const F &f)
{
    QStringList shown;
    for (const TShownRow &row : ShownRows())
        shown << row.shown(f);
    return shown;
}

QByteArray WriteLines(const TValues &values)
{
    QByteArray lines;
    for (int ix = 1; ix <= TSettingsData::Count; ++ix)
        lines += "4," + QByteArray::number(ix) + "," + QByteArray::number(values[ix - 1]) + "\r";
    return lines;
}

// A recording seam that also notes, at each beep, the connection state and whether the
// connection timer ran.
class TStateSeam : public TRecordingSeam
{
public:
    void Beep() override
    {
        TRecordingSeam::Beep();
        if (onBeep)
            onBeep();
    }
    std::function<void()> onBeep;
};

struct TBeepState
{
    tComStates state;
    bool timerRunning;
};

class LoadSaveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QFile::remove(LastSettingsFile());
        QFile::remove(TestHome() + QStringLiteral("/config/MerrowConfig.conf"));
        MakeForm();
    }

    void TearDown() override
    {
        if (form)
            form->ComPort1->Close();
        form.reset();
        QFile::remove(LastSettingsFile());
        QFile::remove(TestHome() + QStringLiteral("/config/MerrowConfig.conf"));
    }

    // A fresh, shown window with every timer stopped: the test makes each tick itself.
    void MakeForm()
    {
        if (form)
            form->ComPort1->Close();
        form.reset();
        seam = new TStateSeam;
        form = std::make_unique<F>(seam);
        startCheckAtStart = form->tmStartCheck->isActive();
        startCheckInterval = form->tmStartCheck->interval();
        StopWindowTimers(*form);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        QCoreApplication::processEvents();
        seam->Clear();
        beepStates.clear();
        seam->onBeep = [this] {
            beepStates.push_back({form->ComState(), form->tmComState->isActive()});
        };
    }

    // Brings the window with its port closed into state through the conversation's events.
    void DriveTo(tComStates state)
    {
        ASSERT_FALSE(form->ComPort1->Active());
        switch (state) {
        case csNotOpened:
            break;
        case csNotConnected:
            form->ComPort1Open(); // the port's opened event
            break;
        case csPortError:
            form->ComPort1Error(0);
            break;
        case csReqSerial:
            form->ReceiveBytes("8,1\r");
            break;
        case csVersionReceived:
            form->ReceiveBytes("11,2,0\r");
            break;
        case csReqPrm1:
            form->btRevertClick(); // beeps, the port being closed
            seam->Clear();
            beepStates.clear();
            break;
        default:
            FAIL() << "no event leads to state " << state << " with the port closed";
        }
        ASSERT_EQ(form->ComState(), state);
    }

    // Opens the port to the peer; what the opening sent is forgotten.
    void OpenPort()
    {
        ASSERT_TRUE(peer.IsValid());
        form->fComPort = peer.PortName();
        form->OpenSavedPort();
        ASSERT_TRUE(form->ComPort1->Active());
        QCoreApplication::processEvents();
        peer.ReadAvailable();
        peer.ClearReceived();
    }

    // Everything sent since the last call. A version request closes the span: the port
    // sends in order, so once its line is in, everything written before it is in too.
    QByteArray Sent()
    {
        form->RequestVersion();
        EXPECT_TRUE(QTest::qWaitFor([&] {
            peer.ReadAvailable();
            return peer.Received().endsWith("11\r");
        })) << peer.Received().toStdString();
        QByteArray sent = peer.Received();
        peer.ClearReceived();
        sent.chop(3);
        return sent;
    }

    // Values through the setters, as parameter replies bring them.
    void ShowValues(const TValues &values)
    {
        for (int ix = TSettingsData::First; ix <= TSettingsData::Last; ++ix)
            form->SettingsData[ix].Setter(values[ix - 1], ix);
        ASSERT_EQ(TableValues(*form), values);
    }

    QString Path(const QString &name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    TStateSeam *seam = nullptr; // owned by the form
    std::unique_ptr<F> form;
    std::vector<TBeepState> beepStates;
    bool startCheckAtStart = false;
    int startCheckInterval = 0;
    TPtyPeer peer{QStringLiteral("loadsave0")};
};

// With the port closed every value beeps instead of going out; the set is shown all the same,
// and the controls follow the file's firmware only while no interface has sent its version.
TEST_F(LoadSaveTest, LoadingWithThePortClosedShowsTheSetAndBeepsForEachValue)
{
    struct Row
    {
        tComStates state;
        bool followsFile;
    };
    const Row rows[] = {
        {csNotOpened, true}, {csNotConnected, true},     {csPortError, true},
        {csReqSerial, true}, {csVersionReceived, false}, {csReqPrm1, false},
    };
    const QString path = Path(QStringLiteral("set.tconf"));
    WriteSet(path, kFileSet, 1, 7);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.state);
        MakeForm();
        DriveTo(row.state);
        form->tmComState->start(); // as it runs in use
        form->LoadSettingsFile(path);

        EXPECT_EQ(TableValues(*form), kFileSet);
        ExpectShown(*form, kFileSet);
        if (row.followsFile) {
            EXPECT_EQ(form->fVersionMain, 1);
            EXPECT_EQ(form->fVersionMinor, 7);
            EXPECT_EQ(form->lbVersion->text(), QStringLiteral("Firmware version: 1.7"));
            EXPECT_EQ(form->cmb_RaAtype->count(), 5); // no squelch-high radio before 2.0
        } else {
            EXPECT_EQ(form->fVersionMain, 2);
            EXPECT_EQ(form->fVersionMinor, 0);
            EXPECT_EQ(form->cmb_RaAtype->count(), 6);
        }
        // Sixteen beeps, each while the set is being sent and no tick can poll.
        EXPECT_EQ(seam->beeps, 16);
        ASSERT_EQ(beepStates.size(), 16u);
        for (const TBeepState &at : beepStates) {
            EXPECT_EQ(at.state, csSendingSettings);
            EXPECT_FALSE(at.timerRunning);
        }
        // Afterwards the cycle starts again at parameter 1.
        EXPECT_EQ(form->ComState(), csReqPrm1);
        EXPECT_TRUE(form->tmComState->isActive());
        EXPECT_EQ(form->tmComState->interval(), 150);
        EXPECT_TRUE(seam->messages.empty()) << seam->MessageTexts().join('\n').toStdString();
    }
}

TEST_F(LoadSaveTest, LoadingWhileConnectedSendsTheSixteenValuesAndKeepsTheInterfacesFirmware)
{
    OpenPort();
    // An interface with firmware 1.7 has answered.
    form->ReceiveBytes("11,1,7\r");
    const TValues values = kFileSet;
    const QString path = Path(QStringLiteral("connected.tconf"));
    WriteSet(path, values, 2, 3);

    form->LoadSettingsFile(path);
    const bool restarted = form->tmComState->isActive();
    form->tmComState->stop();

    EXPECT_TRUE(restarted);
    EXPECT_EQ(Sent(), WriteLines(values));
    EXPECT_EQ(seam->beeps, 0);
    EXPECT_EQ(TableValues(*form), values);
    EXPECT_EQ(form->fVersionMain, 1);
    EXPECT_EQ(form->fVersionMinor, 7);
    EXPECT_EQ(form->lbVersion->text(), QStringLiteral("Firmware version: 1.7"));
    // The radio-type records come back with the ranges the manager took at start-up (2.0);
    // the lists keep the choices of 1.7.
    EXPECT_EQ(form->SettingsData[1].Maxval, 5);
    EXPECT_EQ(form->SettingsData[2].Maxval, 5);
    EXPECT_EQ(form->cmb_RaAtype->count(), 5);
    EXPECT_EQ(form->cmb_RaBtype->count(), 5);

    // The next tick polls from parameter 1 again.
    EXPECT_EQ(form->ComState(), csReqPrm1);
    form->tmComStateTimer();
    EXPECT_EQ(Sent(), QByteArray("3,1\r"));
}

TEST_F(LoadSaveTest, AFileThatCannotBeReadShowsWhyAndChangesNothing)
{
    struct Row
    {
        const char *name;
        std::function<void(const QString &)> make;
    };
    std::vector<Row> rows = {
        {"a pipe",
         [](const QString &path) {
             ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
         }},
        {"larger than a settings file may be",
         [](const QString &path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             const QByteArray head = "{\"GainA\": 9, \"Kept\": \"";
             file.write(head + QByteArray(1024 * 1024 - head.size(), 'x') + "\"}");
         }},
    };
    // Root reads whatever the rights say.
    if (::geteuid() != 0)
        rows.push_back({"no read rights", [](const QString &path) {
                            WriteSet(path, kFileSet, 1, 7);
                            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0), 0);
                        }});
    OpenPort();
    form->ReceiveBytes("11,2,0\r"); // an interface answers
    const TValues before = {1, 0, 5, 6, 7, 8, 300, 400, 100, 200, 300, 400, 0, 1, 96, 192};
    ShowValues(before);
    form->tmComState->start();
    const QStringList shownBefore = Shown(*form);
    int n = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        seam->Clear();
        const QString path = Path(QStringLiteral("unreadable%1.tconf").arg(n++));
        row.make(path);
        seam->openResults.push_back(path);
        form->mnLoad->trigger();

        ASSERT_EQ(seam->messages.size(), 1u);
        EXPECT_EQ(seam->messages[0].kind, TMessageKind::Error);
        const QString prefix = QStringLiteral("Cannot open file \"") + path + "\". ";
        const QString text = seam->messages[0].text;
        EXPECT_TRUE(text.startsWith(prefix) && text.size() > prefix.size()) << text.toStdString();
        EXPECT_EQ(TableValues(*form), before);
        EXPECT_EQ(Shown(*form), shownBefore);
        EXPECT_EQ(form->ComState(), csVersionReceived);
        EXPECT_TRUE(form->tmComState->isActive());
        EXPECT_EQ(form->fVersionMain, 2);
        EXPECT_EQ(seam->beeps, 0);
        EXPECT_EQ(Sent(), QByteArray());
    }
}

TEST_F(LoadSaveTest, CancellingEitherDialogChangesNothing)
{
    const QString folderBefore = form->fLastFolder;
    ShowValues(kFileSet);
    for (QAction *item : {form->mnLoad, form->mnSave}) {
        SCOPED_TRACE(item->objectName().toStdString());
        seam->Clear();
        item->trigger();
        EXPECT_EQ(seam->openDialogs.size() + seam->saveDialogs.size(), 1u);
        EXPECT_EQ(form->fLastFolder, folderBefore);
        EXPECT_EQ(TableValues(*form), kFileSet);
        EXPECT_EQ(seam->beeps, 0);
        EXPECT_TRUE(seam->messages.empty());
    }
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
    EXPECT_TRUE(QDir(DocumentsFolder()).isEmpty());
}

// The dialogs open in the folder of the file chosen last, with its trailing separator; at exit
// that folder becomes the "LastFolder" preference.
TEST_F(LoadSaveTest, TheDialogsOpenWhereTheLastFileWasChosen)
{
    EXPECT_EQ(form->fLastFolder, DocumentsFolder());
    ShowValues(kFileSet); // a whole set to save
    ASSERT_TRUE(QDir().mkpath(Path(QStringLiteral("sets"))));
    ASSERT_TRUE(QDir().mkpath(Path(QStringLiteral("other"))));
    const QString loaded = Path(QStringLiteral("other/loaded.tconf"));
    WriteSet(loaded, kFileSet, 2, 0);

    // A name typed without its extension gets ".tconf".
    seam->saveResults.push_back(Path(QStringLiteral("sets/typed")));
    form->mnSave->trigger();
    ASSERT_EQ(seam->saveDialogs.size(), 1u);
    const TFileDialogConfig &save = seam->saveDialogs[0];
    EXPECT_EQ(save.initialDir, DocumentsFolder());
    EXPECT_EQ(save.filter, QStringLiteral("Tandor config files [*.tconf] (*.tconf)"));
    EXPECT_EQ(save.defaultSuffix, QStringLiteral("tconf"));
    EXPECT_TRUE(save.confirmOverwrite);
    EXPECT_FALSE(save.fileMustExist);
    EXPECT_TRUE(save.resizable);
    EXPECT_TRUE(QFileInfo(Path(QStringLiteral("sets/typed.tconf"))).isFile());
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("sets/typed"))));
    EXPECT_EQ(form->fLastFolder, Path(QStringLiteral("sets/")));

    seam->openResults.push_back(loaded);
    form->mnLoad->trigger();
    ASSERT_EQ(seam->openDialogs.size(), 1u);
    const TFileDialogConfig &open = seam->openDialogs[0];
    EXPECT_EQ(open.initialDir, Path(QStringLiteral("sets/")));
    EXPECT_EQ(open.filter, QStringLiteral("Tandor config files [*.tconf] (*.tconf)"));
    EXPECT_EQ(open.defaultSuffix, QStringLiteral("tconf"));
    EXPECT_TRUE(open.fileMustExist);
    EXPECT_FALSE(open.confirmOverwrite);
    EXPECT_TRUE(open.resizable);
    EXPECT_EQ(TableValues(*form), kFileSet);
    EXPECT_EQ(form->fLastFolder, Path(QStringLiteral("other/")));

    form->mnSave->trigger(); // cancelled
    ASSERT_EQ(seam->saveDialogs.size(), 2u);
    EXPECT_EQ(seam->saveDialogs[1].initialDir, Path(QStringLiteral("other/")));

    form->close();
    TKVTRegistryStore store;
    store.SetKeyName(QStringLiteral("Software\\MerrowConfig"));
    store.Open();
    EXPECT_EQ(store.ReadString(QStringLiteral("MainApp"), QStringLiteral("LastFolder"), QString()),
              Path(QStringLiteral("other/")));
    store.Close();
}

TEST_F(LoadSaveTest, SavingWritesTheValuesShownWithTheFirmwareInForce)
{
    // Values the interface reported, under firmware 1.7.
    form->ApplyFirmwareVersion(1, 7);
    const TValues reported = {3, 2, 20, 0, 255, 1, 1023, 4, 1500, 10, 0, 730, 0, 1, 2304, 48};
    ShowValues(reported);
    const QString first = Path(QStringLiteral("reported.tconf"));
    seam->saveResults.push_back(first);
    form->mnSave->trigger();
    TReadSet saved = ReadSet(first);
    EXPECT_EQ(saved.values, reported);
    EXPECT_EQ(saved.major, 1);
    EXPECT_EQ(saved.minor, 7);

    // Right after a load, a save writes the loaded set.
    const QString loaded = Path(QStringLiteral("loaded.tconf"));
    WriteSet(loaded, kFileSet, 2, 4);
    form->ComPort1Open(); // the port's opened event: no interface has answered since
    form->LoadSettingsFile(loaded);
    form->tmComState->stop();
    const QString second = Path(QStringLiteral("again.tconf"));
    seam->saveResults.push_back(second);
    form->mnSave->trigger();
    saved = ReadSet(second);
    EXPECT_EQ(saved.values, kFileSet);
    EXPECT_EQ(saved.major, 2);
    EXPECT_EQ(saved.minor, 4);
    EXPECT_TRUE(seam->messages.empty()) << seam->MessageTexts().join('\n').toStdString();
}

// About two seconds after start-up the last settings are offered, while no interface has
// replied; Yes loads them.
TEST_F(LoadSaveTest, TheStartCheckOffersTheLastSettingsOnlyWhileNoInterfaceReplied)
{
    enum class TFile
    {
        Present,
        Missing,
        Folder
    };
    struct Row
    {
        const char *name;
        tComStates state;
        TFile file;
        bool answer;
        bool asked;
    };
    const Row rows[] = {
        {"not opened, yes", csNotOpened, TFile::Present, true, true},
        {"not opened, no", csNotOpened, TFile::Present, false, true},
        {"not connected", csNotConnected, TFile::Present, true, true},
        {"port error", csPortError, TFile::Present, true, true},
        {"serial requested", csReqSerial, TFile::Present, true, false},
        {"version received", csVersionReceived, TFile::Present, true, false},
        {"polling", csReqPrm1, TFile::Present, true, false},
        {"first run", csNotOpened, TFile::Missing, true, false},
        {"a folder of that name", csNotOpened, TFile::Folder, true, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QFile::remove(LastSettingsFile());
        QDir(LastSettingsFile()).removeRecursively();
        if (row.file == TFile::Present) {
            WriteSet(LastSettingsFile(), kFileSet, 1, 7);
        } else if (row.file == TFile::Folder) {
            ASSERT_TRUE(QDir().mkpath(LastSettingsFile()));
        }
        MakeForm();
        EXPECT_TRUE(startCheckAtStart);
        EXPECT_EQ(startCheckInterval, 2000);
        ASSERT_EQ(form->LastSettingsPath(), LastSettingsFile());
        form->move(140, 60);
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->pos() == QPoint(140, 60); }));
        DriveTo(row.state);
        seam->answers.push_back(row.answer);
        form->tmStartCheck->start();
        form->tmStartCheckTimer();

        EXPECT_FALSE(form->tmStartCheck->isActive());
        const bool loads = row.asked && row.answer;
        if (row.asked) {
            ASSERT_EQ(seam->questions.size(), 1u);
            EXPECT_EQ(seam->questions[0].text,
                      QStringLiteral("Do you want to load the latest settings?"));
            EXPECT_EQ(seam->questions[0].topLeft, QPoint(440, 360));
        } else {
            EXPECT_TRUE(seam->questions.empty());
        }
        if (loads) {
            EXPECT_EQ(TableValues(*form), kFileSet);
            ExpectShown(*form, kFileSet);
            EXPECT_EQ(form->lbVersion->text(), QStringLiteral("Firmware version: 1.7"));
            EXPECT_EQ(seam->beeps, 16);
            EXPECT_EQ(form->ComState(), csReqPrm1);
        } else {
            EXPECT_EQ(TableValues(*form), TValues{});
            EXPECT_EQ(form->lbVersion->text(), QStringLiteral("Firmware version: 2.0"));
            EXPECT_EQ(seam->beeps, 0);
            EXPECT_EQ(form->ComState(), row.state);
        }
        EXPECT_TRUE(seam->messages.empty()) << seam->MessageTexts().join('\n').toStdString();
    }
    QDir(LastSettingsFile()).removeRecursively();
}

TEST_F(LoadSaveTest, TheStartCheckTimerFiresOnce)
{
    WriteSet(LastSettingsFile(), kFileSet, 2, 0);
    seam->answers = {true, true};
    form->tmStartCheck->setInterval(1);
    form->tmStartCheck->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !seam->questions.empty(); }));
    EXPECT_FALSE(form->tmStartCheck->isActive());
    EXPECT_EQ(TableValues(*form), kFileSet);
    form->tmComState->stop();
    // Time goes on; the question does not come again.
    QTimer clock;
    clock.start(5);
    QSignalSpy ticks(&clock, &QTimer::timeout);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticks.count() >= 2; }));
    EXPECT_EQ(seam->questions.size(), 1u);
}

TEST_F(LoadSaveTest, AnInterfaceThatRepliedIsNotAskedAboutTheLastSettings)
{
    WriteSet(LastSettingsFile(), kFileSet, 2, 0);
    ASSERT_TRUE(peer.IsValid());
    form->fComPort = peer.PortName();
    form->tmComStateTimer(); // opens the port
    ASSERT_TRUE(form->ComPort1->Active());
    form->tmComStateTimer(); // asks for the version
    ASSERT_TRUE(peer.WaitFor("11\r"));
    peer.Write("11,2,3\r\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->ComState() == csVersionReceived; }));
    seam->answers.push_back(true);
    form->tmStartCheckTimer();
    EXPECT_TRUE(seam->questions.empty());
    EXPECT_EQ(TableValues(*form), TValues{});
}

// ---- a file is loaded whole or not at all; only a whole set is saved -------------------------

QByteArray ReadBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// A set as compact JSON, as another tool or a hand edit leaves it: other pairs first (each
// ending in a comma), the sixteen parameters (a value's text replaced where given, an empty
// text leaving the pair out), then the firmware version.
QByteArray CompactSet(const TValues &values, const QByteArray &others = {},
                      const std::map<int, QByteArray> &texts = {}, int major = 2, int minor = 0)
{
    QByteArray text = "{" + others;
    for (int ix = 1; ix <= TSettingsData::Count; ++ix) {
        const auto given = texts.find(ix);
        if (given != texts.end() && given->second.isEmpty())
            continue;
        text += (text.endsWith('{') || text.endsWith(',') ? "" : ",") + QByteArray("\"") +
                kSettingsDefs[ix - 1].name +
                "\":" + (given == texts.end() ? QByteArray::number(values[ix - 1]) : given->second);
    }
    return text + ",\"FirmwareMajor\":" + QByteArray::number(major) +
           ",\"FirmwareMinor\":" + QByteArray::number(minor) + "}";
}

QString RefusedText(const QString &path, const QStringList &lines)
{
    return QStringLiteral("Cannot open file \"") + path +
           QStringLiteral("\". It is not a complete parameter set that the interface takes; "
                          "nothing was loaded and nothing was sent:\n  ") +
           lines.join(QStringLiteral("\n  "));
}

// What a unit on the line says: its version, then parameter replies.
QByteArray ParamReplies(const TValues &values, int from = 1, int to = TSettingsData::Count)
{
    QByteArray replies;
    for (int ix = from; ix <= to; ++ix)
        replies +=
            "3," + QByteArray::number(ix) + "," + QByteArray::number(values[ix - 1]) + "\r\n";
    return replies;
}

// A hand-edited file, a fraction, text, a value out of range or one the connected firmware
// does not offer: the load says why, once, and the window, its firmware and the unit stay as
// they were; not a byte goes out. The exit afterwards saves the set the window shows, without
// anything of the refused files.
TEST_F(LoadSaveTest, ARefusedFileNamesEveryProblemChangesNothingAndSendsNothing)
{
    const QString written = Path(QStringLiteral("written.tconf"));
    WriteSet(written, kFileSet, 1, 7);
    // One comma taken out by hand, after GainA.
    QByteArray missingComma = ReadBytes(written);
    ASSERT_TRUE(missingComma.contains("\"GainA\": 13,\r\n"));
    missingComma.replace("\"GainA\": 13,\r\n", "\"GainA\": 13\r\n");
    const QByteArray note = "\"Note\":\"refused\",";
    struct Row
    {
        const char *name;
        QByteArray content;
        QStringList lines;
    };
    const Row rows[] = {
        {"a comma missing",
         missingComma,
         {QStringLiteral("line 5, column 11: syntax error while parsing object - unexpected "
                         "string literal; expected '}'")}},
        {"an empty file", "", {QStringLiteral("line 1, column 1: the file is empty")}},
        {"not JSON",
         "GainA=13\r\n",
         {QStringLiteral("line 1, column 1: the file does not begin with \"{\"")}},
        {"a fraction",
         CompactSet(kFileSet, note, {{3, "14.5"}}),
         {QStringLiteral("GainA: '14.5' is not a valid integer value")}},
        {"text",
         CompactSet(kFileSet, note, {{7, "\"400\""}}),
         {QStringLiteral("DetLevelA: \"400\" is text, not a number")}},
        {"null and a missing parameter",
         CompactSet(kFileSet, note, {{4, "null"}, {12, ""}}),
         {QStringLiteral("GainB: null is not a number"),
          QStringLiteral("PTTOffDelayB: missing from the file")}},
        {"out of range",
         CompactSet(kFileSet, note, {{3, "999"}}),
         {QStringLiteral("GainA: 999 is outside 0 to 20")}},
        {"a radio type firmware 1.7 does not offer",
         CompactSet(kFileSet, note, {{1, "5"}}),
         {QStringLiteral("RaAtype: radio type 5 is not taken by firmware 1.7, which takes 0 "
                         "to 4")}},
        {"a baud rate the unit does not have",
         CompactSet(kFileSet, note, {{15, "97"}}),
         {QStringLiteral("Baud_A: 97 is not a baud rate the unit has (48, 96, 192, 384, 576 or "
                         "1152)")}},
        {"a com type outside the list",
         CompactSet(kFileSet, note, {{14, "2"}}),
         {QStringLiteral("ComType_B: 2 is outside 0 to 1")}},
    };
    // The missing comma as the row shows it: the pair after it is where reading stops.
    ASSERT_EQ(missingComma.split('\n').at(4).trimmed(), QByteArray("\"GainB\": 7,"));

    OpenPort();
    // A unit with firmware 1.7, its set read whole.
    peer.Write("11,1,7\r\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->ComState() == csVersionReceived; }));
    const TValues before = {1, 0, 5, 6, 7, 8, 300, 400, 100, 200, 300, 400, 0, 1, 96, 192};
    peer.Write(ParamReplies(before));
    ASSERT_TRUE(QTest::qWaitFor([&] { return TableValues(*form) == before; }));
    form->tmComState->start();
    const QStringList shownBefore = Shown(*form);
    ASSERT_EQ(Sent(), QByteArray());

    int n = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        seam->Clear();
        const QString path = Path(QStringLiteral("refused%1.tconf").arg(n++));
        WriteBytes(path, row.content);
        seam->openResults.push_back(path);
        form->mnLoad->trigger();

        ASSERT_EQ(seam->messages.size(), 1u) << seam->MessageTexts().join('\n').toStdString();
        EXPECT_EQ(seam->messages[0].kind, TMessageKind::Error);
        EXPECT_EQ(seam->messages[0].text, RefusedText(path, row.lines));
        EXPECT_EQ(TableValues(*form), before);
        EXPECT_EQ(Shown(*form), shownBefore);
        EXPECT_EQ(form->fVersionMain, 1);
        EXPECT_EQ(form->fVersionMinor, 7);
        EXPECT_EQ(form->lbVersion->text(), QStringLiteral("Firmware version: 1.7"));
        EXPECT_EQ(form->cmb_RaAtype->count(), 5);
        EXPECT_EQ(form->ComState(), csVersionReceived);
        EXPECT_TRUE(form->tmComState->isActive());
        EXPECT_EQ(seam->beeps, 0);
        EXPECT_EQ(Sent(), QByteArray());
        EXPECT_EQ(ReadBytes(path), row.content);
    }
    form->tmComState->stop();

    seam->Clear();
    form->close();
    EXPECT_TRUE(seam->messages.empty()) << seam->MessageTexts().join('\n').toStdString();
    const TReadSet saved = ReadSet(LastSettingsFile());
    EXPECT_EQ(saved.values, before);
    EXPECT_EQ(saved.major, 1);
    EXPECT_EQ(saved.minor, 7);
    EXPECT_FALSE(ReadBytes(LastSettingsFile()).contains("refused"));
}

// With no unit connected, a file is checked against the firmware it was saved for, the one the
// controls would follow; a file that firmware takes loads exactly as before.
TEST_F(LoadSaveTest, WithNoUnitAFileIsCheckedAgainstItsOwnFirmware)
{
    const QString wrong = Path(QStringLiteral("fw15-wrong.tconf"));
    TValues values = kFileSet;
    values[0] = 0; // firmware 1.5 has radio type 2 on side A, nothing else
    values[1] = 1;
    WriteSet(wrong, values, 1, 5);
    form->LoadSettingsFile(wrong);
    EXPECT_EQ(seam->MessageTexts(),
              QStringList{RefusedText(wrong, {QStringLiteral("RaAtype: radio type 0 is not taken "
                                                             "by firmware 1.5, which takes only "
                                                             "2")})});
    EXPECT_EQ(TableValues(*form), TValues{});
    EXPECT_EQ(form->lbVersion->text(), QStringLiteral("Firmware version: 2.0"));
    EXPECT_EQ(form->cmb_RaAtype->count(), 6);
    EXPECT_EQ(seam->beeps, 0);
    EXPECT_FALSE(form->tmComState->isActive());

    seam->Clear();
    values[0] = 2;
    const QString right = Path(QStringLiteral("fw15.tconf"));
    WriteSet(right, values, 1, 5);
    form->LoadSettingsFile(right);
    form->tmComState->stop();
    EXPECT_TRUE(seam->messages.empty()) << seam->MessageTexts().join('\n').toStdString();
    EXPECT_EQ(TableValues(*form), values);
    ExpectShown(*form, values);
    EXPECT_EQ(form->lbVersion->text(), QStringLiteral("Firmware version: 1.5"));
    EXPECT_EQ(seam->beeps, 16); // the port is closed: each value beeps instead of going out
}

// The exit saves the set only when the window holds all sixteen values of it: read from the
// unit since it connected, or loaded. Otherwise the file of the last run stays, byte for byte.
TEST_F(LoadSaveTest, TheExitKeepsTheLastSetUnlessTheWindowHoldsAWholeOne)
{
    const TValues earlier = {2, 1, 10, 12, 128, 128, 400, 400, 100, 100, 500, 500, 0, 0, 96, 96};
    WriteSet(LastSettingsFile(), earlier, 2, 0);
    const QByteArray earlierBytes = ReadBytes(LastSettingsFile());
    const QString expectedPath = Path(QStringLiteral("expected.tconf"));
    WriteSet(expectedPath, kFileSet, 2, 0);
    const QByteArray readBytes = ReadBytes(expectedPath);

    struct Row
    {
        const char *name;
        std::function<void()> run;
        bool saved; // the set read, kFileSet
    };
    const auto connect = [&] {
        OpenPort();
        peer.Write("11,2,0\r\n");
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->ComState() == csVersionReceived; }));
    };
    const auto read = [&](int from, int to) {
        peer.Write(ParamReplies(kFileSet, from, to));
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return form->SettingsData[to].value == kFileSet[to - 1]; }));
    };
    const Row rows[] = {
        {"no unit, the offer answered No",
         [&] {
             seam->answers.push_back(false);
             form->tmStartCheckTimer();
             ASSERT_EQ(seam->questions.size(), 1u);
         },
         false},
        {"closed before the first cycle ended", [&] { connect(), read(1, 3); }, false},
        {"the first cycle read whole", [&] { connect(), read(1, 16); }, true},
        {"a reconnect, and closed before its cycle ended",
         [&] {
             connect();
             read(1, 16);
             peer.Write("11,2,0\r\n3,1,0\r\n");
             ASSERT_TRUE(QTest::qWaitFor([&] { return form->SettingsData[1].value == 0; }));
         },
         false},
        {"a reconnect read whole", [&] { connect(), read(1, 16), connect(), read(1, 16); }, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        WriteBytes(LastSettingsFile(), earlierBytes);
        MakeForm();
        row.run();
        form->close();
        EXPECT_TRUE(seam->messages.empty()) << seam->MessageTexts().join('\n').toStdString();
        EXPECT_EQ(ReadBytes(LastSettingsFile()), row.saved ? readBytes : earlierBytes);
        form->ComPort1->Close();
        peer.ReadAvailable();
        peer.ClearReceived();
    }
}

// File, Save of a set not read whole says how much is missing and writes nothing; once the
// cycle has read the rest, it saves.
TEST_F(LoadSaveTest, SavingASetNotReadWholeSaysSoAndWritesNothing)
{
    const QString path = Path(QStringLiteral("partial.tconf"));
    seam->saveResults.push_back(path);
    form->mnSave->trigger();
    EXPECT_EQ(seam->MessageTexts(),
              QStringList{QStringLiteral("Cannot save file \"") + path +
                          QStringLiteral("\". 16 of the 16 parameters are not read from the "
                                         "interface yet; nothing was written")});
    ASSERT_EQ(seam->messages.size(), 1u);
    EXPECT_EQ(seam->messages[0].kind, TMessageKind::Error);
    EXPECT_FALSE(QFileInfo::exists(path));

    OpenPort();
    peer.Write("11,2,0\r\n" + ParamReplies(kFileSet, 1, 3));
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->SettingsData[3].value == kFileSet[2]; }));
    seam->Clear();
    seam->saveResults.push_back(path);
    form->mnSave->trigger();
    EXPECT_EQ(seam->MessageTexts(),
              QStringList{QStringLiteral("Cannot save file \"") + path +
                          QStringLiteral("\". 13 of the 16 parameters are not read from the "
                                         "interface yet; nothing was written")});
    EXPECT_FALSE(QFileInfo::exists(path));

    peer.Write(ParamReplies(kFileSet, 4, 16));
    ASSERT_TRUE(QTest::qWaitFor([&] { return TableValues(*form) == kFileSet; }));
    // The user's own change after the read belongs to the set.
    form->cmb_Baud_A->SetItemIndex(0);
    form->cmb_Baud_AChange();
    TValues changed = kFileSet;
    changed[14] = 48;
    seam->Clear();
    seam->saveResults.push_back(path);
    form->mnSave->trigger();
    EXPECT_TRUE(seam->messages.empty()) << seam->MessageTexts().join('\n').toStdString();
    EXPECT_EQ(ReadSet(path).values, changed);
}

// On a German desktop the decimal point is a comma. A loaded file's kept numbers (a fraction,
// one too large for a double, an array of them) come back at exit byte for byte, and the file
// loads again; the values on the wire, both ways, are the same as anywhere.
TEST_F(LoadSaveTest, UnderACommaLocaleKeptNumbersComeBackByteForByte)
{
    const TCommaLocale german;
    ASSERT_COMMA_LOCALE(german);
    const QByteArray kept = "\"Calib\":1.5,\"Huge\":1e99999,\"List\":[2.5,-0.125e-3,7],";
    WriteBytes(LastSettingsFile(), CompactSet(kFileSet, kept));
    OpenPort(); // a unit that has not answered yet: the offer comes, the set goes out
    seam->answers.push_back(true);
    form->tmStartCheckTimer();
    form->tmComState->stop();
    ASSERT_EQ(TableValues(*form), kFileSet);
    EXPECT_EQ(Sent(), WriteLines(kFileSet));
    // The unit's replies read as anywhere else.
    peer.Write("11,1,7\r\n" + ParamReplies(kFileSet));
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->fVersionMain == 1; }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->SettingsData[16].value == kFileSet[15]; }));
    EXPECT_EQ(TableValues(*form), kFileSet);
    form->close();
    EXPECT_TRUE(seam->messages.empty()) << seam->MessageTexts().join('\n').toStdString();

    const QByteArray saved = ReadBytes(LastSettingsFile());
    EXPECT_TRUE(saved.startsWith("\xEF\xBB\xBF{\r\n"
                                 "    \"Calib\": 1.5,\r\n"
                                 "    \"Huge\": 1e99999,\r\n"
                                 "    \"List\": [\r\n"
                                 "        2.5,\r\n"
                                 "        -0.125e-3,\r\n"
                                 "        7\r\n"
                                 "    ],\r\n"
                                 "    \"RaAtype\": 4,\r\n"))
        << saved.left(200).toStdString();
    EXPECT_EQ(ReadSet(LastSettingsFile()).values, kFileSet);
}

// A compact file with a long kept array loads; written in the file layout (a value a line) it
// would pass the bound of what is read. The exit says so and leaves the file, which the next
// start offers and loads again.
TEST_F(LoadSaveTest, ASaveThatWouldPassTheReadBoundIsRefusedAndTheFileStaysLoadable)
{
    QByteArray kept = "\"Kept\":[0";
    while (kept.size() < 558 * 1000)
        kept += ",0";
    kept += "],";
    const QByteArray compact = CompactSet(kFileSet, kept);
    ASSERT_LT(compact.size(), 1024 * 1024);
    WriteBytes(LastSettingsFile(), compact);
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        MakeForm();
        seam->answers.push_back(true);
        form->tmStartCheckTimer();
        form->tmComState->stop();
        EXPECT_EQ(TableValues(*form), kFileSet);
        seam->Clear();
        form->close();
        ASSERT_EQ(seam->messages.size(), 1u);
        EXPECT_TRUE(seam->messages[0].text.startsWith(
            QStringLiteral("EInOutError error raised, with message : File too large: a settings "
                           "file holds at most 1048576 bytes, and this one would take ")))
            << seam->messages[0].text.toStdString();
        EXPECT_TRUE(
            seam->messages[0].text.endsWith(QStringLiteral(" when writing ") + LastSettingsFile()));
        EXPECT_EQ(ReadBytes(LastSettingsFile()), compact);
    }
}

// The program's own question box: its text, icon and buttons, where it stands, and the answer
// each button gives. A guard closes any box left open, so the test can never hang on one.
TEST(StartCheckQuestion, TheQuestionBoxStandsWhereItIsPutAndAnswersYesOrNo)
{
    QWidget owner;
    owner.setGeometry(100, 50, 300, 200);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    for (const QMessageBox::StandardButton pressed : {QMessageBox::Yes, QMessageBox::No}) {
        SCOPED_TRACE(pressed == QMessageBox::Yes ? "Yes" : "No");
        bool seen = false;
        QPoint at;
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons buttons;
        QTimer answer;
        answer.setInterval(5);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            answer.stop();
            seen = true;
            at = box->pos();
            text = box->text();
            icon = box->icon();
            buttons = box->standardButtons();
            box->button(pressed)->click();
        });
        answer.start();
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] {
            if (QWidget *box = QApplication::activeModalWidget())
                box->close();
        });
        guard.start(10000);
        TQtUserSeam seam;
        const bool yes = seam.AskYesNo(
            &owner, QStringLiteral("Do you want to load the latest settings?"), QPoint(400, 350));
        ASSERT_TRUE(seen);
        EXPECT_EQ(yes, pressed == QMessageBox::Yes);
        EXPECT_EQ(at, QPoint(400, 350));
        EXPECT_EQ(text, QStringLiteral("Do you want to load the latest settings?"));
        EXPECT_EQ(icon, QMessageBox::Question);
        EXPECT_EQ(buttons, QMessageBox::StandardButtons(QMessageBox::Yes | QMessageBox::No));
    }
}

} // namespace
