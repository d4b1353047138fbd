// SPDX-License-Identifier: MIT
#include "link/ComPort.h"

#include "core/Errors.h"
#include "core/PortPaths.h"
#include "ports/PortProbe.h"

#include <QFile>
#include <QFileInfo>
#include <QSerialPort>

#include <algorithm>
#include <climits>

#if defined(Q_OS_UNIX)
#include <cerrno>
#include <ctime>
#include <sys/ioctl.h>
#include <sys/types.h>
#include <termios.h>
#include <unistd.h>
#endif
#if defined(Q_OS_LINUX)
#include <linux/serial.h>
#endif
#if defined(Q_OS_WIN)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace {

const QString kErrorClass = QStringLiteral("EComPortError");

// The driver's line-error counters. The ioctl's errno is put back: QSerialPort reports a
// zero-length read with whatever errno was left behind, and this call must not be it.
bool DriverCounters([[maybe_unused]] int handle, [[maybe_unused]] TLineCounters &counters)
{
#ifdef Q_OS_LINUX
    serial_icounter_struct ic{};
    const int savedErrno = errno;
    const int result = ::ioctl(handle, TIOCGICOUNT, &ic);
    errno = savedErrno;
    if (result != 0)
        return false;
    counters.frame = uint32_t(ic.frame);
    counters.overrun = uint32_t(ic.overrun);
    counters.parity = uint32_t(ic.parity);
    counters.brk = uint32_t(ic.brk);
    counters.bufOverrun = uint32_t(ic.buf_overrun);
    return true;
#else
    return false;
#endif
}

} // namespace

const QString TComPort::kOutputFullMessage =
    QStringLiteral("Output buffer is full. Please check comm status.");

int LineErrorFlags(const TLineCounters &before, const TLineCounters &after)
{
    int flags = 0;
    if (after.frame != before.frame)
        flags |= ceFrame;
    if (after.overrun != before.overrun)
        flags |= ceOverrun;
    if (after.parity != before.parity)
        flags |= ceRxParity;
    if (after.brk != before.brk)
        flags |= ceBreak;
    if (after.bufOverrun != before.bufOverrun)
        flags |= ceRxOver;
    return flags;
}

qint64 DrainTimeoutMs(qint64 queuedBytes, qint32 baud)
{
    constexpr qint64 kSlackMs = 100; // an adapter's FIFO, its USB latency timer, scheduling
    constexpr qint64 kBitsPerByte = 10;
    if (baud <= 0)
        baud = 9600;
    const qint64 bits = std::max<qint64>(queuedBytes, 0) * kBitsPerByte;
    const qint64 lineMs = (bits * 1000 + baud - 1) / baud;
    return kSlackMs + 2 * lineMs;
}

bool DrainLine(qintptr handle, QDeadlineTimer deadline)
{
#if defined(Q_OS_UNIX)
    const int fd = int(handle);
    const int savedErrno = errno;
    bool drained = true;
#if defined(TIOCOUTQ)
    // tcdrain waits without a bound, so the driver's queue is watched first: a line that
    // stopped moving (an adapter that takes nothing) is not waited for beyond the deadline,
    // nor for longer than kDrainStallMs without a byte leaving.
    int last = -1;
    QDeadlineTimer stall(kDrainStallMs);
    for (;;) {
        int queued = 0;
        if (::ioctl(fd, TIOCOUTQ, &queued) != 0 || queued <= 0)
            break;
        if (queued != last) {
            last = queued;
            stall.setRemainingTime(kDrainStallMs);
        }
        if (deadline.hasExpired() || stall.hasExpired()) {
            drained = false;
            break;
        }
        const timespec pause{0, 1000 * 1000}; // a millisecond: about 11 bytes at 115200 baud
        ::nanosleep(&pause, nullptr);
    }
#endif
    // The driver's queue is empty: what is left sits in the UART or the adapter's FIFO, which
    // the driver waits for in bounded time (a few dozen bytes at the line's speed). A device
    // that is gone answers at once with an error: nothing can leave it any more.
    if (drained) {
        int result;
        do {
            result = ::tcdrain(fd);
        } while (result != 0 && errno == EINTR && !deadline.hasExpired());
    } else {
        ::tcflush(fd, TCOFLUSH);
    }
    errno = savedErrno;
    return drained;
#elif defined(Q_OS_WIN)
    // Returns once the driver has sent everything written to the handle.
    Q_UNUSED(deadline);
    return ::FlushFileBuffers(HANDLE(handle)) != 0;
#else
    Q_UNUSED(handle);
    Q_UNUSED(deadline);
    return true;
#endif
}

