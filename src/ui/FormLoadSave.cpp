// SPDX-License-Identifier: MIT
// Saving the parameter set to a file, loading one from a file into the table, the controls and
// the interface, and the offer of the last settings shortly after start-up.
#include "ui/TandorMain.h"

#include "core/Errors.h"
#include "link/Conversation.h"
#include "storage/SettingsFileMngr.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTimer>

#include <utility>

namespace {

const QString kLastSettingsName = QStringLiteral("TandorLastSettings.tconf");

// The default suffix goes on a name typed without one. The dialog does so itself; doing it
// again here keeps it true whatever dialog the seam shows. A name without a suffix that names
// an existing file is opened as it is.
QString WithDefaultSuffix(const QString &path, const QString &suffix, bool forSaving)
{
    if (suffix.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    if (!forSaving && QFileInfo(path).isFile())
        return path;
    return path + QLatin1Char('.') + suffix;
}

// The folder of the chosen file, with the separator at its end.
QString FolderOf(const QString &path)
{
    QString folder = QFileInfo(path).absolutePath();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return QDir::toNativeSeparators(folder);
}

bool FileExists(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() && !info.isDir();
}

} // namespace

void TMerrowMainForm::mnLoadClick()
{
    OpenDialog1.initialDir = fLastFolder;
    QString path = Seam().GetOpenFileName(this, OpenDialog1);
    if (path.isEmpty())
        return;
    path = WithDefaultSuffix(path, OpenDialog1.defaultSuffix, false);
    fLastFolder = FolderOf(path);
    LoadSettingsFile(path);
}

void TMerrowMainForm::mnSaveClick()
{
    SaveDialog1.initialDir = fLastFolder;
    QString path = Seam().GetSaveFileName(this, SaveDialog1);
    if (path.isEmpty())
        return;
    path = WithDefaultSuffix(path, SaveDialog1.defaultSuffix, true);
    fLastFolder = FolderOf(path);
    // Zeros that stand in for values not read yet are no set: saved, they would be loaded
    // and sent to a unit some day.
    if (!fKnownParams.Complete()) {
        Seam().ShowMessage(this, TMessageKind::Error,
                           QStringLiteral("Cannot save file \"%1\". %2 of the 16 parameters are "
                                          "not read from the interface yet; nothing was written")
                               .arg(path)
                               .arg(fKnownParams.Unknown()));
        return;
    }
    SaveSettingsFile(path);
}

void TMerrowMainForm::SaveSettingsFile(const QString &path)
{
    if (path.isEmpty()) {
        // Only the last settings have no path, and only when the desktop names no documents
        // folder.
        Seam().ShowMessage(this, TMessageKind::Plain,
                           QStringLiteral("EInOutError error raised, with message : Invalid "
                                          "filename when writing the last settings: there is "
                                          "no documents folder"));
        return;
    }
    // The firmware version is the one the controls are adapted to.
    SettingsFileManager->UpdateSettings(SettingsData, fVersionMain, fVersionMinor);
    SettingsFileManager->SaveSettingsToFile(path);
}

void TMerrowMainForm::LoadSettingsFile(const QString &path)
{
    // The load's message boxes run the message loop, where a termination signal may close
    // the window. That close waits until the load has ended (closeEvent), so that the exit
    // saves what the window shows and not the set from before the load.
    ++fLoadsRunning;
    const auto loadEnded = qScopeGuard([this] {
        if (--fLoadsRunning == 0 && std::exchange(fCloseAfterLoad, false))
            QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    });
    // The file is read and checked whole before anything changes: a file that is no
    // complete set for the firmware that would take it changes nothing, not the table, the
    // controls, the firmware version or the interface, and sends nothing.
    TSettingsFileContent content;
    try {
        content = SettingsFileManager->ReadSettingsContent(path);
    } catch (const TError &e) {
        // A file that cannot be read changes nothing either.
        Seam().ShowMessage(this, TMessageKind::Error, e.Message());
        return;
    }
    if (content.created)
        return; // it was not there: made from the set in use, as the manager does
    // The firmware that takes the set: the connected interface's, or, with none connected,
    // the version the controls will follow, the file's own (or the one the manager holds
    // when the file names none).
    const bool followsFile = Conversation::FileFirmwareApplies(ConversationNow());
    const int32_t major =
        followsFile ? content.major.value_or(SettingsFileManager->GetMajor()) : fVersionMain;
    const int32_t minor =
        followsFile ? content.minor.value_or(SettingsFileManager->GetMinor()) : fVersionMinor;
    const std::vector<TValueRefusal> problems = SetProblems(content, major, minor);
    if (!problems.empty()) {
        Seam().ShowMessage(this, TMessageKind::Error, RefusedFileMessage(path, problems));
        return;
    }
    SettingsFileManager->TakeSettings(std::move(content));
    fKnownParams.KnowAll();

    // Whole records: names, ranges and setters as the manager last took them, the values as
    // read, without a range check.
    for (int ix = TSettingsData::First; ix <= TSettingsData::Last; ++ix)
        SettingsData[ix] = SettingsFileManager->GetSetting(ix);

    // With no interface connected the controls follow the firmware the set was saved for;
    // a connected interface's version stays in force.
    if (followsFile)
        ApplyFirmwareVersion(SettingsFileManager->GetMajor(), SettingsFileManager->GetMinor());

    // No tick may poll while the set goes out; afterwards the cycle reads it all back.
    StepConversation(ConversationEvent::LoadBegins{});
    StepConversation(ConversationEvent::LoadEnds{});

    for (int ix = TSettingsData::First; ix <= TSettingsData::Last; ++ix) {
        // A copy: the setter stores into the very record it came from.
        const TSettingsRec rec = SettingsData[ix];
        if (rec.Setter)
            rec.Setter(rec.value, ix);
    }
    RepaintNow();
}

void TMerrowMainForm::tmStartCheckTimer()
{
    tmStartCheck->stop();
    // Offered only while no interface has answered: a connected one holds its own settings.
    if (!FileExists(LastSettingsPath()) || !Conversation::OffersLastSettings(ConversationNow()))
        return;
    const QPoint topLeft = frameGeometry().topLeft() + QPoint(300, 300);
    if (Seam().AskYesNo(this, QStringLiteral("Do you want to load the latest settings?"), topLeft))
        LoadSettingsFile(LastSettingsPath());
}

QString TMerrowMainForm::LastSettingsPath() const
{
    if (!fUserDataFolder.isEmpty())
        return fUserDataFolder + QDir::separator() + kLastSettingsName;
    // A documents folder that could not be made: the file's place in it all the same, so
    // that the exit's message names the path it tried. With no documents folder at all there
    // is no last-settings file: the name alone would put it at the root of the file system.
    if (fDocumentsFolderWanted.isEmpty())
        return QString();
    return fDocumentsFolderWanted + QDir::separator() + kLastSettingsName;
}
