// SPDX-License-Identifier: MIT
#include "cli/CliOutput.h"

#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

bool OutputIsStandardOutput(const QString &file)
{
    // An empty path or "-" counts as standard output at once, without looking at the file system.
    if (file.isEmpty() || file == QLatin1String("-"))
        return true;
    struct stat out = {};
    struct stat named = {};
    // When standard output cannot be examined, any named path is taken as a file of its own.
    if (::fstat(STDOUT_FILENO, &out) != 0)
        return false;
    const QByteArray path = QFile::encodeName(file);
    // stat follows links: /dev/stdout -> /proc/self/fd/1 -> the pipe or terminal itself.
    if (::stat(path.constData(), &named) != 0)
        return false;
    // The same device and inode means the same file: "-o /dev/fd/1" while output goes to a pipe
    // names that pipe.
    return out.st_dev == named.st_dev && out.st_ino == named.st_ino;
}

bool StandardOutputIsRegularFile()
{
    struct stat out = {};
    return ::fstat(STDOUT_FILENO, &out) == 0 && S_ISREG(out.st_mode);
}

QByteArray SettingsBytesForOutput(const QByteArray &fileBytes, bool regularFile)
{
    if (regularFile)
        return fileBytes;
    QByteArray bytes = fileBytes;
    // Streams lose the UTF-8 byte-order mark, which tools such as jq refuse.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    // A text that already ends with a line break gets no second one.
    if (!bytes.endsWith('\n'))
        bytes += "\r\n";
    return bytes;
}