bool IsPlainPortName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (c.unicode() < 32 || c == QLatin1Char('/') || c == QLatin1Char('\\'))
            return false;
    }
    return true;
}

TComPort::TComPort(QObject *parent)
    : QObject(parent), fPort(new QSerialPort(this)), fCounterSource(DriverCounters)
{
    connect(fPort, &QSerialPort::readyRead, this, &TComPort::PortReadyRead);
    connect(fPort, &QSerialPort::errorOccurred, this,
            [this](QSerialPort::SerialPortError error) { PortError(int(error)); });
    connect(fPort, &QSerialPort::bytesWritten, this, &TComPort::PortBytesWritten);
}

TComPort::~TComPort()
{
    // Torn down with the program: the device is closed, but nobody is told any more.
    fDestroying = true;
    Close();
}

void TComPort::Refuse(const TPortOpenFacts &facts, const QString &message)
{
    fOpenFailure = ClassifyPortOpenFailure(facts);
    throw TError(kErrorClass, message);
}

QString TComPort::CheckDevice(const QString &name)
{
    // The path as given (a virtual port's link, /dev/ + name, or the path typed): its lock
    // file and the device it leads to are both looked at.
    const QString given = fNameIsPath ? name : PortDevicePath(name);
#if defined(Q_OS_WIN)
    return given;
#else
    // Two programs on one line read each other's replies. A port the port list would call
    // held (another program has the device open, or the live owner of a lock file has) is
    // refused here as well, whether or not that program took exclusive access.
    const QString inUse =
        QStringLiteral("Could not open %1: the port is in use by another program").arg(name);
    const qint64 now = fClock ? fClock() : QDeadlineTimer::current().deadline();
    if (fHeldPath != given) {
        fHeldPath = given;
        fHeld = false;
        fLookedUntil = now;
    }
    // A held device this user could not open anyway is refused for its rights first.
    const auto held = [&](const QString &device) {
        TPortOpenFacts facts;
        facts.exists = true;
        facts.held = true;
        const QByteArray encoded = QFile::encodeName(device);
        facts.permissionDenied = ::access(encoded.constData(), R_OK | W_OK) != 0 && errno == EACCES;
        return facts;
    };
    // The holder found at the last look still has it: refused without another look, and
    // without anything else (nothing is opened), so that retrying a held port costs no more
    // than a tick without a port.
    if (fHeld && StillHolds(TPortHolder{fHolderPid, fHolderFd}, given))
        Refuse(held(given), inUse);
    // QSerialPort's lock file is named after the path it opens. Opening the device a link
    // points to gives the link and the device itself one lock, so two programs never share
    // the line whichever name each of them used.
    const QString device = QFileInfo(given).canonicalFilePath();
    if (device.isEmpty())
        Refuse(TPortOpenFacts{}, QStringLiteral("Port %1 not found").arg(name));
    // Decided from the device node alone, before anything opens it.
    if (!IsSerialDeviceNode(device)) {
        TPortOpenFacts facts;
        facts.exists = true;
        facts.notSerial = true;
        Refuse(facts, QStringLiteral("Could not open %1: not a serial port").arg(name));
    }
    if (now < fLookedUntil) {
        // Looked less than a second ago. Its holder has let go since: refused until the next
        // look, which may find another. Nobody was found: the open decides (EBUSY, EACCES).
        if (fHeld)
            Refuse(held(device), inUse);
        return device;
    }
    const std::optional<TPortHolder> holder = FindPortHolder(given);
    fLookedUntil = now + kHeldCheckMs;
    fHeld = holder.has_value();
    if (holder) {
        fHolderPid = holder->pid;
        fHolderFd = holder->fd;
        Refuse(held(device), inUse);
    }
    return device;
#endif
}

