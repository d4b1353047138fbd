// SPDX-License-Identifier: MIT
#include "link/Conversation.h"

#include "core/ValueMappings.h"
#include "link/WireNumber.h"

namespace {

using namespace ConversationEvent;

// Each event's step: now is what the controller holds, out starts as "nothing changes".
struct TStepper
{
    const TConversation &now;
    TConversationActions &out;

    void operator()(const Tick &) const
    {
        const TConnectionActions t =
            ConnectionStep({now.state, now.portOpen, now.silentTicks, now.loadingParam});
        out.next.state = t.state;
        out.next.silentTicks = t.silentTicks;
        out.next.loadingParam = t.loadingBar.loadingParam;
        // The line fell silent, or the port went: what the last report showed is no longer so.
        out.idleIndicators = now.state >= csReqSerial && t.state < csReqSerial;
        out.resumeReading = t.resumeReading;
        out.portLabel = t.portLabel;
        out.clearVersion = t.clearVersion;
        out.connectionLabel = t.connectionLabel;
        out.cursor = t.cursor;
        out.command = t.command;
        out.commandParam = t.param;
        out.loadingBar = t.loadingBar;
        out.recordConnection = true;
    }

    void operator()(const BytesArrived &) const
    {
        // Any byte shows that the interface is there.
        out.next.silentTicks = 0;
    }

    void operator()(const PortOpened &) const
    {
        out.next.portOpen = true;
        out.next.state = csNotConnected;
        out.portLabel = Connection::PortOpenText();
    }

    void operator()(const PortClosed &) const
    {
        out.next.portOpen = false;
        out.next.state = csNotOpened;
        out.portLabel = Connection::PortClosedText();
        out.idleIndicators = true;
    }

    void operator()(const LineError &) const
    {
        // Which line error it was does not matter: the handshake starts over at the next tick.
        out.next.state = csPortError;
        out.portLabel = Connection::PortErrorText();
    }

    void operator()(const Reply &r) const
    {
        const auto &f = r.fields;
        switch (r.kind) {
        case TReplyKind::None:
            return;
        case TReplyKind::Status: {
            const auto on = [](const QString &field) {
                return field == QLatin1String("1");
            };
            TStatusFields s;
            s.levelA = ReadWireInt(f[0], 0);
            s.levelB = ReadWireInt(f[1], 0);
            s.rxA = on(f[2]);
            s.rxB = on(f[3]);
            s.pttA = on(f[4]);
            s.pttB = on(f[5]);
            out.status = s;
            out.repaint = true;
            out.announceLiveState = true;
            return;
        }
        case TReplyKind::Param: {
            // An index outside 1 to 16 (a lost byte, text) sets nothing; the setter checks the
            // value's range and sends nothing back.
            const std::optional<int32_t> index = ReplyParamIndex(QStringView(f[0]));
            if (index)
                out.param = TParamToSet{*index, ReadWireInt(f[1], -1)};
            out.repaint = true;
            return;
        }
        case TReplyKind::Serial:
            // Set whatever the state: a late serial number restarts the parameter cycle.
            out.serialNumber = f[0];
            out.serialLabel = Conversation::SerialLabelText(f[0]);
            out.next.state = csReqSerial;
            out.connectionLabel = Connection::ConnectedText();
            return;
        case TReplyKind::Version:
            out.firmware = TFirmwareVersion{ReadWireInt(f[0], 0), ReadWireInt(f[1], 0)};
            // A unit (perhaps another one) connects: what the window held is not its set,
            // until each value has been read from it.
            out.forgetKnownParams = true;
            // Set even when the state machine is elsewhere: a late version reply restarts
            // the handshake from the serial-number request.
            out.next.state = csVersionReceived;
            out.connectionLabel = Connection::ConnectedText();
            return;
        case TReplyKind::PeiStatus: {
            const QString a = PeiStateText(f[0]);
            if (!a.isNull())
                out.peiALabel = a;
            const QString b = PeiStateText(f[1]);
            if (!b.isNull())
                out.peiBLabel = b;
            out.repaint = true;
            return;
        }
        }
    }

