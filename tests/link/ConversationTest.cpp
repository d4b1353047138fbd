// SPDX-License-Identifier: MIT
// The conversation with the interface as event scripts: each row runs a list of events
// through the conversation step, applied the way the window applies it to a model of the
// port, the labels, the cursor, the loading bar and the timers, and checks what went on the
// wire and what is shown at the end. No window, no port, no clock.
#include "link/Conversation.h"

#include "link/Commands.h"
#include "link/ReplyDispatch.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace ConversationEvent;
using Cur = TConnectionCursor;

const char *const kClosed = "COM-port is closed";
const char *const kOpen = "COM-port is open";
const char *const kError = "COM-port Error";
const char *const kNotConn = "Not Connected to interface";
const char *const kConn = "Connected to interface";

// What the window would show and what went on the wire, applied in the applier's order.
struct TWorld
{
    TConversation conv;
    bool portOpen = false;
    bool portAvailable = true; // the saved port can be opened
    bool tickTimer = true;     // tmComState runs
    bool windowTimers = true;  // slider re-sends and start check
    std::vector<std::string> wire;
    int beeps = 0;
    std::string portLabel;
    std::string connectionLabel = kNotConn;
    std::string version = "Firmware version: 2.0";
    std::string serial;
    std::string peiA = "A?";
    std::string peiB = "B?";
    Cur cursor = Cur::Arrow;
    TLoadingBarView bar;
    std::optional<TFirmwareVersion> firmware;
    std::optional<TStatusFields> status;
    std::vector<TParamToSet> paramsSet;
    int repaints = 0;
    int idles = 0;
    int forgets = 0;
    int resumes = 0;
    int records = 0;
    int announces = 0;

    void Step(const TConversationEvent &event)
    {
        TConversation now = conv;
        now.portOpen = portOpen;
        Apply(ConversationStep(now, event));
    }

    void Send(const QByteArray &bytes)
    {
        ASSERT_TRUE(bytes.endsWith('\r'));
        wire.push_back(bytes.chopped(1).toStdString());
    }

    void Apply(const TConversationActions &a)
    {
        conv = a.next;
        idles += a.idleIndicators;
        resumes += a.resumeReading;
        if (a.portLabel)
            portLabel = a.portLabel->toStdString();
        if (a.clearVersion)
            version.clear();
        if (a.connectionLabel)
            connectionLabel = a.connectionLabel->toStdString();
        if (a.serialLabel)
            serial = a.serialLabel->toStdString();
        if (a.peiALabel)
            peiA = a.peiALabel->toStdString();
        if (a.peiBLabel)
            peiB = a.peiBLabel->toStdString();
        if (a.firmware) {
            firmware = a.firmware;
            version = "Firmware version: " + std::to_string(a.firmware->major) + "." +
                      std::to_string(a.firmware->minor);
        }
        forgets += a.forgetKnownParams;
        if (a.status)
            status = a.status;
        if (a.param)
            paramsSet.push_back(*a.param);
        if (a.closePort && portOpen) {
            portOpen = false;
            Step(PortClosed{});
        }
        if (a.comStateTimer != TTimerAction::Unchanged)
            tickTimer = a.comStateTimer == TTimerAction::Start;
        if (a.stopWindowTimers)
            windowTimers = false;
        if (a.cursor != Cur::Unchanged)
            cursor = a.cursor;
        switch (a.command) {
        case TConnectionCommand::None:
            break;
        case TConnectionCommand::OpenPort:
            if (!portOpen && portAvailable) {
                portOpen = true;
                Step(PortOpened{});
            }
            break;
        case TConnectionCommand::SendAllParams:
            // A parameter write beeps on a closed port; values 100 + n stand for the table.
            for (int n = 1; n <= 16; ++n) {
                if (portOpen)
                    Send(Commands::SendParam(n, 100 + n));
                else
                    ++beeps;
            }
            break;
        default:
            // The requests are skipped silently on a closed port; the serial request sets the
            // wait cursor when it goes out.
            if (portOpen) {
                Send(CommandBytes(a.command, a.commandParam));
                if (a.command == TConnectionCommand::RequestSerial)
                    cursor = Cur::Wait;
            }
            break;
        }
        if (a.loadingBar)
            bar = *a.loadingBar;
        repaints += a.repaint;
        announces += a.announceLiveState;
        records += a.recordConnection;
    }

