// SPDX-License-Identifier: MIT
#include "cli/UnitSession.h"

#include "cli/CliArgs.h"
#include "cli/CliFailure.h"
#include "link/ComPort.h"
#include "link/Commands.h"
#include "link/Conversation.h"
#include "link/ReplyDispatch.h"

#include <QCoreApplication>
#include <QTimer>

volatile std::sig_atomic_t gCliSignal = 0;

TUnitSession::TUnitSession(TComPort &port, QString portLabel, int timeoutMs)
    : fPort(port), fPortLabel(std::move(portLabel)), fTimeoutMs(timeoutMs)
{
    fPort.OnRxChar = [this](int count) {
        Received(count);
    };
}

TUnitSession::~TUnitSession()
{
    fPort.OnRxChar = nullptr;
}

TConversation TUnitSession::Now() const
{
    TConversation now = fConv;
    now.portOpen = fPort.Active();
    return now;
}

void TUnitSession::Received(int count)
{
    // Any byte shows that the unit is there.
    fConv = ConversationStep(Now(), ConversationEvent::BytesArrived{}).next;
    const QByteArray bytes = fPort.Read(count);
    fFramer.Feed(fLine, bytes.constData(), bytes.size(),
                 [this](const QByteArray &line) { HandleLine(line); });
}

void TUnitSession::HandleLine(const QByteArray &line)
{
    const TReplyKind kind = ClassifyLine(line, fFields);
    if (kind == TReplyKind::None)
        return;
    const TConversationActions a = ConversationStep(Now(), ReplyEvent(kind, fFields));
    if (a.firmware) {
        fMajor = a.firmware->major;
        fMinor = a.firmware->minor;
        // The version reply moves the handshake on. Later replies (a repeated version, a
        // serial number) would restart the window's endless cycle; a session reads each
        // parameter once, in table order, and keeps its place.
        if (!fVersionSeen)
            fConv.state = a.next.state;
        fVersionSeen = true;
    }
    if (a.serialNumber)
        fSerial = *a.serialNumber;
    if (a.param) {
        // Only the first answer to the request in flight counts: a late or repeated reply to an
        // earlier request must not overwrite the value that was taken for it.
        // A reply while no request is in flight (fAwaited 0) names no parameter of its own;
        // nor does an index that line noise made 0 or out of range (no a.param).
        const int32_t index = a.param->index;
        if (index == fAwaited && !fParams[size_t(index - 1)])
            fParams[size_t(index - 1)] = a.param->value;
    }
    if (a.status && OnStatus)
        OnStatus(*a.status);
}

bool TUnitSession::WaitUntil(const std::function<bool()> &done, QDeadlineTimer deadline)
{
    QTimer wake;
    wake.setSingleShot(true);
    while (!done()) {
        if (gCliSignal != 0)
            throw TCliFailure(128 + int(gCliSignal), QString());
        if (!fPort.Active())
            throw TCliFailure(kExitUsage,
                              QStringLiteral("port %1: closed while talking to the unit (device "
                                             "removed?)")
                                  .arg(fPortLabel));
        if (deadline.hasExpired())
            return false;
        wake.start(int(std::max<qint64>(deadline.remainingTime(), 1)));
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

void TUnitSession::NoAnswer(const QString &what) const
{
    throw TCliFailure(kExitNoAnswer,
                      QStringLiteral("port %1: the unit did not answer %2 within %3 s")
                          .arg(fPortLabel, what)
                          .arg(double(fTimeoutMs) / 1000.0));
}

void TUnitSession::Send(const QByteArray &command)
{
    if (!fPort.WriteText(command))
        throw TCliFailure(
            kExitUsage,
            QStringLiteral("port %1: %2").arg(fPortLabel, TComPort::kOutputFullMessage));
}

void TUnitSession::RunSteps(bool withParams)
{
    const QDeadlineTimer versionDeadline = AnswerDeadline();
    for (;;) {
        const TConversationActions step = ConversationStep(Now(), ConversationEvent::Tick{});
        fConv = step.next;
        if (step.resumeReading)
            fPort.ResumeReading();
        switch (step.command) {
        case TConnectionCommand::RequestVersion: {
            Send(CommandBytes(step.command, step.commandParam));
            // Asked again at every tick until it answers, as the window does; the reply's
            // step moves the state on (HandleLine).
            QDeadlineTimer tick(kRetryMs);
            if (versionDeadline.deadline() < tick.deadline())
                tick = versionDeadline;
            if (!WaitUntil([this] { return fVersionSeen; }, tick) && versionDeadline.hasExpired())
                NoAnswer(QStringLiteral("the version request"));
            break;
        }
        case TConnectionCommand::RequestSerial:
            // Not waited for, as in the window; its reply is taken whenever it comes.
            Send(CommandBytes(step.command, step.commandParam));
            break;
        case TConnectionCommand::StartStatusReports:
            break; // the set is read, the radios are not watched
        case TConnectionCommand::RequestParam: {
            if (!withParams)
                return;
            const int n = step.commandParam;
            fParams[size_t(n - 1)].reset();
            fAwaited = n;
            Send(CommandBytes(step.command, n));
            if (!WaitUntil([this, n] { return fParams[size_t(n - 1)].has_value(); },
                           AnswerDeadline()))
                NoAnswer(QStringLiteral("the request for %1").arg(ParamName(n)));
            fAwaited = 0;
            if (n == TSettingsData::Last)
                return;
            break;
        }
        case TConnectionCommand::OpenPort:
            // The port was found closed: it went away between two steps.
            WaitUntil([] { return false; }, QDeadlineTimer(0));
            return;
        case TConnectionCommand::None:
        case TConnectionCommand::StopStatusReports:
        case TConnectionCommand::SendAllParams:
            // A state in which the window's tick does nothing; none is reached from here.
            return;
        }
    }
}

void TUnitSession::Connect()
{
    // The port has just opened.
    fConv = ConversationStep(Now(), ConversationEvent::PortOpened{}).next;
    RunSteps(false);
}

TParamValues TUnitSession::ReadParameters()
{
    // The set is read from its first parameter on, whatever came before.
    fConv.state = csReqPrm1;
    RunSteps(true);
    TParamValues values{};
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = fParams[i].value_or(-1);
    return values;
}

void TUnitSession::WriteParameters(const TParamValues &values)
{
    for (int i = TSettingsData::First; i <= TSettingsData::Last; ++i)
        Send(Commands::SendParam(i, values[size_t(i - 1)]));
}

void TUnitSession::Drain()
{
    if (!WaitUntil([this] { return fPort.OutQueue() == 0; }, AnswerDeadline()))
        throw TCliFailure(kExitUsage,
                          QStringLiteral("port %1: the commands could not be sent within %2 s")
                              .arg(fPortLabel)
                              .arg(double(fTimeoutMs) / 1000.0));
}
