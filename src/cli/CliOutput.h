// SPDX-License-Identifier: MIT
// Where tandor-cli's settings file goes, and in which form. A settings file on disk keeps the
// window's layout byte for byte (byte-order mark first, no line break after the closing
// brace). What goes to a pipe, a terminal or any other stream is read by tools (jq,
// python3 -m json.tool) and shells: no byte-order mark, and a line break at the end.
#pragma once

#include <QByteArray>
#include <QString>

// The output is standard output: no -o, "-o -", or a path that names the very file standard
// output is (/dev/stdout, /dev/fd/1, /proc/self/fd/1, a link to one of them).
bool OutputIsStandardOutput(const QString &file);

// Whether standard output is a regular file on disk (`> set.tconf`).
bool StandardOutputIsRegularFile();

// The bytes to write: fileBytes as they are for a regular file on disk; otherwise without the
// byte-order mark and ending with a line break (CR LF, as the file's other lines).
QByteArray SettingsBytesForOutput(const QByteArray &fileBytes, bool regularFile);
