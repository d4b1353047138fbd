// SPDX-License-Identifier: MIT
#include "storage/SettingsFileMngr.h"

#include "core/Errors.h"
#include "storage/JsonReader.h"
#include "storage/JsonWriter.h"
#include "storage/TextDecoding.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <new>
#include <optional>
#include <string_view>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

const std::string kFirmwareMajor = "FirmwareMajor";
const std::string kFirmwareMinor = "FirmwareMinor";
const std::string kContacts = "Contacts";

std::string Utf8(const QString &text)
{
    return text.toUtf8().toStdString();
}

// The texts the user sees for the causes of a failed write, after the error numbers of the
// platform.
QString InOutErrorText(int code)
{
#ifdef Q_OS_WIN
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
        return QStringLiteral("File not found");
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_FILENAME_EXCED_RANGE:
        return QStringLiteral("Invalid filename");
    case ERROR_TOO_MANY_OPEN_FILES:
        return QStringLiteral("Too many open files");
    case ERROR_ACCESS_DENIED:
        return QStringLiteral("File access denied");
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return QStringLiteral("Disk full");
    default:
        break;
    }
#else
    switch (code) {
    // Creating a file fails this way only when a folder of its path is missing or no folder.
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return QStringLiteral("Invalid filename");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("Too many open files");
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return QStringLiteral("File access denied");
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return QStringLiteral("Disk full");
    default:
        break;
    }
#endif
    return QStringLiteral("I/O error ") + QString::number(code);
}

int LastSystemError()
{
#ifdef Q_OS_WIN
    return static_cast<int>(::GetLastError());
#else
    return errno;
#endif
}

void ClearSystemError()
{
#ifdef Q_OS_WIN
    ::SetLastError(0);
#else
    errno = 0;
#endif
}

QString InOutMessage(const QString &ioText, const char *when, const QString &path)
{
    return QStringLiteral("EInOutError error raised, with message : ") + ioText +
           QLatin1String(when) + path;
}

// The error a file that exists but cannot be read raises; the caller shows it.
[[noreturn]] void ThrowCannotOpen(const QString &path, const QString &reason)
{
    throw TError(QStringLiteral("EFOpenError"),
                 QStringLiteral("Cannot open file \"") + path + QStringLiteral("\". ") + reason);
}

QByteArray ReadWholeFile(const QString &path, const QFileInfo &info)
{
    // Only plain files are read: a pipe would block the program and a device could deliver
    // bytes for ever.
    if (!info.isFile())
        ThrowCannotOpen(path, QStringLiteral("Not a regular file"));
    // A parameter set is about half a kilobyte; reading it costs a hundred times its size
    // at the peak. A file beyond the bound is refused before it is read, and the file is
    // read no further than the bound whatever its size said.
    const QString tooLarge =
        QStringLiteral("File too large: a settings file holds at most %1 bytes")
            .arg(TSettingsFileMngr::kMaxFileSize);
    if (info.size() > TSettingsFileMngr::kMaxFileSize)
        ThrowCannotOpen(path, tooLarge);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        ThrowCannotOpen(path, file.errorString());
    QByteArray bytes = file.read(TSettingsFileMngr::kMaxFileSize + 1);
    if (file.error() != QFileDevice::NoError)
        ThrowCannotOpen(path, file.errorString());
    if (bytes.size() > TSettingsFileMngr::kMaxFileSize)
        ThrowCannotOpen(path, tooLarge);
    return bytes;
}

// Whether a pair's key is the given name. Many names have the length of another (GainA and
// GainB, DetLevelA and ComType_A), and most of those differ in their last letter: it is looked
// at before the whole key is compared.
bool IsKey(const std::string &key, const std::string &name)
{
    return key.size() == name.size() && (key.empty() || key.back() == name.back()) && key == name;
}

// A JSON number whose text is a 32-bit signed decimal integer, or nothing.
std::optional<int32_t> ParseInteger(TJsonValue::TKind kind, std::string_view text)
{
    if (kind != TJsonValue::TKind::jkNumber)
        return std::nullopt;
    std::size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative)
        i = 1;
    if (i == text.size())
        return std::nullopt;
    int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return std::nullopt;
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > int64_t(std::numeric_limits<int32_t>::max()) + 1)
            return std::nullopt;
    }
    const int64_t result = negative ? -magnitude : magnitude;
    if (result > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return static_cast<int32_t>(result);
}

