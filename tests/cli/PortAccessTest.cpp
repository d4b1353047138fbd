// SPDX-License-Identifier: MIT
// How tandor-cli names a port it could not open, and which device a --port argument opens.
#include "cli/PortAccess.h"
#include "cli/CliFailure.h"
#include "core/PortPaths.h"
#include "link/ComPort.h"
#include "ports/PortHolders.h"
#include "support/DeviceNodes.h"
#include "support/PtyPeer.h"

#include <gtest/gtest.h>

namespace {

// A target reached by name is shown as the name with the device in brackets. An absolute path is
// shown as the path alone. Each expected piece is checked separately, so their order and the words
// between them are free.
TEST(PortAccess, MessagesNameThePortAndWhatToDo)
{
    const TPortTarget named{QStringLiteral("ttyUSB0"), QStringLiteral("ttyUSB0"),
                            QStringLiteral("/dev/ttyUSB0"), false};
    const TPortTarget path{QStringLiteral("/dev/ttyS4"), QString(), QStringLiteral("/dev/ttyS4"),
                           true};
    struct Case
    {
        TPortOpenFailure problem;
        // A reference to the two targets above, so the table must not outlive them.
        const TPortTarget &target;
        QStringList pieces;
    };
    const Case cases[] = {
        {TPortOpenFailure::Missing, named, {"port ttyUSB0 (/dev/ttyUSB0)", "no such port"}},
        {TPortOpenFailure::NoPermission, named, {"ttyUSB0", "permission denied", "dialout"}},
        {TPortOpenFailure::Held, path, {"port /dev/ttyS4:", "in use by another program"}},
        {TPortOpenFailure::Unusable, path, {"port /dev/ttyS4:", "the reason"}},
        {TPortOpenFailure::NotSerial, path, {"port /dev/ttyS4:", "not a serial port", "ports"}},
    };
    for (const Case &c : cases) {
        // The third argument is the underlying reason. Only the Unusable row expects it to appear
        // in the text.
        const QString text = PortProblemMessage(c.problem, c.target, QStringLiteral("the reason"));
        SCOPED_TRACE(text.toStdString());
        for (const QString &piece : c.pieces)
            EXPECT_TRUE(text.contains(piece));
    }
}

// A name of a virtual port resolves to the peer's link path, which is the one the window uses.
// "ttyUSB7" becomes /dev/ttyUSB7. An absolute path is kept as the device, marked isPath and used
// as its own label.
TEST(PortAccess, ANameResolvesAsTheWindowResolvesItAndAnAbsolutePathStands)
{
    TPtyPeer peer(QStringLiteral("pa0"));
    ASSERT_TRUE(peer.IsValid());
    const TPortTarget virtualPort = ResolvePortArgument(QStringLiteral("pa0"));
    EXPECT_FALSE(virtualPort.isPath);
    EXPECT_EQ(virtualPort.device, peer.LinkPath());

    EXPECT_EQ(virtualPort.name, QStringLiteral("pa0"));

    const TPortTarget hardware = ResolvePortArgument(QStringLiteral("ttyUSB7"));
    EXPECT_EQ(hardware.device, QStringLiteral("/dev/ttyUSB7"));

    const TPortTarget path = ResolvePortArgument(peer.SlavePath());
    EXPECT_TRUE(path.isPath);
    EXPECT_EQ(path.device, peer.SlavePath());
    EXPECT_EQ(path.label, peer.SlavePath());
}

// Exit code 2 is the port failure code for every refusal in this file, whether the port is missing
// or held.
TEST(PortAccess, OpeningAMissingOrHeldPortFailsWithItsReason)
{
    TPtyPeer peer(QStringLiteral("pa1"));
    ASSERT_TRUE(peer.IsValid());
    TComPort port;

    try {
        OpenPort(port, ResolvePortArgument(QStringLiteral("pa-missing")));
        ADD_FAILURE() << "a missing port opened";
    } catch (const TCliFailure &f) {
        EXPECT_EQ(f.ExitCode(), 2);
        EXPECT_TRUE(f.Message().contains(QStringLiteral("no such port")))
            << f.Message().toStdString();
    }

    // Each kind of holder holds the port under its name and under the device's own path.
    for (const THolderKind kind : kHolderKinds) {
        SCOPED_TRACE(HolderWhy(kind));
        // The holder lives for one pass of the loop. The open at the end succeeds only because
        // every holder is gone by then.
        const THeldPort holder(kind, peer.SlavePath());
        ASSERT_TRUE(holder.Holding());
        for (const QString &argument : {QStringLiteral("pa1"), peer.SlavePath()}) {
            SCOPED_TRACE(argument.toStdString());
            TComPort fresh; // one run of tandor-cli each
            try {
                OpenPort(fresh, ResolvePortArgument(argument));
                ADD_FAILURE() << "a held port opened";
            } catch (const TCliFailure &f) {
                EXPECT_EQ(f.ExitCode(), 2);
                EXPECT_TRUE(f.Message().contains(QStringLiteral("in use by another program")))
                    << f.Message().toStdString();
            }
            // A refused open leaves the port inactive, so a caller can retry it or drop it.
            EXPECT_FALSE(fresh.Active());
        }
    }
    // With no holder left, the same name opens the port.
    OpenPort(port, ResolvePortArgument(QStringLiteral("pa1")));
    EXPECT_TRUE(port.Active());
}

// A device that is no serial terminal is refused as such, and neither the open nor the look
// for the reason afterwards opens it. The nodes carry /dev/null's and /dev/zero's numbers.
TEST(PortAccess, ADeviceThatIsNoSerialPortIsRefusedWithoutBeingOpened)
{
    const TDeviceNode null(QStringLiteral("pa-null"), 1, 3);
    const TDeviceNode zero(QStringLiteral("pa-zero"), 1, 5);
    // Without root the nodes are not made, and the test is skipped instead of failing.
    if (!null.Made() || !zero.Made())
        GTEST_SKIP() << "making device nodes needs root";
    // The watch records opens of files in the nodes' folder. Its empty list below proves that
    // neither OpenPort nor the fact gathering opened the nodes.
    TOpenWatch watch(TDeviceNode::Folder());
    ASSERT_TRUE(watch.IsValid());
    for (const QString &path : {null.Path(), zero.Path()}) {
        SCOPED_TRACE(path.toStdString());
        TComPort port;
        const TPortTarget target = ResolvePortArgument(path);
        try {
            OpenPort(port, target);
            ADD_FAILURE() << "opened";
        } catch (const TCliFailure &f) {
            EXPECT_EQ(f.ExitCode(), 2);
            // The whole message is fixed here. A path target is written "port <path>:" and points
            // to the ports command.
            EXPECT_EQ(f.Message(), QStringLiteral("port %1: not a serial port; 'tandor-cli ports' "
                                                  "lists the free ones")
                                       .arg(path));
        }
        // The node is reported as not serial from its path, without being opened, as checked next.
        EXPECT_TRUE(GatherPortOpenFacts(target.device).notSerial);
        EXPECT_EQ(watch.Opened(), QStringList());
    }
}

} // namespace
