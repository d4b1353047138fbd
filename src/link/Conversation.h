// SPDX-License-Identifier: MIT
// The conversation with the interface as one pure step.
//
// Everything that moves the conversation is an event: the connection timer's tick, bytes
// arriving, the port opening, closing or reporting a line error, each reply by its kind, the
// user's revert, the load of a settings file, the opening of the port list and the program's
// exit. ConversationStep takes what the controller holds of the conversation and one event and
// returns what follows: the next state, the command to send, the labels, the cursor, the
// loading bar, the parameter to set, the status fields, the firmware to apply, the timers to
// stop or start. It performs nothing: the window applies the actions in the order the fields
// of TConversationActions are listed, and tandor-cli takes the ones it needs.
//
// An action that touches the port raises the port's own event inside the applier: opening the
// saved port raises PortOpened, closing an open port raises PortClosed. The step already counts
// with that: after the list is opened on an open port, its state is the closed port's.
#pragma once

#include "core/ComStates.h"
#include "link/ConnectionStep.h"
#include "link/ReplyDispatch.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <variant>

// What the controller holds of the conversation: fComState, whether ComPort1 is open,
// fComDataTimeoutCnt and the position in the first parameter cycle (the loading bar's).
struct TConversation
{
    tComStates state = csNotOpened;
    bool portOpen = false;
    int silentTicks = 0;
    int loadingParam = Connection::kNoLoading;

    friend bool operator==(const TConversation &, const TConversation &) = default;
};

namespace ConversationEvent {

struct Tick // tmComState's 150 ms tick
{};
struct BytesArrived // a receive event begins, before any of its bytes is read
{};
struct PortOpened // ComPort1's OnOpen
{};
struct PortClosed // ComPort1's OnClose
{};
struct LineError // ComPort1's OnError or OnPErr
{};
// A reply the dispatch recognised, with its fields after the id (unused ones empty).
struct Reply
{
    TReplyKind kind = TReplyKind::None;
    std::array<QString, 6> fields;
};
// The revert command was handed to the port (portWasOpen) or beeped (the port was closed).
struct RevertSent
{
    bool portWasOpen = false;
};
struct LoadBegins // a checked settings file is about to be sent
{};
struct LoadEnds // its sixteen values went out
{};
struct ListOpened // the user opens the port list
{};
struct ExitBegins // the main window closes
{};

} // namespace ConversationEvent

using TConversationEvent = std::variant<
    ConversationEvent::Tick, ConversationEvent::BytesArrived, ConversationEvent::PortOpened,
    ConversationEvent::PortClosed, ConversationEvent::LineError, ConversationEvent::Reply,
    ConversationEvent::RevertSent, ConversationEvent::LoadBegins, ConversationEvent::LoadEnds,
    ConversationEvent::ListOpened, ConversationEvent::ExitBegins>;

// The reply events, from the fields after the id as the named handlers get them.
ConversationEvent::Reply StatusReply(const QString &f1, const QString &f2, const QString &f3,
                                     const QString &f4, const QString &f5, const QString &f6);
ConversationEvent::Reply ParamReply(const QString &f1, const QString &f2);
ConversationEvent::Reply SerialReply(const QString &f1);
ConversationEvent::Reply VersionReply(const QString &f1, const QString &f2);
ConversationEvent::Reply PeiReply(const QString &f1, const QString &f2);
// The reply event of split fields of the given kind (None for anything else).
ConversationEvent::Reply ReplyEvent(TReplyKind kind, const TWireFields &fields);

enum class TTimerAction
{
    Unchanged,
    Stop,
    Start,
};

// What a status report says: the levels and the receive and PTT flags of both radios.
struct TStatusFields
{
    int32_t levelA = 0;
    int32_t levelB = 0;
    bool rxA = false;
    bool rxB = false;
    bool pttA = false;
    bool pttB = false;

    friend bool operator==(const TStatusFields &, const TStatusFields &) = default;
};

// The parameter a reply gives: its setter is called with (value, index).
struct TParamToSet
{
    int32_t index = 0;
    int32_t value = 0;

    friend bool operator==(const TParamToSet &, const TParamToSet &) = default;
};

struct TFirmwareVersion
{
    int32_t major = 0;
    int32_t minor = 0;

    friend bool operator==(const TFirmwareVersion &, const TFirmwareVersion &) = default;
};

// What follows an event, in the order the window applies it.
struct TConversationActions
{
    // The conversation after the event: fComState, fComDataTimeoutCnt, the cycle position.
    TConversation next;
    // The live indicators go back to their idle look (the unit is gone).
    bool idleIndicators = false;
    // The line fell silent: make sure the answer to the next request is read.
    bool resumeReading = false;
    // Label texts; no value leaves the label as it is.
    std::optional<QString> portLabel;       // lbComIsOpen
    std::optional<QString> connectionLabel; // lbIntfConnection
    bool clearVersion = false;              // lbVersion emptied
    std::optional<QString> serialNumber;    // the number as received
    std::optional<QString> serialLabel;     // lbSerial, shown as plain text
    std::optional<QString> peiALabel;       // lbPeiA
    std::optional<QString> peiBLabel;       // lbPeiB
    // The firmware version the unit reported: fVersionMain, fVersionMinor and the controls.
    std::optional<TFirmwareVersion> firmware;
    // The values the window holds are not the unit's set until each has been read from it.
    bool forgetKnownParams = false;
    // The status fields, recorded into the level history.
    std::optional<TStatusFields> status;
    std::optional<TParamToSet> param;
    // Close the port (raises PortClosed when it was open).
    bool closePort = false;
    TTimerAction comStateTimer = TTimerAction::Unchanged; // tmComState
    // The exit: the slider re-sends and the start check stop too.
    bool stopWindowTimers = false;
    TConnectionCursor cursor = TConnectionCursor::Unchanged;
    // The command to send: a tick's request, OpenPort, StopStatusReports or SendAllParams.
    TConnectionCommand command = TConnectionCommand::None;
    int commandParam = 0; // the parameter number of RequestParam
    std::optional<TLoadingBarView> loadingBar;
    // Repaint the window for the reply (at once, or once after the receive event's last).
    bool repaint = false;
    // Tell assistive technology that the live state may have changed.
    bool announceLiveState = false;
    // Record the connection's state in the level history.
    bool recordConnection = false;
};

// One event of the conversation.
TConversationActions ConversationStep(const TConversation &now, const TConversationEvent &event);

namespace Conversation {

// The start-up check offers the last settings only while no interface has answered.
bool OffersLastSettings(const TConversation &now);
// A loaded file's firmware version takes over the controls only while no interface's version
// is known.
bool FileFirmwareApplies(const TConversation &now);
// "Ser n:o: " and the number as received.
QString SerialLabelText(const QString &serial);

} // namespace Conversation