// Why a pair's value is not a parameter's value (a 32-bit signed decimal integer), or nothing
// when it is one.
std::optional<QString> ValueProblem(const TJsonValue &value)
{
    switch (value.Kind()) {
    case TJsonValue::TKind::jkNumber:
        if (ParseInteger(value.Kind(), value.Text()))
            return std::nullopt;
        return QStringLiteral("'") + QString::fromStdString(value.Text()) +
               QStringLiteral("' is not a valid integer value");
    case TJsonValue::TKind::jkString: {
        // Long texts are cut: the line names the value, it need not show all of it.
        constexpr qsizetype kShown = 40;
        QString text = QString::fromStdString(value.Text());
        if (text.size() > kShown)
            text = text.left(kShown) + QStringLiteral("...");
        return QStringLiteral("\"") + text + QStringLiteral("\" is text, not a number");
    }
    case TJsonValue::TKind::jkNull:
        return QStringLiteral("null is not a number");
    case TJsonValue::TKind::jkTrue:
        return QStringLiteral("true is not a number");
    case TJsonValue::TKind::jkFalse:
        return QStringLiteral("false is not a number");
    case TJsonValue::TKind::jkArray:
        return QStringLiteral("an array is not a number");
    case TJsonValue::TKind::jkObject:
        return QStringLiteral("an object is not a number");
    }
    return std::nullopt;
}

} // namespace

TSettingsFileMngr::TSettingsFileMngr() = default;

TSettingsFileMngr::~TSettingsFileMngr() = default;

void TSettingsFileMngr::Show(const QString &text) const
{
    if (ShowMessage)
        ShowMessage(text);
}

void TSettingsFileMngr::UpdateSettings(const TSettingsData &new_data, int32_t major, int32_t minor)
{
    fSettings = new_data;
    fFirmwareMajor = major;
    fFirmwareMinor = minor;
    // The keys in UTF-8, converted again only when a name changed (the window hands the same
    // table over at every change).
    for (int ix = TSettingsData::First; ix <= TSettingsData::Last; ++ix) {
        if (fKeySources[ix] != fSettings[ix].ParamName) {
            fKeySources[ix] = fSettings[ix].ParamName;
            fKeys[ix] = Utf8(fSettings[ix].ParamName);
        }
    }

    // Every pair of the set's keys goes, not only the first: a loaded file that holds a key
    // twice would otherwise carry the stale copy into every later save, ahead of the set.
    // One pass over the document, not one per key: the window saves after every change.
    fSettingsJSON.RemovePairsIf([this](const std::string &key) {
        if (IsKey(key, kFirmwareMajor) || IsKey(key, kFirmwareMinor))
            return true;
        for (int ix = TSettingsData::First; ix <= TSettingsData::Last; ++ix) {
            if (IsKey(key, fKeys[ix]))
                return true;
        }
        return false;
    });

    fSettingsJSON.ReservePairs(fSettingsJSON.Pairs().size() + TSettingsData::Count + 2);
    for (int ix = TSettingsData::First; ix <= TSettingsData::Last; ++ix)
        fSettingsJSON.AddPair(fKeys[ix], TJsonValue::Integer(fSettings[ix].value));
    fSettingsJSON.AddPair(kFirmwareMajor, TJsonValue::Integer(major));
    fSettingsJSON.AddPair(kFirmwareMinor, TJsonValue::Integer(minor));
}

