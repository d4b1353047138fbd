// SPDX-License-Identifier: MIT
// The serial port that leads to the interface: 115200 baud, 8 data bits, no parity, 1 stop bit,
// no flow control, DTR and RTS on, exclusive access. Every event is delivered on the thread
// that owns the object (the user-interface thread), and none arrives after Close() returns.
//
// The port sits on QSerialPort, which reads and writes through socket notifiers of the
// user-interface thread's message loop: nothing here ever waits for the line.
#pragma once

#include "ports/PortOpenFailure.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class QSerialPort;

// The line-error flags an OnError event carries, with the values the Windows driver gives them.
enum TLineErrorFlag : int
{
    ceRxOver = 0x0001,  // the receive queue overflowed
    ceOverrun = 0x0002, // the UART's receive register was overwritten
    ceRxParity = 0x0004,
    ceFrame = 0x0008,
    ceBreak = 0x0010,
};

// The driver's counters of line errors since the device was opened (TIOCGICOUNT on Linux).
struct TLineCounters
{
    uint32_t frame = 0;
    uint32_t overrun = 0;
    uint32_t parity = 0;
    uint32_t brk = 0;
    uint32_t bufOverrun = 0;
};

// The flags for every counter that changed from before to after; 0 when none did. A driver
// counter only ever grows (and wraps round), so any change is growth.
int LineErrorFlags(const TLineCounters &before, const TLineCounters &after);

// Whether a port name may be opened: a plain file name (ttyUSB0, sim0, COM3), never a path.
// The name comes from a preference file that anyone could edit.
bool IsPlainPortName(const QString &name);

// How long a close may wait for queuedBytes written bytes to leave the line at baud (8N1: ten
// bits a byte): twice their time on the line, plus room for an adapter's FIFO and its USB
// latency. A line that moves sends them well within it.
qint64 DrainTimeoutMs(qint64 queuedBytes, qint32 baud);
// A line from which no byte has left for this long has stopped (nobody takes the adapter's
// data); its close waits no longer.
inline constexpr int kDrainStallMs = 200;

// Waits until the bytes written to the open device handle have left it: the driver's queue,
// then the UART or the adapter's FIFO (tcdrain). Returns false at the deadline, or when the
// line stalls, and then discards what is still queued, so that nothing goes out later at
// other line settings.
bool DrainLine(qintptr handle, QDeadlineTimer deadline);

class TComPort : public QObject
{
    Q_OBJECT
public:
    // How many bytes may wait in the output queue. Commands are a few bytes each, so only a
    // line that has stopped taking data fills it.
    static constexpr qint64 kMaxPendingOutput = 64 * 1024;
    // How many received bytes may wait unread before the oldest are dropped (and reported as
    // a receive-queue overflow, ceRxOver).
    static constexpr qsizetype kMaxPendingInput = 1024 * 1024;
    // How long a look through every process's descriptors stands while the port cannot be
    // had.
    static constexpr int kHeldCheckMs = 1000;

    explicit TComPort(QObject *parent = nullptr);
    ~TComPort() override;

    // The port to open next (ttyUSB0, sim0; COM3 on Windows).
    QString PortName() const { return fPortName; }
    void SetPortName(const QString &name)
    {
        fPortName = name;
        fNameIsPath = false;
    }
    // Opens this absolute device path instead of a port name's device: a path typed on the
    // command line, which names the device itself (/dev/ttyUSB0, /dev/pts/3).
    void SetDevicePath(const QString &path)
    {
        fPortName = path;
        fNameIsPath = true;
    }
    // The Windows form of the name: COM followed by the number.
    void SetPortNum(int number) { SetPortName(QStringLiteral("COM%1").arg(number)); }

    // Opens the port; throws TError and leaves it closed on failure. Raises OnOpen before
    // returning on success. Does nothing when the port is already open.
    //
    // Only a terminal device that may be a serial line is opened (IsSerialDeviceNode): other
    // character devices act on a mere open (a watchdog starts counting), and /dev/tty or
    // /dev/console would take over a terminal. A port another program holds (PortHeld) is
    // refused. Both are decided for the device itself, whatever name or path led to it.
    //
    // Whether another program holds the device takes a look through every process's
    // descriptors. While the port cannot be had, the connection timer's retries every 150 ms
    // make that look at most once every kHeldCheckMs: in between, a retry looks only at the
    // one descriptor (or lock file) of the holder found, and when nobody was found, lets the
    // open decide. Close() forgets all of it, and so does a successful open.
    //
    // Each failure is classified (ClassifyPortOpenFailure) and kept until the next open:
    // OpenFailure() tells a missing device, one that is no serial port, one another program
    // holds and one the user may not open apart.
    void Open();
    // Why the last Open() failed; empty after a successful open, and before any.
    std::optional<TPortOpenFailure> OpenFailure() const { return fOpenFailure; }
    // Closes an open port and raises OnClose before returning; does nothing when closed.
    // Unread received bytes are dropped with the device. When anything was written since the
    // port opened, the written bytes are let out first (DrainLine, bounded by DrainTimeoutMs):
    // closing restores the line settings the device had before it was opened, and bytes still
    // on their way would go out at the old speed.
    void Close();
    bool Active() const { return fOpen; }

