// SPDX-License-Identifier: MIT
// Why a port could not be opened: the class decided from what was found at the device, and
// what the look at a device finds.
#include "ports/PortOpenFailure.h"

#include "PortHolders.h"
#include "support/PtyPeer.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

TEST(PortOpenFailure, TheClassFollowsWhatWasFoundAtTheDevice)
{
    struct Case
    {
        const char *why;
        TPortOpenFacts facts;
        TPortOpenFailure failure;
    };
    // exists, permissionDenied, held, notSerial, openErrno
    const Case cases[] = {
        {"nothing there", {false, false, false, false, 0}, TPortOpenFailure::Missing},
        {"nothing there, whatever else",
         {false, true, true, true, EBUSY},
         TPortOpenFailure::Missing},
        {"no rights", {true, true, false, false, 0}, TPortOpenFailure::NoPermission},
        {"no rights to a held port", {true, true, true, false, 0}, TPortOpenFailure::NoPermission},
        {"held", {true, false, true, false, 0}, TPortOpenFailure::Held},
        {"nothing found", {true, false, false, false, 0}, TPortOpenFailure::Unusable},
        {"no serial port", {true, false, false, true, 0}, TPortOpenFailure::NotSerial},
        {"no serial port, held, no rights",
         {true, true, true, true, 0},
         TPortOpenFailure::NotSerial},
        {"open: EACCES", {true, false, false, false, EACCES}, TPortOpenFailure::NoPermission},
        {"open: EPERM", {true, false, false, false, EPERM}, TPortOpenFailure::NoPermission},
        {"open: EBUSY (exclusive)", {true, false, false, false, EBUSY}, TPortOpenFailure::Held},
        {"open: EBUSY, no rights",
         {true, true, false, false, EBUSY},
         TPortOpenFailure::NoPermission},
        {"open: ENODEV (adapter gone)",
         {true, false, false, false, ENODEV},
         TPortOpenFailure::Missing},
        {"open: ENXIO", {true, false, false, false, ENXIO}, TPortOpenFailure::Missing},
        {"open: ENOENT", {true, false, false, false, ENOENT}, TPortOpenFailure::Missing},
        {"open: ENOTTY", {true, false, false, false, ENOTTY}, TPortOpenFailure::NotSerial},
        {"open: EIO", {true, false, false, false, EIO}, TPortOpenFailure::Unusable},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(ClassifyPortOpenFailure(c.facts), c.failure);
    }
}

TEST(PortOpenFailure, TheLookFindsAMissingDeviceAndEachKindOfHolder)
{
    TPtyPeer peer(QStringLiteral("pof0"));
    ASSERT_TRUE(peer.IsValid());

    const TPortOpenFacts missing = GatherPortOpenFacts(peer.LinkPath() + QStringLiteral("-gone"));
    EXPECT_FALSE(missing.exists);

    const TPortOpenFacts free = GatherPortOpenFacts(peer.LinkPath());
    EXPECT_TRUE(free.exists);
    EXPECT_FALSE(free.notSerial);
    EXPECT_FALSE(free.held);
    EXPECT_EQ(free.openErrno, 0);
    EXPECT_EQ(ClassifyPortOpenFailure(free), TPortOpenFailure::Unusable);

    for (const THolderKind kind : kHolderKinds) {
        SCOPED_TRACE(HolderWhy(kind));
        const THeldPort holder(kind, peer.SlavePath());
        ASSERT_TRUE(holder.Holding());
        EXPECT_EQ(ClassifyPortOpenFailure(GatherPortOpenFacts(peer.LinkPath())),
                  TPortOpenFailure::Held);
        // The light look neither scans for holders nor opens the device.
        EXPECT_EQ(ClassifyPortOpenFailure(GatherPortOpenFacts(peer.LinkPath(), false)),
                  TPortOpenFailure::Unusable);
    }
}

} // namespace