void TComPort::Open()
{
    if (fOpen)
        return;
    const QString name = fPortName;
    fOpenFailure.reset();
    if (fNameIsPath ? !QFileInfo(name).isAbsolute() : !IsPlainPortName(name))
        Refuse(TPortOpenFacts{}, QStringLiteral("Invalid port name \"%1\"").arg(name));
    const QString device = CheckDevice(name);

    fPort->setPortName(device);
    fPort->setBaudRate(QSerialPort::Baud115200);
    fPort->setDataBits(QSerialPort::Data8);
    fPort->setParity(QSerialPort::NoParity);
    fPort->setStopBits(QSerialPort::OneStop);
    fPort->setFlowControl(QSerialPort::NoFlowControl);
    // The open itself reports through errorOccurred (NoError on success); fOpen is still
    // false, so PortError ignores all of it.
    if (!fPort->open(QIODevice::ReadWrite)) {
        const QString reason = fPort->errorString();
        fPort->clearError();
        // Qt's error says little (EBUSY and EACCES are both a permission error): the device
        // is looked at again, lightly: holders were looked for a moment ago, by CheckDevice.
        Refuse(GatherPortOpenFacts(device, false),
               QStringLiteral("Could not open %1: %2").arg(name, reason));
    }
    // Had: the next attempt, after this port is closed, looks for holders afresh.
    fHeldPath.clear();
#ifdef TIOCEXCL
    // Exclusive from now on: a later open of the device by another (unprivileged) program
    // fails with EBUSY until the port is closed, which clears it with the last descriptor.
    ::ioctl(int(fPort->handle()), TIOCEXCL);
#endif
    // The interface may take its power or its idea of "host present" from these lines. A
    // pseudo-terminal has neither and refuses; it is used all the same.
    fPort->setDataTerminalReady(true);
    fPort->setRequestToSend(true);
    fPort->clearError();

    fRx.resize(0);
    fRxPos = 0;
    fRxOverflowed = false;
    fOutputFullReported = false;
    fWritten = false;
    fCountersValid = fCounterSource && fCounterSource(int(fPort->handle()), fCounters);

    ++fGeneration;
    fOpen = true;
    if (OnOpen)
        OnOpen();
}

void TComPort::Close()
{
    // Whatever comes next (another port, a device that came back) is looked at afresh.
    fHeldPath.clear();
    CloseDevice(true);
}

void TComPort::CloseDevice(bool drain)
{
    if (!fOpen)
        return;
    fOpen = false;
    ++fGeneration;
    if (drain && fWritten)
        DrainOutput();
    // Restores the line settings saved at open (TCSANOW) and closes the descriptor.
    fPort->close();
    fPort->clearError();
    fRx.resize(0);
    fRxPos = 0;
    if (!fDestroying && OnClose)
        OnClose();
}

void TComPort::DrainOutput()
{
    const qintptr handle = fPort->handle();
    qint64 queued = fPort->bytesToWrite();
#if defined(Q_OS_UNIX) && defined(TIOCOUTQ)
    const int savedErrno = errno;
    int driverQueued = 0;
    if (::ioctl(int(handle), TIOCOUTQ, &driverQueued) == 0 && driverQueued > 0)
        queued += driverQueued;
    errno = savedErrno;
#endif
    const QDeadlineTimer deadline(DrainTimeoutMs(queued, fPort->baudRate()));
    // This program's own queue goes to the device first, as long as the device takes some of
    // it every kDrainStallMs. fOpen is false already, so the signals this may raise (bytes
    // written, an error) are ignored.
    while (fPort->bytesToWrite() > 0 && !deadline.hasExpired()) {
        const qint64 wait = std::clamp<qint64>(deadline.remainingTime(), 1, kDrainStallMs);
        if (!fPort->waitForBytesWritten(int(wait)))
            break;
    }
    DrainLine(handle, deadline);
}

bool TComPort::ReadChar(char &c)
{
    if (fRxPos >= fRx.size())
        return false;
    c = fRx.at(fRxPos++);
    if (fRxPos == fRx.size()) {
        fRx.resize(0);
        fRxPos = 0;
    }
    return true;
}

QByteArray TComPort::Read(qsizetype maxCount)
{
    const qsizetype n = std::clamp<qsizetype>(maxCount, 0, InQueue());
    QByteArray bytes = fRx.mid(fRxPos, n);
    fRxPos += n;
    if (fRxPos == fRx.size()) {
        fRx.resize(0);
        fRxPos = 0;
    }
    return bytes;
}

bool TComPort::WriteText(const QByteArray &bytes)
{
    if (!fOpen)
        return false;
    if (fPort->bytesToWrite() == 0)
        fOutputFullReported = false; // drained since the last refusal: a new burst
    if (fPort->bytesToWrite() + bytes.size() > kMaxPendingOutput) {
        ReportOutputFull();
        return false;
    }
    // With nothing queued, the bytes go to the device at once, as far as it takes them without
    // waiting. Through QSerialPort's queue even a request of a few bytes costs two more passes
    // of the message loop (its write notifier is switched on, fires, and is switched off
    // again, each waking the loop): with the parameter poll's request every 150 ms, that was a
    // good part of what the program costs while it sits connected. What the device does not
    // take, and a write that fails, go through the queue as before, which also reports the
    // error.
    if (!bytes.isEmpty())
        fWritten = true;
    qsizetype written = 0;
#if defined(Q_OS_UNIX)
    if (fPort->bytesToWrite() == 0 && !bytes.isEmpty()) {
        const int savedErrno = errno; // put back, as after the line-error counters
        const ssize_t n =
            ::write(int(fPort->handle()), bytes.constData(), std::size_t(bytes.size()));
        if (n > 0)
            written = n;
        errno = savedErrno;
    }
#endif
    if (written == bytes.size())
        return true;
    const QByteArray rest = bytes.sliced(written);
    return fPort->write(rest) == rest.size();
}

