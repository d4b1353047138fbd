// SPDX-License-Identifier: MIT
// Reads and writes settings files: one parameter set (the sixteen values) and the firmware
// version it belongs to, as a pretty-printed JSON object in UTF-8 with a byte-order mark.
//
// The manager keeps the document of the file last read (or an empty one), its own copy of the
// parameter table and the firmware version, and converts between the three. Pairs of a loaded
// file that are not parameters stay in the document, ahead of the parameters, and are written
// back by every later save until the next file is read.
#pragma once

#include "core/SetChecks.h"
#include "core/SettingsTable.h"
#include "storage/JsonDocument.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// A settings file read and checked whole, not yet taken by a manager: a file is loaded whole
// or not at all.
struct TSettingsFileContent
{
    TJsonValue document = TJsonValue::Object();
    // The sixteen parameters as the file gives them (a later pair of a name overrides an
    // earlier one); 0 for a parameter with a problem.
    TParamValues values{};
    // The file's firmware version, where it names one.
    std::optional<int32_t> major;
    std::optional<int32_t> minor;
    // Everything that keeps the file from being a complete parameter set: a syntax error (with
    // its line and column), nesting too deep, then the parameters in table order (missing, or
    // a value that is no 32-bit integer: a fraction, an exponent, text, null, true or false,
    // an array, an object), then the firmware version's pairs. Empty for a file that loads.
    std::vector<TValueRefusal> problems;
    // The file did not exist; the manager made it from its document, and nothing was read.
    bool created = false;
};

// The problems of a file's content for a unit of firmware major.minor: those of the content,
// then the values of the parameters read without a problem that this firmware does not take
// (core/SetChecks.h). The window's load and tandor-cli refuse a file with any.
std::vector<TValueRefusal> SetProblems(const TSettingsFileContent &content, int32_t major,
                                       int32_t minor);

// The one message for a refused file: "Cannot open file "<path>". ...", then a line for each
// problem.
QString RefusedFileMessage(const QString &path, const std::vector<TValueRefusal> &problems);

class TSettingsFileMngr
{
public:
    // The largest settings file read (1 MiB, some two thousand times a parameter set).
    static constexpr qint64 kMaxFileSize = 1024 * 1024;

    // An empty document, a zeroed table copy (no names, no setters) and firmware 0.0.
    TSettingsFileMngr();
    ~TSettingsFileMngr();
    TSettingsFileMngr(const TSettingsFileMngr &) = delete;
    TSettingsFileMngr &operator=(const TSettingsFileMngr &) = delete;

    // Shows one of the manager's messages in a modal box and returns when the user closed it.
    std::function<void(const QString &text)> ShowMessage;

    // Takes a copy of the whole table and the firmware version, and puts their eighteen pairs
    // at the end of the document (each replacing the first pair of its key).
    void UpdateSettings(const TSettingsData &new_data, int32_t major, int32_t minor);
    // Writes the document. The file is replaced as a whole or not at all: a failed save is
    // reported ("when writing") and leaves the file that was there. A document whose text
    // would be larger than kMaxFileSize is not written (a file the program could not read
    // back); that too is reported as a failed save. A link to a regular file is written
    // through; a device, fifo or socket (or a link to one) is never written.
    void SaveSettingsToFile(const QString &FileName);
    // Reads the file into the document, the values of the table copy and the firmware version,
    // all of them or nothing: a file that is no complete parameter set (see
    // TSettingsFileContent::problems) throws TError with RefusedFileMessage and changes
    // nothing. A missing file is created from the document with an empty "Contacts" array
    // added. Throws TError, changing nothing, when the file exists but cannot be opened or
    // read, is larger than kMaxFileSize, or memory runs out while it is read.
    void ReadSettingsfromFile(const QString &FileName);
    // What ReadSettingsfromFile does with the bytes of a file it has read. FileName only names
    // the file in messages; nothing is opened or written.
    void ReadSettingsFromBytes(const QByteArray &bytes, const QString &FileName);
    // The first half of ReadSettingsfromFile: the file read and checked, the manager unchanged
    // (but for a missing file, which is created as there). Throws TError as there when the file
    // cannot be read; a file that is no complete set comes back with its problems.
    TSettingsFileContent ReadSettingsContent(const QString &FileName);
    // The same from the bytes of a file. Throws TError only when memory runs out.
    TSettingsFileContent ContentFromBytes(const QByteArray &bytes, const QString &FileName) const;
    // The second half: takes a content without problems as the document, the values of the
    // table copy and the firmware version (where the file names one).
    void TakeSettings(TSettingsFileContent content);
    TSettingsRec GetSetting(int ix) const;
    int32_t GetMajor() const { return fFirmwareMajor; }
    int32_t GetMinor() const { return fFirmwareMinor; }

    const TJsonValue &Document() const { return fSettingsJSON; }

private:
    // Writes the document to the file atomically; empty on success, else the I/O error text.
    QString WriteDocument(const QString &FileName) const;
    void Show(const QString &text) const;

    TJsonValue fSettingsJSON = TJsonValue::Object();
    QString fSettingsFilename;
    TSettingsData fSettings;
    // The table's names as document keys (UTF-8), and the names they were made from.
    QString fKeySources[TSettingsData::Count + 1];
    std::string fKeys[TSettingsData::Count + 1];
    int32_t fFirmwareMajor = 0;
    int32_t fFirmwareMinor = 0;
};
