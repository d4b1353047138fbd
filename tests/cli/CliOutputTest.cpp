// SPDX-License-Identifier: MIT
// Where tandor-cli's settings file goes and in which form: the file's own bytes on disk, and
// for a pipe or terminal the same JSON without the byte-order mark and with a final line break.
#include "cli/CliOutput.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

namespace {

TEST(CliOutput, AStreamGetsNoByteOrderMarkAndAFinalLineBreak)
{
    struct Row
    {
        const char *name;
        QByteArray file;
        bool regular;
        QByteArray expected;
    };
    const QByteArray layout = "\xEF\xBB\xBF{\r\n    \"RaAtype\": 0\r\n}";
    const Row rows[] = {
        {"regular file: the file's bytes", layout, true, layout},
        {"stream: mark off, CR LF on", layout, false, "{\r\n    \"RaAtype\": 0\r\n}\r\n"},
        {"stream, no mark to take off", "{}", false, "{}\r\n"},
        {"stream, a line break there already", "{}\n", false, "{}\n"},
        {"a mark inside stays", "{\"a\": \"\xEF\xBB\xBF\"}", false,
         "{\"a\": \"\xEF\xBB\xBF\"}\r\n"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(SettingsBytesForOutput(row.file, row.regular), row.expected);
    }
}

// Standard output is redirected to a file of the test's own, so that its names can be tried.
TEST(CliOutput, NamesOfStandardOutputAreStandardOutput)
{
    const QString path = TestHome() + QStringLiteral("/cli-stdout.txt");
    const QString other = TestHome() + QStringLiteral("/cli-other.txt");
    QFile(other).open(QIODevice::WriteOnly);
    std::fflush(stdout);
    const int saved = ::dup(STDOUT_FILENO);
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ::dup2(fd, STDOUT_FILENO);
    ::close(fd);
    const bool dash = OutputIsStandardOutput(QStringLiteral("-"));
    const bool none = OutputIsStandardOutput(QString());
    const bool devStdout = OutputIsStandardOutput(QStringLiteral("/dev/stdout"));
    const bool fd1 = OutputIsStandardOutput(QStringLiteral("/dev/fd/1"));
    const bool itself = OutputIsStandardOutput(path);
    const bool otherFile = OutputIsStandardOutput(other);
    const bool missing = OutputIsStandardOutput(TestHome() + QStringLiteral("/none.tconf"));
    const bool regular = StandardOutputIsRegularFile();
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    EXPECT_TRUE(dash);
    EXPECT_TRUE(none);
    EXPECT_TRUE(devStdout);
    EXPECT_TRUE(fd1);
    EXPECT_TRUE(itself);
    EXPECT_FALSE(otherFile);
    EXPECT_FALSE(missing);
    EXPECT_TRUE(regular);

    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const int saved2 = ::dup(STDOUT_FILENO);
    ::dup2(pipeFds[1], STDOUT_FILENO);
    const bool pipeRegular = StandardOutputIsRegularFile();
    const bool pipeDevStdout = OutputIsStandardOutput(QStringLiteral("/dev/stdout"));
    ::dup2(saved2, STDOUT_FILENO);
    ::close(saved2);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    EXPECT_FALSE(pipeRegular);
    EXPECT_TRUE(pipeDevStdout);
}

} // namespace