    // One event of a script:
    //   tick, tick*N   the timer's tick (nothing while tmComState is stopped)
    //   rx:LINE        a receive event that brings LINE
    //   bytes          a receive event with no whole line
    //   open / close   the port's events; unplug / plug make the saved port go or come back
    //   error          a line error
    //   revert         the Revert button (the command, then its event)
    //   load           a checked settings file is sent
    //   list           the port list is opened
    //   exit           the window closes
    void Run(const std::string &e)
    {
        if (e.rfind("tick", 0) == 0) {
            const int n = e.size() > 5 ? std::stoi(e.substr(5)) : 1;
            for (int i = 0; i < n; ++i)
                if (tickTimer)
                    Step(Tick{});
        } else if (e.rfind("rx:", 0) == 0) {
            Step(BytesArrived{});
            TWireFields fields;
            const QByteArray line = QByteArray::fromStdString(e.substr(3));
            const TReplyKind kind = ClassifyLine(line, fields);
            if (kind != TReplyKind::None)
                Step(ReplyEvent(kind, fields));
        } else if (e == "bytes") {
            Step(BytesArrived{});
        } else if (e == "open") {
            portOpen = true;
            Step(PortOpened{});
        } else if (e == "close" || e == "unplug") {
            portAvailable = e != "unplug";
            if (portOpen) {
                portOpen = false;
                Step(PortClosed{});
            }
        } else if (e == "plug") {
            portAvailable = true;
        } else if (e == "error") {
            Step(LineError{});
        } else if (e == "revert") {
            const bool sent = portOpen;
            if (sent) {
                Send(Commands::RevertChanges());
                cursor = Cur::Wait;
            } else {
                ++beeps;
            }
            Step(RevertSent{sent});
        } else if (e == "load") {
            Step(LoadBegins{});
            EXPECT_FALSE(tickTimer) << "no tick may poll while the set goes out";
            Step(LoadEnds{});
        } else if (e == "list") {
            Step(ListOpened{});
        } else if (e == "exit") {
            Step(ExitBegins{});
        } else {
            ADD_FAILURE() << "unknown event " << e;
        }
    }
};

// The events of a connection up to the first parameter request: the port opens at the first
// tick, the version goes out at the second and is answered, the serial number is requested
// and answered, the reports go on, parameter 1 is requested.
const std::vector<std::string> kHandshake = {"tick",        "tick", "rx:11,2,0", "tick",
                                             "rx:8,T-1001", "tick", "tick"};
const std::vector<std::string> kHandshakeWire = {"11", "8", "2,1", "3,1"};

std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<std::string> Params(int from, int to)
{
    std::vector<std::string> lines;
    for (int n = from; n <= to; ++n)
        lines.push_back("3," + std::to_string(n));
    return lines;
}

struct TExpect
{
    std::optional<std::vector<std::string>> wire; // every line sent, without the CR
    std::optional<tComStates> state;
    const char *port = nullptr; // lbComIsOpen
    const char *connection = nullptr;
    const char *version = nullptr; // lbVersion ("" cleared)
    const char *serial = nullptr;
    std::optional<Cur> cursor;
    std::optional<TLoadingBarView> bar;
    std::optional<int> silentTicks;
    std::optional<bool> tickTimer;
    std::optional<int> beeps;
    std::optional<int> idles;
    std::optional<int> resumes;