    // Takes one byte from the receive queue without waiting; false when it is empty.
    bool ReadChar(char &c);
    // Takes up to maxCount bytes from the receive queue without waiting.
    QByteArray Read(qsizetype maxCount);
    // Bytes waiting in the receive queue.
    qsizetype InQueue() const { return fRx.size() - fRxPos; }

    // Hands the bytes to the output queue and returns at once whether all were taken. When
    // the queue cannot take them, nothing is queued, the result is false and OnOutputFull is
    // raised from the message loop, once until the queue has drained again.
    bool WriteText(const QByteArray &bytes);
    // Bytes waiting in the output queue.
    qint64 OutQueue() const;

    // Re-arms reading. Qt 6.4 takes a zero-length read for an error and may leave its read
    // notifier off afterwards, so that a port that went quiet is never read again; the
    // connection timer calls this while the line is silent.
    void ResumeReading();

    // Where the line-error counters come from; the driver's by default. Returns false when the
    // device keeps no counters (a pseudo-terminal), which turns the check off until the next
    // open.
    using TCounterSource = std::function<bool(int handle, TLineCounters &counters)>;
    void SetCounterSource(TCounterSource source) { fCounterSource = std::move(source); }

    // The clock (milliseconds, steady) that times how long a look for holders stands
    // (kHeldCheckMs); the system's steady clock by default. Tests step one of their own.
    using TClock = std::function<qint64()>;
    void SetClock(TClock clock) { fClock = std::move(clock); }

    std::function<void()> OnOpen;
    std::function<void()> OnClose;
    std::function<void(int Errors)> OnError;
    // A printer-error event; no Linux device has one, so it is never raised there.
    std::function<void()> OnPErr;
    std::function<void(int Count)> OnRxChar;
    // The output queue could not take a write; message is the text to show the user.
    std::function<void(const QString &message)> OnOutputFull;

    static const QString kOutputFullMessage;

private:
    void PortReadyRead();
    void PortError(int error);
    void PortBytesWritten();
    bool TakeFromPort();
    void CheckLineErrors();
    void ReportOutputFull();
    // Closes the device; drain false for a device that is gone (nothing can leave it).
    void CloseDevice(bool drain);
    void DrainOutput();
    // Throws when the device must not be opened; returns the device to open.
    QString CheckDevice(const QString &name);
    // Keeps the class of an open failure and throws message.
    [[noreturn]] void Refuse(const TPortOpenFacts &facts, const QString &message);

    QString fPortName;
    bool fNameIsPath = false;
    // One device object for the life of the port: closing never deletes it, because its
    // notifiers may still be on the call stack when an error or a handler closes the port.
    QSerialPort *fPort = nullptr;
    bool fOpen = false;
    // Counts opens and closes; work posted to the message loop for one open is dropped when
    // it no longer matches.
    quint64 fGeneration = 0;

    // The receive queue: bytes taken from the device and not yet read; fRxPos is the first
    // unread byte.
    QByteArray fRx;
    qsizetype fRxPos = 0;
    bool fInRxEvent = false;
    bool fRxOverflowed = false;

    bool fOutputFullReported = false;
    // Whether anything was written since the port opened: only then does closing drain.
    bool fWritten = false;

    // While the port given as fHeldPath cannot be had: who held it at the last look through
    // every process's descriptors (fHolderPid, fHolderFd; a lock file when fHolderFd is -1),
    // and until when that look stands.
    QString fHeldPath;
    bool fHeld = false;
    qint64 fHolderPid = 0;
    int fHolderFd = -1;
    qint64 fLookedUntil = 0; // fClock's time
    TClock fClock;
    std::optional<TPortOpenFailure> fOpenFailure;

    TCounterSource fCounterSource;
    bool fCountersValid = false;
    TLineCounters fCounters;

    bool fDestroying = false;
};
