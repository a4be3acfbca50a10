#pragma once

// Whether an operation of the core worked and, when it did not, why: one value for every layer, from a port
// that will not open to a file the disk has no room for. The core never words a failure for the user; it
// names the cause (Fault), what the cause concerns, and keeps the system's own words for the log. The window
// and the command-line tool word it in the user's language (i18n/fault_text.h has the wording they share),
// so that a reason is never pasted raw into a sentence of another language.
//
// Header-only and free of the rest of the link, so that the translation library below it can word it.

#include <QByteArray>
#include <QString>

#include <optional>
#include <utility>

namespace qrm {

enum class Fault {
    None,

    // Files
    DiskFull,           // ENOSPC, EDQUOT
    FileSizeLimit,      // EFBIG: the file would pass the size this process or the file system allows
    NoPermission,       // EACCES, EPERM
    ReadOnlyFileSystem, // EROFS
    NoSuchFolder,       // ENOENT, ENOTDIR: the folder of the file is missing
    NotAFile,           // the name is taken by a folder or a special file
    NotAProfileFile,    // an existing file far too large to be a profile file, so not rewritten
    NameTooLong,        // ENAMETOOLONG
    Invalid,            // a key or value the file cannot hold (the caller's fault, not the user's)

    // Ports: `subject` is the port's address as the user writes it
    NoSuchPort,        // no device, no mapping: the port simply is not there
    PortNoPermission,  // the device exists, but this user may not open it
    PortInUse,         // another program holds the device
    PortUnusable,      // the system refused it for another reason (see osError / message)
    ConnectionRefused, // nothing serves that TCP port
    HostNotFound,      // the name does not resolve
    ConnectTimedOut,   // no answer to the connection within `number` ms
    ConnectFailed,     // the network refused it for another reason (see message)
    ClosedAtOnce,      // the device server accepted and closed at once: the line is most likely in use
    NotRfc2217,        // answers, but does not agree to the COM-port option
    DeviceGone,        // an open serial device went away (an unplugged adapter); message: the system's words
    ConnectionClosed,  // the device server closed an open connection
    ConnectionBroken,  // an open connection broke for another reason; message: the system's words
    TelnetTooLong,     // the device server sent a Telnet sub-negotiation longer than `number` bytes
    ServerText,        // the device server sent text where the unit's answer belongs; `received`: its start
    TelnetOnRawPort,   // a tcp:// address answered with Telnet negotiation: an RFC 2217 port
    ServerSilent,      // an RFC 2217 address connected, but not a byte came within `number` ms

    // Port addresses and numbers: `subject` is the text as given (a list file's path for List…)
    EmptyAddress,
    AddressCharacters, // a blank, control or invisible character inside the address
    BareWord,          // neither a path nor SCHEME://: more likely a mistyped number or address
    UnknownScheme,     // SCHEME:// other than tcp or rfc2217
    BadNetworkAddress, // tcp:// or rfc2217:// without a host and a port from 1 to 65535
    PortNumberRange,   // a port number outside 1..12
    NotAPortEntry,     // a line of the user's port list that is not "N = ADDRESS" with N from 1 to 12
    PortGivenTwice,    // a port number the user's port list already gave; `number`: the line that did
    ListNotAFile,      // the user's port list is a folder, a FIFO or a device, not a regular file
    ListTooLarge,      // the user's port list is larger than `number` bytes
    UnsafePortFolder,  // the folder of port links is not the user's own, or others may write to it

    // The unit
    NotConnected, // no unit: nothing was sent
    LinkLost,     // a request went unanswered; the link is dropped
    BadData,      // a value its setting cannot hold (from the unit, a file or the user)
    WrongModel,   // not a QRM-460 (an answer to the identification, a file's "Type")

    // The window's design

    Other, // anything else; see message
};

struct Failure {
    explicit Failure(Fault fault = Fault::Other, QString subject = {}, QString message = {}, int osError = 0,
                     int number = 0)
        : fault(fault), subject(std::move(subject)), message(std::move(message)), osError(osError),
          number(number) {}

    Fault fault = Fault::Other;
    QString subject; // the file, port, address or key it concerns, as the user knows it
    QString message; // what happened, in English with the system's own words, for a log; never shown alone
    int osError = 0; // the errno behind it; 0 when none or not known
    int number = 0;  // a number the cause names: a time-out in ms, a line of a file
    QByteArray received; // what a peer sent, as it came, for a cause that is shown by it
};

// A value, or the failure that stands in its place. Made from either without naming the type, so that a
// function returns its value or `Failure(…)` alike.
template <typename T = void> class [[nodiscard]] Result {
public:
    Result(T value) : value_(std::move(value)) {}
    Result(Failure failure) : failure_(std::move(failure)) {}

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }
    // Only when ok().
    const T& value() const& { return *value_; }
    T&& value() && { return std::move(*value_); }
    const T& operator*() const { return *value_; }
    const T* operator->() const { return &*value_; }

    Fault fault() const { return ok() ? Fault::None : failure_.fault; }
    const Failure& failure() const { return failure_; }

private:
    std::optional<T> value_;
    Failure failure_;
};

template <> class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Failure failure) : failure_(std::move(failure)) {}

    bool ok() const { return failure_.fault == Fault::None; }
    explicit operator bool() const { return ok(); }
    Fault fault() const { return failure_.fault; }
    const Failure& failure() const { return failure_; }

private:
    Failure failure_{Fault::None};
};

// Success, for a function that returns Result<>.
inline Result<> done() {
    return {};
}

} // namespace qrm