QString TSettingsFileMngr::WriteDocument(const QString &FileName) const
{
    if (FileName.isEmpty())
        return QStringLiteral("Invalid filename");
    // QSaveFile says so without an error number in both of these cases.
    const QFileInfo info(FileName);
    if (info.isDir() || (info.exists() && !info.isWritable()))
        return QStringLiteral("File access denied");
    // QSaveFile follows a link and renames the new file over what it leads to: a link to a
    // regular file is written through and stays a link. A device, fifo or socket (or a link
    // to one) would be replaced by a regular file, or the write fail at every save; such an
    // entry is never written.
    if (info.exists() && !info.isFile())
        return QStringLiteral("Not a regular file");

    // The new text goes to a temporary file beside the target, which replaces the target only
    // once it is complete: a full disk or a vanished folder leaves the old file as it was.
    const QByteArray bytes = WriteSettingsJson(fSettingsJSON);
    // Kept pairs of a loaded file are written one value a line and indented: a compact file
    // near the read bound may grow past it. Such a file is not written, so that every file the
    // program writes reads back, and the file that was there stays.
    if (bytes.size() > kMaxFileSize)
        return QStringLiteral("File too large: a settings file holds at most %1 bytes, and "
                              "this one would take %2")
            .arg(kMaxFileSize)
            .arg(bytes.size());
    QSaveFile file(FileName);
    ClearSystemError();
    // Unbuffered, so that a failing write reports at once, with its error number.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return InOutErrorText(LastSystemError());
    ClearSystemError();
    const qint64 written = file.write(bytes);
    if (written != bytes.size()) {
        const int code = LastSystemError();
        file.cancelWriting();
        // Fewer bytes stored than given: the disk (or the space allowed) is full.
        return written >= 0 ? QStringLiteral("Disk full") : InOutErrorText(code);
    }
    ClearSystemError();
    if (!file.commit())
        return InOutErrorText(LastSystemError());
    return {};
}

void TSettingsFileMngr::SaveSettingsToFile(const QString &FileName)
{
    const QString ioText = WriteDocument(FileName);
    if (!ioText.isEmpty())
        Show(InOutMessage(ioText, " when writing ", FileName));
}

void TSettingsFileMngr::ReadSettingsfromFile(const QString &FileName)
{
    TSettingsFileContent content = ReadSettingsContent(FileName);
    if (content.created)
        return;
    if (!content.problems.empty())
        throw TError(QStringLiteral("EFOpenError"), RefusedFileMessage(FileName, content.problems));
    TakeSettings(std::move(content));
}

void TSettingsFileMngr::ReadSettingsFromBytes(const QByteArray &bytes, const QString &FileName)
{
    TSettingsFileContent content = ContentFromBytes(bytes, FileName);
    if (!content.problems.empty())
        throw TError(QStringLiteral("EFOpenError"), RefusedFileMessage(FileName, content.problems));
    TakeSettings(std::move(content));
}

TSettingsFileContent TSettingsFileMngr::ReadSettingsContent(const QString &FileName)
{
    fSettingsFilename = FileName;
    const QFileInfo info(FileName);
    if (!info.exists() || info.isDir()) {
        // A missing file is made from what the manager holds, with an (unused) contact list.
        fSettingsJSON.AddPair(kContacts, TJsonValue::Array());
        const QString ioText = WriteDocument(FileName);
        if (!ioText.isEmpty())
            Show(InOutMessage(ioText, " when rewriting ", FileName));
        TSettingsFileContent created;
        created.created = true;
        return created;
    }

    QByteArray bytes;
    try {
        bytes = ReadWholeFile(FileName, info);
    } catch (const std::bad_alloc &) {
        ThrowCannotOpen(FileName, QStringLiteral("Out of memory"));
    }
    return ContentFromBytes(bytes, FileName);
}