    // Each row names only what it checks.
    TExpect Wire(std::vector<std::string> v) { return wire = std::move(v), *this; }
    TExpect State(tComStates v) { return state = v, *this; }
    TExpect Port(const char *v) { return port = v, *this; }
    TExpect Connection(const char *v) { return connection = v, *this; }
    TExpect Version(const char *v) { return version = v, *this; }
    TExpect Serial(const char *v) { return serial = v, *this; }
    TExpect Cursor(Cur v) { return cursor = v, *this; }
    TExpect Bar(TLoadingBarView v) { return bar = v, *this; }
    TExpect SilentTicks(int v) { return silentTicks = v, *this; }
    TExpect TickTimer(bool v) { return tickTimer = v, *this; }
    TExpect Beeps(int v) { return beeps = v, *this; }
    TExpect Idles(int v) { return idles = v, *this; }
    TExpect Resumes(int v) { return resumes = v, *this; }
};

struct TScenario
{
    const char *name;
    std::vector<std::string> events;
    TExpect expect;
    bool portAvailable = true;
};

void PrintTo(const TScenario &s, std::ostream *os)
{
    *os << s.name;
}

TLoadingBarView BarAt(int loadingParam, int offset)
{
    return {loadingParam, true, offset};
}
const TLoadingBarView kHidden{Connection::kNoLoading, false, 0};

class ConversationScript : public testing::TestWithParam<TScenario>
{};

