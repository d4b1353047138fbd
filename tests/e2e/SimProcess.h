// SPDX-License-Identifier: MIT
// tandor-sim as a child process of a test, and a probe of the message loop's delays.
#pragma once

#include "core/PortPaths.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>

inline QString SimPath()
{
    const QString fromEnv = qEnvironmentVariable("TANDOR_SIM");
    if (!fromEnv.isEmpty())
        return fromEnv;
    return QCoreApplication::applicationDirPath() +
           QStringLiteral("/../../tools/tandor-sim/tandor-sim");
}

// tandor-sim as a child process, telling the test every command it receives.
class TSimProcess
{
public:
    explicit TSimProcess(QString port, QStringList options = {})
        : fPort(std::move(port)), fOptions(std::move(options))
    {}
    ~TSimProcess() { Stop(); }

    bool Start()
    {
        fOutput.clear();
        fProcess.setProgram(SimPath());
        fProcess.setArguments(
            QStringList{QStringLiteral("--port"), fPort, QStringLiteral("--verbose")} + fOptions);
        fProcess.setProcessChannelMode(QProcess::SeparateChannels);
        fProcess.start();
        if (!fProcess.waitForStarted(5000))
            return false;
        const QString link = VirtualPortsFolder() + QLatin1Char('/') + fPort;
        return QTest::qWaitFor(
            [&] { return QFileInfo(link).isSymLink() && QFileInfo::exists(link); }, 5000);
    }

    // SIGTERM, as a user's Ctrl-C would: the simulator removes its port and exits.
    void Stop()
    {
        if (fProcess.state() == QProcess::NotRunning)
            return;
        fProcess.terminate();
        if (!fProcess.waitForFinished(5000)) {
            fProcess.kill();
            fProcess.waitForFinished(2000);
        }
    }

    // SIGKILL, as a crash or a pulled USB hub would leave it: the port's link stays behind,
    // its far end gone.
    void Kill()
    {
        if (fProcess.state() == QProcess::NotRunning)
            return;
        fProcess.kill();
        fProcess.waitForFinished(5000);
    }

    // The commands received so far, one per line, in order.
    QStringList Commands()
    {
        fOutput += fProcess.readAllStandardOutput();
        QStringList lines = QString::fromLatin1(fOutput).split(QLatin1Char('\n'));
        lines.removeAll(QString());
        return lines;
    }

    QProcess &Process() { return fProcess; }

private:
    QString fPort;
    QStringList fOptions;
    QProcess fProcess;
    QByteArray fOutput;
};

// The simulator's commands once the last one is in: it tells them through a pipe that is read
// from the message loop.
inline QStringList CommandsThrough(TSimProcess &sim, const QString &last)
{
    QStringList commands;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            commands = sim.Commands();
            return !commands.isEmpty() && commands.last() == last;
        },
        5000))
        << commands.join(QLatin1Char(' ')).toStdString();
    return commands;
}

// Whether the message loop keeps running posted calls while something else goes on: calls
// are posted one after another, each once the one before has run. A loop caught in one
// endless read runs none. How long each one waited is a figure for the benchmark
// (bench_live flood), not a pass mark.
class TLoopProbe
{
public:
    // Posts calls until done() holds, for at most timeoutMs; true when every call ran and done()
    // came to hold.
    bool RunsUntil(const std::function<bool()> &done, int timeoutMs)
    {
        const QDeadlineTimer deadline(timeoutMs);
        while (!done()) {
            if (deadline.hasExpired() || !Runs(1))
                return false;
        }
        return true;
    }
    bool Runs(int calls)
    {
        for (int i = 0; i < calls; ++i) {
            bool ran = false;
            QTimer::singleShot(0, [&] { ran = true; });
            if (!QTest::qWaitFor([&] { return ran; }, 5000))
                return false;
            ++fDone;
        }
        return true;
    }
    int fDone = 0; // calls that ran
};