qint64 TComPort::OutQueue() const
{
    return fOpen ? fPort->bytesToWrite() : 0;
}

void TComPort::ResumeReading()
{
    if (!fOpen)
        return;
    // Setting the read buffer size restarts QSerialPort's reading, notifier included.
    fPort->setReadBufferSize(0);
    if (fPort->bytesAvailable() > 0) {
        const quint64 generation = fGeneration;
        QMetaObject::invokeMethod(
            this,
            [this, generation] {
                if (generation == fGeneration)
                    PortReadyRead();
            },
            Qt::QueuedConnection);
    }
}

// Takes what QSerialPort has read into the receive queue; true when there was anything.
bool TComPort::TakeFromPort()
{
    const QByteArray bytes = fPort->readAll();
    if (bytes.isEmpty())
        return false;
    // Drop what has been read already before the queue grows, so it never holds more than
    // the unread bytes and one block.
    if (fRxPos > 0 && fRxPos >= fRx.size() / 2) {
        fRx.remove(0, fRxPos);
        fRxPos = 0;
    }
    fRx += bytes;
    if (InQueue() > kMaxPendingInput) {
        fRxPos = fRx.size() - kMaxPendingInput;
        fRxOverflowed = true;
    }
    return true;
}

void TComPort::PortReadyRead()
{
    // During a receive event the loop below takes up whatever arrives meanwhile (a handler
    // that runs the message loop), so events never nest and none is lost.
    if (!fOpen || fInRxEvent)
        return;
    const quint64 generation = fGeneration;
    bool fresh = TakeFromPort();
    while (fresh) {
        const int count = int(std::min<qsizetype>(InQueue(), INT_MAX));
        fInRxEvent = true;
        try {
            if (OnRxChar)
                OnRxChar(count);
        } catch (...) {
            // The receive handler reports its own errors; nothing may unwind into Qt.
        }
        fInRxEvent = false;
        if (generation != fGeneration)
            return; // closed (or closed and reopened) by the handler
        CheckLineErrors();
        if (generation != fGeneration)
            return;
        fresh = TakeFromPort();
    }
}

void TComPort::CheckLineErrors()
{
    int flags = 0;
    if (fRxOverflowed) {
        flags |= ceRxOver;
        fRxOverflowed = false;
    }
    if (fCountersValid) {
        TLineCounters now;
        if (fCounterSource(int(fPort->handle()), now)) {
            flags |= LineErrorFlags(fCounters, now);
            fCounters = now;
        } else {
            fCountersValid = false;
        }
    }
    if (flags != 0 && OnError)
        OnError(flags);
}

void TComPort::PortError(int error)
{
    if (!fOpen)
        return;
    switch (QSerialPort::SerialPortError(error)) {
    case QSerialPort::NoError:
        return;                      // every successful open reports this
    case QSerialPort::ResourceError: // the adapter was pulled, the far end of a pty closed
    case QSerialPort::ReadError:     // includes a zero-length read from a hung-up device
    case QSerialPort::WriteError:
        // QSerialPort repeats a read error for as long as the dead device stays open. Close
        // it, without waiting for output that can no longer leave; the connection timer
        // opens it again when it is back.
        fHeldPath.clear();
        CloseDevice(false);
        return;
    default:
        // A refused setting or an unsupported operation leaves the line working.
        fPort->clearError();
        return;
    }
}

void TComPort::PortBytesWritten()
{
    if (fOpen && fPort->bytesToWrite() == 0)
        fOutputFullReported = false; // the burst is over; the next one is reported again
}

// The user is told from the message loop, not from inside the write: the message box is modal
// and runs the loop, and the write may come from anywhere, an I/O slot included.
void TComPort::ReportOutputFull()
{
    if (fOutputFullReported)
        return;
    fOutputFullReported = true;
    const quint64 generation = fGeneration;
    QMetaObject::invokeMethod(
        this,
        [this, generation] {
            if (generation == fGeneration && OnOutputFull)
                OnOutputFull(kOutputFullMessage);
        },
        Qt::QueuedConnection);
}