TSettingsFileContent TSettingsFileMngr::ContentFromBytes(const QByteArray &bytes,
                                                         const QString &FileName) const
{
    TSettingsFileContent content;
    TJsonReadResult read;
    try {
        const QByteArray text = FileTextToUtf8(bytes);
        read = ReadJsonObject(
            std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
    } catch (const std::bad_alloc &) {
        // Not the end of the text: the pairs after the point where memory ran out are not
        // missing, and the file must not be taken for one that lacks them.
        ThrowCannotOpen(FileName, QStringLiteral("Out of memory"));
    }
    content.document = std::move(read.document);

    // The file as a whole first: where reading stopped short of the closing brace, every pair
    // after that point is unknown, and the parameters among them are not missing but unread.
    if (!read.syntaxError.isEmpty())
        content.problems.push_back({0, QStringLiteral("line %1, column %2: %3")
                                           .arg(read.errorLine)
                                           .arg(read.errorColumn)
                                           .arg(read.syntaxError)});
    if (!read.nestingError.isEmpty())
        content.problems.push_back({0, read.nestingError});

    // One pass over the pairs: the problems of each parameter (every pair of its name is
    // looked at), then the table's order for the list.
    std::vector<TValueRefusal> byParameter[TSettingsData::Count + 1];
    bool present[TSettingsData::Count + 1] = {};
    std::vector<TValueRefusal> firmware;
    for (const TJsonPair &pair : content.document.Pairs()) {
        int index = 0;
        for (int ix = TSettingsData::First; ix <= TSettingsData::Last; ++ix) {
            // A manager that never took a table has no names: no pair is a parameter.
            if (!fKeys[ix].empty() && IsKey(pair.key, fKeys[ix])) {
                index = ix;
                break;
            }
        }
        const bool isMajor = IsKey(pair.key, kFirmwareMajor);
        const bool isMinor = IsKey(pair.key, kFirmwareMinor);
        if (index == 0 && !isMajor && !isMinor)
            continue; // kept as it is, whatever it holds
        const std::optional<QString> problem = ValueProblem(pair.value);
        if (index != 0) {
            present[index] = true;
            if (problem)
                byParameter[index].push_back({index, *problem});
            else
                content.values[size_t(index - 1)] =
                    *ParseInteger(pair.value.Kind(), pair.value.Text());
            continue;
        }
        if (problem) {
            firmware.push_back(
                {0, QString::fromStdString(pair.key) + QStringLiteral(": ") + *problem});
            continue;
        }
        (isMajor ? content.major : content.minor) =
            *ParseInteger(pair.value.Kind(), pair.value.Text());
    }
    // A file that stopped short says so once; the parameters it did not reach are not listed.
    const bool whole = read.syntaxError.isEmpty() && read.nestingError.isEmpty();
    for (int ix = TSettingsData::First; ix <= TSettingsData::Last; ++ix) {
        if (!present[ix] && whole)
            content.problems.push_back({ix, QStringLiteral("missing from the file")});
        for (TValueRefusal &problem : byParameter[ix]) {
            content.values[size_t(ix - 1)] = 0;
            content.problems.push_back(std::move(problem));
        }
    }
    for (TValueRefusal &problem : firmware)
        content.problems.push_back(std::move(problem));
    return content;
}

void TSettingsFileMngr::TakeSettings(TSettingsFileContent content)
{
    fSettingsJSON = std::move(content.document);
    for (int ix = TSettingsData::First; ix <= TSettingsData::Last; ++ix)
        fSettings[ix].value = content.values[size_t(ix - 1)];
    if (content.major)
        fFirmwareMajor = *content.major;
    if (content.minor)
        fFirmwareMinor = *content.minor;
}

TSettingsRec TSettingsFileMngr::GetSetting(int ix) const
{
    return fSettings[ix];
}

std::vector<TValueRefusal> SetProblems(const TSettingsFileContent &content, int32_t major,
                                       int32_t minor)
{
    std::vector<TValueRefusal> problems = content.problems;
    bool unread[TSettingsData::Count + 1] = {};
    bool fileProblem = false;
    for (const TValueRefusal &problem : content.problems) {
        if (TSettingsData::IsValidIndex(problem.index))
            unread[problem.index] = true;
        else
            fileProblem = true;
    }
    // Values the read did not get are not checked: their 0 is no value of the file's. A file
    // that stopped short (or whose firmware version is unreadable) has no set to check: the
    // pairs it did not reach could override any value read.
    if (fileProblem)
        return problems;
    for (TValueRefusal &refusal : CheckValuesForFirmware(content.values, major, minor)) {
        if (!unread[refusal.index])
            problems.push_back(std::move(refusal));
    }
    return problems;
}

QString RefusedFileMessage(const QString &path, const std::vector<TValueRefusal> &problems)
{
    QString text = QStringLiteral("Cannot open file \"") + path +
                   QStringLiteral("\". It is not a complete parameter set that the interface "
                                  "takes; nothing was loaded and nothing was sent:");
    for (const TValueRefusal &problem : problems)
        text += QStringLiteral("\n  ") + RefusalLine(problem);
    return text;
}
