// SPDX-License-Identifier: MIT
#include "ports/PortProbe.h"

#include "PortHolders.h"
#include "support/DeviceNodes.h"
#include "support/PtyPeer.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSerialPort>

#include <cstring>
#include <functional>
#include <memory>
#include <termios.h>
#include <unistd.h>

namespace {

bool Free(const QString &path)
{
    return ProbePorts({path}).at(0);
}

TEST(SerialLockFile, NameFollowsThePathGiven)
{
    const struct
    {
        QString path;
        QString lockName;
    } cases[] = {
        {QStringLiteral("/dev/ttyUSB0"), QStringLiteral("LCK..ttyUSB0")},
        {QStringLiteral("/dev/pts/3"), QStringLiteral("LCK..pts_3")},
        {QStringLiteral("ttyS0"), QStringLiteral("LCK..ttyS0")},
        {QStringLiteral("/run/user/1000/tandor/ports/sim0"),
         QStringLiteral("LCK.._run_user_1000_tandor_ports_sim0")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SerialLockFileName(c.path), c.lockName) << qPrintable(c.path);
}

// Qt SerialPort takes a lock file for every port it opens; the probe must look for the very
// file Qt makes, under the name Qt gives it, for the link and for its target alike.
TEST(SerialLockFile, IsTheOneQtSerialPortTakes)
{
    TPtyPeer peer(QStringLiteral("lockpeer"));
    ASSERT_TRUE(peer.IsValid());
    for (const QString &path : {peer.LinkPath(), peer.SlavePath()}) {
        SCOPED_TRACE(qPrintable(path));
        ASSERT_FALSE(HeldByLockFile(path));
        QSerialPort port(path);
        ASSERT_TRUE(port.open(QIODevice::ReadWrite)) << qPrintable(port.errorString());
        bool found = false;
        for (const QString &folder : SerialLockFolders())
            found =
                found || QFileInfo::exists(folder + QLatin1Char('/') + SerialLockFileName(path));
        EXPECT_TRUE(found);
        EXPECT_TRUE(HeldByLockFile(path));
        port.close();
        EXPECT_FALSE(HeldByLockFile(path));
    }
}

TEST(SerialLockFile, CountsOnlyForAnOwnerThatHoldsTheDevice)
{
    const TLockFacts none;
    struct Case
    {
        const char *why;
        TLockFacts facts;
        bool counts;
    };
    // alive, seen, has device, same user, uses a terminal, fresh
    const Case cases[] = {
        {"dead owner", {false, true, true, true, true, true}, false},
        {"the owner has the device open", {true, true, true, false, false, false}, true},
        {"a reused number: alive, seen, without the device",
         {true, true, false, true, true, false},
         false},
        {"a lock just taken by a terminal program of the lock's user",
         {true, true, false, true, true, true},
         true},
        {"just taken, but by a process that uses no terminal",
         {true, true, false, true, false, true},
         false},
        {"planted for another user's process", {true, true, false, false, true, true}, false},
        {"hidden owner of the lock's user that uses a terminal",
         {true, false, false, true, true, false},
         true},
        {"hidden owner of another user", {true, false, false, false, true, false}, false},
        {"hidden owner that uses no terminal", {true, false, false, true, false, true}, false},
    };
    EXPECT_FALSE(LockCounts(none));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(LockCounts(c.facts), c.counts);
    }
}

// Lock files in a folder of the test's own. A lock counts when its owner has the device open,
// or, while fresh, when a terminal program of the lock's own user took it to open the device
// next; a stale lock whose number a process reused, a planted one, and one of a dead process
// hide nothing: the port is listed and opens.
TEST(SerialLockFile, HoldsThePortOnlyForAnOwnerThatHasOrIsAboutToOpenIt)
{
    const TPrivateLockFolder locks;
    TPtyPeer peer(QStringLiteral("lockrule"));
    TPtyPeer otherLine(QStringLiteral("lockother"));
    ASSERT_TRUE(peer.IsValid() && otherLine.IsValid());
    // A terminal program that has another line open and not this one.
    TOtherProgramHolding terminalUser(otherLine.SlavePath());
    ASSERT_TRUE(terminalUser.Holding());
    const qint64 stale = 3600;
    struct Case
    {
        const char *why;
        std::function<qint64()> owner;
        int ageSeconds;
        int uid;
        bool held;
    };
    std::unique_ptr<TOtherProgramHolding> holder;
    const Case cases[] = {
        {"the owner has the device open",
         [&] {
             holder = std::make_unique<TOtherProgramHolding>(peer.SlavePath());
             return holder->Holding() ? holder->Pid() : 0;
         },
         int(stale), -1, true},
        {"fresh, taken by a terminal program about to open it", [&] { return terminalUser.Pid(); },
         0, -1, true},
        {"stale, its number now a terminal program's", [&] { return terminalUser.Pid(); },
         int(stale), -1, false},
        {"planted for a process of another user", [&] { return terminalUser.Pid(); }, 0, 65534,
         false},
        {"naming this test's parent, which has no such device", [] { return qint64(::getppid()); },
         int(stale), -1, false},
        {"of a dead process", [] { return qint64(4999999); }, 0, -1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        const qint64 pid = c.owner();
        ASSERT_GT(pid, 0);
        for (const QString &path : {peer.LinkPath(), peer.SlavePath()}) {
            const QString lock = locks.Lock(path, pid, c.ageSeconds, c.uid);
            ASSERT_FALSE(lock.isEmpty());
            EXPECT_EQ(HeldByLockFile(path), c.held) << qPrintable(path);
            if (!holder) {
                EXPECT_EQ(Free(peer.LinkPath()), !c.held) << qPrintable(path);
            }
            QFile::remove(lock);
        }
        holder.reset();
    }
}

TEST(PortProbe, FreePseudoTerminalPassesThroughLinkAndTarget)
{
    TPtyPeer peer(QStringLiteral("freepeer"));
    ASSERT_TRUE(peer.IsValid());
    EXPECT_EQ(ProbePorts({peer.LinkPath(), peer.SlavePath()}), (std::vector<bool>{true, true}));
}

// The other program takes neither a lock file nor TIOCEXCL (which root would ignore anyway):
// only its open descriptor, seen through /proc, shows the port in use.
TEST(PortProbe, PortHeldOpenByAnotherProgramIsNotFree)
{
    TPtyPeer peer(QStringLiteral("heldpeer"));
    ASSERT_TRUE(peer.IsValid());
    TOtherProgramHolding holder(peer.SlavePath());
    ASSERT_TRUE(holder.Holding());
    EXPECT_EQ(ProbePorts({peer.LinkPath(), peer.SlavePath()}), (std::vector<bool>{false, false}));
    holder.Stop();
    EXPECT_EQ(ProbePorts({peer.LinkPath(), peer.SlavePath()}), (std::vector<bool>{true, true}));
}

// This program's own open port is in use too, whichever of the two paths it was opened by;
// a lock file alone would only cover the path it was opened through.
TEST(PortProbe, PortThisProgramHasOpenIsNotFree)
{
    TPtyPeer peer(QStringLiteral("ownpeer"));
    ASSERT_TRUE(peer.IsValid());
    QSerialPort port(peer.LinkPath());
    ASSERT_TRUE(port.open(QIODevice::ReadWrite));
    EXPECT_EQ(ProbePorts({peer.LinkPath(), peer.SlavePath()}), (std::vector<bool>{false, false}));
    port.close();
    EXPECT_EQ(ProbePorts({peer.LinkPath(), peer.SlavePath()}), (std::vector<bool>{true, true}));
}

TEST(PortProbe, FarEndKeepingItsSlaveOpenDoesNotHoldThePort)
{
    TFarEndKeepingSlave farEnd;
    ASSERT_FALSE(farEnd.SlavePath().isEmpty());
    EXPECT_TRUE(Free(farEnd.SlavePath()));
    TOtherProgramHolding user(farEnd.SlavePath());
    ASSERT_TRUE(user.Holding());
    EXPECT_FALSE(Free(farEnd.SlavePath()));
}

// The probe must not leave its mark on a port in use: the line settings stay as the user set
// them and the port keeps working.
TEST(PortProbe, LeavesAPortInUseUndisturbed)
{
    TPtyPeer peer(QStringLiteral("busypeer"));
    ASSERT_TRUE(peer.IsValid());
    QSerialPort port(peer.LinkPath());
    ASSERT_TRUE(port.open(QIODevice::ReadWrite));
    ASSERT_TRUE(port.setBaudRate(QSerialPort::Baud115200));
    termios before{};
    ASSERT_EQ(::tcgetattr(int(port.handle()), &before), 0);
    for (int i = 0; i < 3; ++i)
        ProbePorts({peer.LinkPath(), peer.SlavePath()});
    termios after{};
    ASSERT_EQ(::tcgetattr(int(port.handle()), &after), 0);
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
    EXPECT_TRUE(port.isOpen());
    peer.Write("ping");
    EXPECT_TRUE(QTest::qWaitFor([&] { return port.bytesAvailable() >= 4; }, 5000));
    EXPECT_EQ(port.readAll(), QByteArray("ping"));
}

TEST(PortProbe, WhatIsNoTerminalOrNotThereIsNotAPort)
{
    const QString folder = TestHome() + QStringLiteral("/probe");
    QDir().mkpath(folder);
    QFile plain(folder + QStringLiteral("/plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    QFile::link(QStringLiteral("/dev/null"), folder + QStringLiteral("/null"));
    QFile::link(folder + QStringLiteral("/gone"), folder + QStringLiteral("/dangling"));
    QFile::link(QStringLiteral("/dev/ptmx"), folder + QStringLiteral("/ptmx"));

    const struct
    {
        const char *label;
        QString path;
    } cases[] = {
        {"missing", folder + QStringLiteral("/missing")},
        {"plain file", folder + QStringLiteral("/plain")},
        {"folder", folder},
        {"character device that is no terminal", folder + QStringLiteral("/null")},
        {"dangling link", folder + QStringLiteral("/dangling")},
        {"pseudo-terminal multiplexer", folder + QStringLiteral("/ptmx")},
        {"controlling terminal", QStringLiteral("/dev/tty")},
        {"empty path", QString()},
    };
    for (const auto &c : cases)
        EXPECT_FALSE(Free(c.path)) << c.label;
}

// Only serial terminals count, decided from the node: device nodes with the numbers of
// /dev/null, /dev/zero, /dev/tty, /dev/console, /dev/ptmx and two virtual consoles, made in the
// test's own folder and never opened, are none; a pseudo-terminal is one, through its link too.
TEST(PortProbe, OnlySerialTerminalsAreSerialDeviceNodes)
{
    const struct
    {
        const char *name;
        unsigned majorNumber;
        unsigned minorNumber;
    } nodes[] = {
        {"null", 1, 3}, {"zero", 1, 5}, {"tty", 5, 0},  {"console", 5, 1},
        {"ptmx", 5, 2}, {"tty0", 4, 0}, {"tty1", 4, 1},
    };
    TOpenWatch watch(TDeviceNode::Folder());
    ASSERT_TRUE(watch.IsValid());
    for (const auto &n : nodes) {
        SCOPED_TRACE(n.name);
        const TDeviceNode node(QString::fromLatin1(n.name), n.majorNumber, n.minorNumber);
        if (!node.Made())
            GTEST_SKIP() << "making device nodes needs root";
        EXPECT_FALSE(IsSerialDeviceNode(node.Path()));
    }
    EXPECT_EQ(watch.Opened(), QStringList());
    TPtyPeer peer(QStringLiteral("nodepeer"));
    ASSERT_TRUE(peer.IsValid());
    EXPECT_TRUE(IsSerialDeviceNode(peer.SlavePath()));
    EXPECT_TRUE(IsSerialDeviceNode(peer.LinkPath()));
}

TEST(PortProbe, PseudoTerminalWhoseFarEndClosedIsNotAPort)
{
    TPtyPeer peer(QStringLiteral("closedpeer"));
    ASSERT_TRUE(peer.IsValid());
    const QString slave = peer.SlavePath();
    peer.CloseMaster();
    EXPECT_FALSE(Free(peer.LinkPath()));
    EXPECT_FALSE(Free(slave));
}

} // namespace