TEST_P(ConversationScript, EndsAsExpected)
{
    const TScenario &s = GetParam();
    TWorld w;
    w.portAvailable = s.portAvailable;
    for (const std::string &e : s.events)
        w.Run(e);
    const TExpect &x = s.expect;
    if (x.wire) {
        EXPECT_EQ(w.wire, *x.wire);
    }
    if (x.state) {
        EXPECT_EQ(w.conv.state, *x.state);
    }
    if (x.port) {
        EXPECT_EQ(w.portLabel, x.port);
    }
    if (x.connection) {
        EXPECT_EQ(w.connectionLabel, x.connection);
    }
    if (x.version) {
        EXPECT_EQ(w.version, x.version);
    }
    if (x.serial) {
        EXPECT_EQ(w.serial, x.serial);
    }
    if (x.cursor) {
        EXPECT_EQ(w.cursor, *x.cursor);
    }
    if (x.bar) {
        EXPECT_EQ(w.bar, *x.bar);
    }
    if (x.silentTicks) {
        EXPECT_EQ(w.conv.silentTicks, *x.silentTicks);
    }
    if (x.tickTimer) {
        EXPECT_EQ(w.tickTimer, *x.tickTimer);
    }
    if (x.beeps) {
        EXPECT_EQ(w.beeps, *x.beeps);
    }
    if (x.idles) {
        EXPECT_EQ(w.idles, *x.idles);
    }
    if (x.resumes) {
        EXPECT_EQ(w.resumes, *x.resumes);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Scenarios, ConversationScript,
    testing::Values(
        // No port to open: every tick tries and fails silently.
        TScenario{"WithoutAPortEveryTickTriesAndFailsSilently",
                  {"tick*3"},
                  TExpect{}
                      .Wire(std::vector<std::string>{})
                      .State(csNotOpened)
                      .Port(kClosed)
                      .Connection(kNotConn)
                      .Version("")
                      .Cursor(Cur::Arrow)
                      .Bar(kHidden),
                  false},
        // The first tick opens the port; the opened event ends that same tick.
        TScenario{"FirstTickOpensThePort",
                  {"tick"},
                  TExpect{}
                      .Wire(std::vector<std::string>{})
                      .State(csNotConnected)
                      .Port(kOpen)
                      .Connection(kNotConn)},
        TScenario{"AnInterfaceThatNeverAnswersIsAskedForItsVersionAtEveryTick",
                  {"tick", "tick*5"},
                  TExpect{}
                      .Wire(std::vector<std::string>(5, "11"))
                      .State(csNotConnected)
                      .Connection(kNotConn)
                      .Version("")
                      .Cursor(Cur::Arrow)},
        // The handshake: version, serial number, reports on, then the parameters in order.
        TScenario{"HandshakeGoesOutInOrder", kHandshake,
                  TExpect{}
                      .Wire(kHandshakeWire)
                      .State(csReqPrm2)
                      .Port(kOpen)
                      .Connection(kConn)
                      .Version("Firmware version: 2.0")
                      .Serial("Ser n:o: T-1001")
                      .Cursor(Cur::Wait)
                      .Bar(BarAt(1, 0))
                      .SilentTicks(2)},
        // An interface that never answers the serial request still gets "2,1" at the second
        // tick after the version reply and the parameter request at the third.
        TScenario{"ASerialNumberIsNotWaitedFor",
                  {"tick", "tick", "rx:11,2,0", "tick", "tick", "tick"},
                  TExpect{}.Wire(kHandshakeWire).State(csReqPrm2).Serial("")},
        // The loading bar over the first full cycle: it shows from the serial request, fills
        // as parameters 1 to 16 go out, stays full for the 16th tick and goes at the next;
        // the 16th gives back the arrow.
        TScenario{"LoadingBarEmptyAtTheSerialRequest",
                  {"tick", "tick", "rx:11,2,0", "tick"},
                  TExpect{}.State(csReqSerial).Cursor(Cur::Wait).Bar(BarAt(0, 0))},
        TScenario{
            "LoadingBarAtTheEighthParameter", Join(kHandshake, {"rx:3,1,0", "tick*7"}),
            TExpect{}.Wire(Join(kHandshakeWire, Params(2, 8))).Cursor(Cur::Wait).Bar(BarAt(8, 7))},
        TScenario{
            "LoadingBarFullAtTheLastParameter",
            Join(kHandshake, {"rx:3,1,0", "tick*7", "rx:3,8,0", "tick*7", "rx:3,15,0", "tick"}),
            TExpect{}
                .Wire(Join(kHandshakeWire, Params(2, 16)))
                .State(csReqPrm1)
                .Cursor(Cur::Arrow)
                .Bar(BarAt(Connection::kLoadingDone, 15))},
        TScenario{"LoadingBarGoesAfterTheFirstCycleAndTheCycleRepeats",
                  Join(kHandshake, {"rx:3,1,0", "tick*7", "rx:3,8,0", "tick*7", "rx:3,15,0", "tick",
                                    "rx:3,16,0", "tick*2"}),
                  TExpect{}
                      .Wire(Join(Join(kHandshakeWire, Params(2, 16)), Params(1, 2)))
                      .State(csReqPrm3)
                      .Cursor(Cur::Arrow)
                      .Bar(kHidden)},
        // A silent unit: seven silent ticks still poll; the eighth starts the handshake over,
        // idles the indicators and resumes reading.
        TScenario{"SevenSilentTicksStillPoll", Join(kHandshake, {"tick*5"}),
                  TExpect{}
                      .Wire(Join(kHandshakeWire, Params(2, 6)))
                      .State(csReqPrm7)
                      .Connection(kConn)
                      .SilentTicks(7)
                      .Idles(0)
                      .Resumes(0)},
        TScenario{"TheEighthSilentTickAsksForTheVersionAgain", Join(kHandshake, {"tick*6"}),
                  TExpect{}
                      .Wire(Join(Join(kHandshakeWire, Params(2, 6)), {"11"}))
                      .State(csNoData)
                      .Connection(kNotConn)
                      .Version("")
                      .Serial("Ser n:o: T-1001")
                      .Cursor(Cur::Arrow)
                      .Bar(kHidden)
                      .SilentTicks(8)
                      .Idles(1)
                      .Resumes(1)},
        TScenario{
            "ASilentUnitIsAskedForItsVersionAtEveryTick", Join(kHandshake, {"tick*10"}),
            TExpect{}
                .Wire(Join(Join(kHandshakeWire, Params(2, 6)), {"11", "11", "11", "11", "11"}))
                .State(csNoData)
                .SilentTicks(8)
                .Idles(1)},
        TScenario{"AnyByteKeepsTheConnection", Join(kHandshake, {"tick*5", "bytes", "tick*7"}),
                  TExpect{}
                      .Wire(Join(kHandshakeWire, Params(2, 13)))
                      .State(csReqPrm14)
                      .SilentTicks(7)
                      .Idles(0)},
        TScenario{"ASilentUnitThatAnswersAgainIsConnectedAgain",
                  Join(kHandshake, {"tick*8", "rx:11,2,0", "tick*3"}),
                  TExpect{}
                      .Wire(Join(Join(kHandshakeWire, Params(2, 6)),
                                 {"11", "11", "11", "8", "2,1", "3,1"}))
                      .State(csReqPrm2)
                      .Connection(kConn)
                      .Cursor(Cur::Wait)
                      .Bar(BarAt(1, 0))},
        // A late serial number restarts the cycle: reports on once more, then parameter 1.
        TScenario{"ALateSerialNumberRestartsTheCycle",
                  Join(kHandshake, {"tick*3", "rx:8,T-2002", "tick*2"}),
                  TExpect{}
                      .Wire(Join(Join(kHandshakeWire, Params(2, 4)), {"2,1", "3,1"}))
                      .State(csReqPrm2)
                      .Connection(kConn)
                      .Serial("Ser n:o: T-2002")},
        // A late version reply restarts the handshake from the serial request.
        TScenario{"ALateVersionReplyRestartsTheHandshake",
                  Join(kHandshake, {"tick*3", "rx:11,2,3", "tick*3"}),
                  TExpect{}
                      .Wire(Join(Join(kHandshakeWire, Params(2, 4)), {"8", "2,1", "3,1"}))
                      .State(csReqPrm2)
                      .Version("Firmware version: 2.3")
                      .Cursor(Cur::Wait)
                      .Bar(BarAt(1, 0))},
        // A line error: the label says so; the next tick asks for the version on the open port.
        TScenario{"ALineErrorIsShown", Join(kHandshake, {"error"}),
                  TExpect{}.Wire(kHandshakeWire).State(csPortError).Port(kError)},
        TScenario{"ALineErrorRestartsTheHandshakeOnTheOpenPort",
                  Join(kHandshake, {"error", "tick", "tick", "rx:11,2,0", "tick"}),
                  TExpect{}
                      .Wire(Join(kHandshakeWire, {"11", "11", "8"}))
                      .State(csReqSerial)
                      .Port(kError)
                      .Connection(kConn)
                      .Cursor(Cur::Wait)},
        TScenario{"AfterALineErrorTheFirstTickIsNotConnected", Join(kHandshake, {"error", "tick"}),
                  TExpect{}
                      .State(csNoData)
                      .Connection(kNotConn)
                      .Version("")
                      .Cursor(Cur::Arrow)
                      .Bar(kHidden)},
        // The adapter is pulled: the port closes, the ticks try to reopen it silently, and
        // once it is back the handshake runs again.
        TScenario{"AnUnpluggedAdapterClosesThePort", Join(kHandshake, {"unplug", "tick*3"}),
                  TExpect{}
                      .Wire(kHandshakeWire)
                      .State(csNotOpened)
                      .Port(kClosed)
                      .Connection(kNotConn)
                      .Version("")
                      .Cursor(Cur::Arrow)
                      .Bar(kHidden)
                      .Idles(1)},
        TScenario{
            "ARepluggedIsConnectedAgain",
            Join(kHandshake, {"unplug", "tick*3", "plug", "tick", "tick", "rx:11,2,0", "tick"}),
            TExpect{}
                .Wire(Join(kHandshakeWire, {"11", "8"}))
                .State(csReqSerial)
                .Port(kOpen)
                .Connection(kConn)},
        // Revert: "5,2,1" and the cycle starts over at parameter 1 with the bar.
        TScenario{
            "RevertMidCycleReadsEveryParameterAgain",
            Join(kHandshake, {"rx:3,1,0", "tick*7", "rx:3,8,0", "tick*7", "rx:3,15,0", "tick",
                              "rx:3,16,0", "tick*4", "revert", "tick*2"}),
            TExpect{}
                .Wire(Join(Join(Join(Join(kHandshakeWire, Params(2, 16)), Params(1, 4)), {"5,2,1"}),
                           Params(1, 2)))
                .State(csReqPrm3)
                .Cursor(Cur::Wait)
                .Bar(BarAt(2, 1))},
        TScenario{"RevertWithThePortClosedBeepsAndTheTickFindsThePortClosed",
                  {"tick*2", "revert", "tick"},
                  TExpect{}
                      .Wire(std::vector<std::string>{})
                      .State(csNotOpened)
                      .Port(kClosed)
                      .Bar(kHidden)
                      .Beeps(1),
                  false},
        TScenario{"RevertOnASilentLineGivesWayToTheDataTimeout",
                  Join(kHandshake, {"tick*6", "revert", "tick"}),
                  TExpect{}
                      .Wire(Join(Join(kHandshakeWire, Params(2, 6)), {"11", "5,2,1", "11"}))
                      .State(csNoData)
                      .Connection(kNotConn)},
        // Loading a file sends the sixteen values with the tick stopped, then the cycle reads
        // them back from parameter 1.
        TScenario{
            "LoadSendsTheSetAndRestartsTheCycle",
            Join(kHandshake, {"rx:3,1,0", "tick*3", "load", "tick*2"}),
            TExpect{}
                .Wire(Join(Join(Join(kHandshakeWire, Params(2, 4)),
                                {"4,1,101", "4,2,102", "4,3,103", "4,4,104", "4,5,105", "4,6,106",
                                 "4,7,107", "4,8,108", "4,9,109", "4,10,110", "4,11,111",
                                 "4,12,112", "4,13,113", "4,14,114", "4,15,115", "4,16,116"}),
                           Params(1, 2)))
                .State(csReqPrm3)
                .TickTimer(true)},
        TScenario{
            "LoadWithThePortClosedBeepsSixteenTimes",
            {"tick", "load", "tick"},
            TExpect{}.Wire(std::vector<std::string>{}).State(csNotOpened).TickTimer(true).Beeps(16),
            false},
        // Opening the port list closes the port and stops the ticks until a port is picked,
        // showing what the next tick would.
        TScenario{"OpeningTheListClosesThePortAndStopsTheTicks",
                  Join(kHandshake, {"tick*3", "list", "tick*5"}),
                  TExpect{}
                      .Wire(Join(kHandshakeWire, Params(2, 4)))
                      .State(csNotOpened)
                      .Port(kClosed)
                      .Connection(kNotConn)
                      .Version("")
                      .Cursor(Cur::Arrow)
                      .Bar(kHidden)
                      .TickTimer(false)
                      .Idles(1)},
        TScenario{"OpeningTheListWithThePortClosed",
                  {"tick", "list"},
                  TExpect{}.State(csNotOpened).Connection(kNotConn).TickTimer(false),
                  false},
        // The exit switches the reports off and nothing is sent after it.
        TScenario{"ExitSwitchesTheReportsOffLast", Join(kHandshake, {"tick*2", "exit", "tick*3"}),
                  TExpect{}
                      .Wire(Join(Join(kHandshakeWire, Params(2, 3)), {"2,0"}))
                      .State(csReqPrm4)
                      .TickTimer(false)},
        TScenario{"ExitWithThePortClosedSendsNothing",
                  {"tick", "exit"},
                  TExpect{}.Wire(std::vector<std::string>{}).TickTimer(false),
                  false}),
    [](const testing::TestParamInfo<TScenario> &info) { return std::string(info.param.name); });

// The exit stops the slider re-sends and the start check with the ticks.
TEST(ConversationExit, StopsEveryTimerThatCouldSend)
{
    TWorld w;
    w.Run("exit");
    EXPECT_FALSE(w.tickTimer);
    EXPECT_FALSE(w.windowTimers);
}

// What each reply line does, from the line as received.
struct TReplyCase
{
    const char *name;
    const char *line;
    std::optional<TStatusFields> status = {};
    std::optional<TParamToSet> param = {};
    std::optional<TFirmwareVersion> firmware = {};
    const char *serial = ""; // lbSerial after the line
    const char *peiA = "A?";
    const char *peiB = "B?";
    int repaints = 0;
    tComStates state = csReqPrm5; // the state the line leaves (it starts in csReqPrm5)

    // A line that changes nothing; the setters below name what a line does.
    TReplyCase(const char *n, const char *l) : name(n), line(l) {}
    TReplyCase Status(TStatusFields v) { return status = v, repaints = 1, *this; }
    TReplyCase Param(TParamToSet v) { return param = v, repaints = 1, *this; }
    TReplyCase RepaintsOnly() { return repaints = 1, *this; }
    TReplyCase Firmware(TFirmwareVersion v)
    {
        return firmware = v, state = csVersionReceived, *this;
    }
    TReplyCase Serial(const char *v) { return serial = v, state = csReqSerial, *this; }
    TReplyCase Pei(const char *a, const char *b) { return peiA = a, peiB = b, repaints = 1, *this; }
};

void PrintTo(const TReplyCase &c, std::ostream *os)
{
    *os << c.name;
}

class ConversationReply : public testing::TestWithParam<TReplyCase>
{};

TEST_P(ConversationReply, SetsWhatTheLineSays)
{
    const TReplyCase &c = GetParam();
    TWorld w;
    w.portOpen = true;
    w.conv.state = csReqPrm5;
    w.conv.silentTicks = 5;
    w.Run(std::string("rx:") + c.line);
    EXPECT_EQ(w.status, c.status);
    EXPECT_EQ(w.paramsSet,
              c.param ? std::vector<TParamToSet>{*c.param} : std::vector<TParamToSet>{});
    EXPECT_EQ(w.firmware, c.firmware);
    EXPECT_EQ(w.forgets, c.firmware ? 1 : 0);
    EXPECT_EQ(w.serial, c.serial);
    EXPECT_EQ(w.peiA, c.peiA);
    EXPECT_EQ(w.peiB, c.peiB);
    EXPECT_EQ(w.repaints, c.repaints);
    EXPECT_EQ(w.announces, c.status ? 1 : 0);
    EXPECT_EQ(w.conv.state, c.state);
    EXPECT_EQ(w.conv.silentTicks, 0) << "any received byte shows the unit is there";
    EXPECT_TRUE(w.wire.empty()) << "no reply is answered";
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ConversationReply,
    testing::Values(
        TReplyCase("Status", "2,512,0,1,0,0,1").Status({512, 0, true, false, false, true}),
        TReplyCase("StatusWithBlanksAfterCommas", "2, 512, 0, 1, 0, 0, 1")
            .Status({512, 0, true, false, false, true}),
        TReplyCase("StatusFlagsOnlyForExactlyOne", "2,x,-7,01,,1,2")
            .Status({0, -7, false, false, true, false}),
        TReplyCase("StatusQuotedOneIsOnPlusOneIsNot", "2,1,2,01,\"1\",+1,1")
            .Status({1, 2, false, true, false, true}),
        TReplyCase("StatusEmptyFlagsAreOff", "2,3,4,,,,")
            .Status({3, 4, false, false, false, false}),
        TReplyCase("StatusUnreadableLevelsAreZero", "2,abc,99999999999,1,1,1,1")
            .Status({0, 0, true, true, true, true}),
        TReplyCase("StatusNegativeAndHexLevels", "2,-5,$10,0,0,0,0")
            .Status({-5, 16, false, false, false, false}),
        TReplyCase("StatusWithSixFieldsIsIgnored", "2,512,0,1,0,0"),
        TReplyCase("StatusWithATrailingCommaIsIgnored", "2,512,0,1,0,0,1,"),
        TReplyCase("Param", "3,5,7").Param({5, 7}),
        TReplyCase("ParamSixteen", "3,16,250").Param({16, 250}),
        TReplyCase("ParamIndexZeroSetsNothingButRepaints", "3,0,5").RepaintsOnly(),
        TReplyCase("ParamIndexSeventeenSetsNothingButRepaints", "3,17,5").RepaintsOnly(),
        TReplyCase("ParamIndexNotANumberSetsNothing", "3,abc,5").RepaintsOnly(),
        TReplyCase("ParamValueNotANumberIsMinusOne", "3,5,abc").Param({5, -1}),
        TReplyCase("ParamOne", "3,1,4").Param({1, 4}),
        TReplyCase("ParamEmptyValueIsMinusOne", "3,5,").Param({5, -1}),
        TReplyCase("ParamIndexNegativeSetsNothing", "3,-1,5").RepaintsOnly(),
        TReplyCase("ParamIndexBeyond32BitsSetsNothing", "3,4294967301,5").RepaintsOnly(),
        TReplyCase("ParamWithTwoFieldsIsIgnored", "3,5"),
        TReplyCase("ParamWithFourFieldsIsIgnored", "3,5,7,8"),
        TReplyCase("SerialNumber", "8,AB123").Serial("Ser n:o: AB123"),
        TReplyCase("SerialNumberQuoted", "8,\"AB 123\"").Serial("Ser n:o: AB 123"),
        TReplyCase("SerialNumberWithDoubledQuotes", "8, \"say \"\"hi\"\"\"")
            .Serial("Ser n:o: say \"hi\""),
        TReplyCase("SerialNumberLatin1", "8,\xe9t\xe9").Serial("Ser n:o: \xc3\xa9t\xc3\xa9"),
        TReplyCase("SerialNumberSplitByABlankIsIgnored", "8,AB 123"),
        TReplyCase("Version", "11,2,3").Firmware({2, 3}),
        TReplyCase("VersionNotANumberIsZero", "11,q,1y").Firmware({0, 0}),
        TReplyCase("VersionEmptyIsZero", "11,abc,").Firmware({0, 0}),
        TReplyCase("VersionNegativeAndHex", "11,-1,$A").Firmware({-1, 10}),
        TReplyCase("PeiWorkingAndUnknown", "15,2,9").Pei("PEI is working", "B?"),
        TReplyCase("PeiNotUsedAndNoLink", "15,0,1").Pei("PEI not used", "PEI link not established"),
        TReplyCase("PeiUnknownAKeepsA", "15,x,0").Pei("A?", "PEI not used"),
        TReplyCase("PeiLeadingZeroIsUnknown", "15,02, 2").Pei("A?", "PEI is working"),
        TReplyCase("PeiEmptyIsUnknown", "15,1,").Pei("PEI link not established", "B?"),
        TReplyCase("PeiWithTwoFieldsIsIgnored", "15,0"), TReplyCase("EmptyLineIsIgnored", ""),
        TReplyCase("BlankLineIsIgnored", "  \t"), TReplyCase("IdNotANumberIsIgnored", "x,1"),
        TReplyCase("ALoneWordIsIgnored", "OK"), TReplyCase("CommandIdsAreIgnored", "4,5,7")),
    [](const testing::TestParamInfo<TReplyCase> &info) { return std::string(info.param.name); });

// The serial and version replies also say "Connected" at once, whatever the state.
TEST(ConversationReplyLabels, SerialAndVersionRepliesSayConnected)
{
    for (const char *line : {"rx:8,S1", "rx:11,2,0"}) {
        TWorld w;
        w.Run("open");
        w.Run(line);
        EXPECT_EQ(w.connectionLabel, kConn) << line;
    }
}

// The start-up offer and a loaded file's firmware depend on how far the conversation got.
TEST(ConversationQueries, FollowTheStateOrder)
{
    for (int s = csNotOpened; s <= csSendingSettings; ++s) {
        const TConversation c{tComStates(s), true, 0, Connection::kNoLoading};
        EXPECT_EQ(Conversation::OffersLastSettings(c), s < csReqSerial) << s;
        EXPECT_EQ(Conversation::FileFirmwareApplies(c), s < csVersionReceived) << s;
    }
}

} // namespace