    void operator()(const RevertSent &e) const
    {
        // Read all sixteen back, so the controls show what the interface holds after the
        // revert; the loading bar follows that cycle. With the port closed the next tick's
        // port check overrides the state.
        out.next.state = csReqPrm1;
        if (e.portWasOpen)
            out.next.loadingParam = 0;
    }

    void operator()(const LoadBegins &) const
    {
        // No tick may poll while the set goes out.
        out.next.state = csSendingSettings;
        out.comStateTimer = TTimerAction::Stop;
        out.command = TConnectionCommand::SendAllParams;
    }

    void operator()(const LoadEnds &) const
    {
        // The cycle reads back what the interface now holds.
        out.next.state = csReqPrm1;
        out.comStateTimer = TTimerAction::Start;
    }

    void operator()(const ListOpened &) const
    {
        // While the user chooses, no tick may reopen the port that is being replaced.
        out.closePort = true;
        if (now.portOpen) {
            // What the port's closing event does, as the close raises it.
            out.next.portOpen = false;
            out.next.state = csNotOpened;
        }
        out.comStateTimer = TTimerAction::Stop;
        // No tick comes until a port is picked, so show now what the next one would: not
        // connected, no version, the arrow (not the wait cursor of a first cycle cut short).
        out.clearVersion = true;
        out.connectionLabel = Connection::NotConnectedText();
        out.cursor = TConnectionCursor::Arrow;
        out.loadingBar = LoadingBarView(out.next.state, now.loadingParam);
        out.next.loadingParam = out.loadingBar->loadingParam;
    }

    void operator()(const ExitBegins &) const
    {
        // Nothing sends after "2,0" and nothing reopens the port: the connection timer (its
        // next tick would ask for a parameter, switch the reports on again or open the port),
        // the slider re-sends and the start check stop first.
        out.comStateTimer = TTimerAction::Stop;
        out.stopWindowTimers = true;
        out.command = TConnectionCommand::StopStatusReports;
    }
};

} // namespace

TConversationActions ConversationStep(const TConversation &now, const TConversationEvent &event)
{
    TConversationActions out;
    out.next = now;
    std::visit(TStepper{now, out}, event);
    return out;
}

ConversationEvent::Reply StatusReply(const QString &f1, const QString &f2, const QString &f3,
                                     const QString &f4, const QString &f5, const QString &f6)
{
    return {TReplyKind::Status, {f1, f2, f3, f4, f5, f6}};
}

ConversationEvent::Reply ParamReply(const QString &f1, const QString &f2)
{
    return {TReplyKind::Param, {f1, f2}};
}

ConversationEvent::Reply SerialReply(const QString &f1)
{
    return {TReplyKind::Serial, {f1}};
}

ConversationEvent::Reply VersionReply(const QString &f1, const QString &f2)
{
    return {TReplyKind::Version, {f1, f2}};
}

ConversationEvent::Reply PeiReply(const QString &f1, const QString &f2)
{
    return {TReplyKind::PeiStatus, {f1, f2}};
}

ConversationEvent::Reply ReplyEvent(TReplyKind kind, const TWireFields &fields)
{
    ConversationEvent::Reply r;
    r.kind = kind;
    if (kind == TReplyKind::None)
        return r;
    for (qsizetype i = 1; i < fields.Count() && i <= qsizetype(r.fields.size()); ++i)
        r.fields[size_t(i - 1)] = fields.Text(i);
    return r;
}

namespace Conversation {

bool OffersLastSettings(const TConversation &now)
{
    return now.state < csReqSerial;
}

bool FileFirmwareApplies(const TConversation &now)
{
    return now.state < csVersionReceived;
}

QString SerialLabelText(const QString &serial)
{
    return QStringLiteral("Ser n:o: ") + serial;
}

} // namespace Conversation
