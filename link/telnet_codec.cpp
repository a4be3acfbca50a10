/*
 * Speaks Telnet with the COM-port option in either role. greeting opens the exchange, decode
 * splits an incoming stream into line bytes and writes any answers into `reply`, and lineSettings
 * and escape shape what goes out. The sets willSent_, doSent_ and refused_ record what was already
 * said, so each option is answered once rather than echoed back and forth. The decoder's state
 * lasts between calls, so a command split across two reads is still understood. Once a
 * sub-negotiation grows past MaxSubnegotiation, decoding stops for good.
 */
#include "link/telnet_codec.h"

namespace qrm::link {

namespace {

QByteArray command(std::uint8_t verb, std::uint8_t option) {
    QByteArray out;
    out.append(char(TelnetCodec::IAC)).append(char(verb)).append(char(option));
    return out;
}

// The value is escaped so that a 0xFF byte inside it, as in a baud rate, is not read as the end of
// the sub-negotiation.
QByteArray comPortCommand(std::uint8_t code, QByteArrayView value) {
    QByteArray out;
    out.append(char(TelnetCodec::IAC)).append(char(TelnetCodec::SB)).append(char(TelnetCodec::OptComPort));
    out.append(char(code));
    out.append(TelnetCodec::escape(value));
    out.append(char(TelnetCodec::IAC)).append(char(TelnetCodec::SE));
    return out;
}

} // namespace

// Doubles each IAC byte so that it arrives as data: three bytes holding one IAC become four.
QByteArray TelnetCodec::escape(QByteArrayView line) {
    QByteArray out;
    out.reserve(line.size());
    for (char c : line) {
        out.append(c);
        if (std::uint8_t(c) == IAC)
            out.append(c);
    }
    return out;
}

QByteArray TelnetCodec::greeting() {
    // Binary both ways: in the default text mode a CR would be followed by a NUL the unit never sent.
    QByteArray out;
    // The client offers to perform the COM-port option and the server asks for it; recording these
    // offers means the peer's agreeing answer draws no second reply.
    const std::uint8_t needed = role_ == Role::Client ? WILL : DO;
    for (std::uint8_t verb : {WILL, DO}) {
        out += command(verb, OptBinary);
        (verb == WILL ? willSent_ : doSent_).insert(OptBinary);
    }
    out += command(needed, OptComPort);
    (needed == WILL ? willSent_ : doSent_).insert(OptComPort);
    return out;
}

QByteArray TelnetCodec::lineSettings(const protocol::LineSettings& line) {
    const auto b = static_cast<std::uint32_t>(line.baud);
    // High byte first: 9600, which is 0x00002580, becomes 00 00 25 80.
    const char rate[4] = {char(b >> 24), char(b >> 16), char(b >> 8), char(b)};
    const char size = char(line.dataBits),
               parity = char(line.parity == protocol::Parity::Odd    ? ParityOdd
                             : line.parity == protocol::Parity::Even ? ParityEven
                                                                     : ParityNone),
               stop = char(line.stopBits == 2 ? StopSizeTwo : StopSizeOne);
    return comPortCommand(SetBaudRate, QByteArrayView(rate, 4)) +
           comPortCommand(SetDataSize, QByteArrayView(&size, 1)) +
           comPortCommand(SetParity, QByteArrayView(&parity, 1)) +
           comPortCommand(SetStopSize, QByteArrayView(&stop, 1));
}

bool TelnetCodec::wanted(std::uint8_t option) const {
    return option == OptBinary || option == OptSuppressGoAhead || option == OptComPort;
}

void TelnetCodec::negotiate(std::uint8_t verb, std::uint8_t option, QByteArray& reply) {
    // The COM-port option is performed by the client and asked for by the server; an echo of our own
    // frames, or any other option, would only get in the way of the line's bytes.
    const bool clientSide = role_ == Role::Client;
    switch (verb) {
    case WILL: { // the other side offers to perform `option`
        // A client refuses the peer's offer of the COM-port option, because the client is the side
        // that performs it.
        const bool ok = wanted(option) && (option != OptComPort || !clientSide);
        if (ok && !doSent_.count(option)) {
            doSent_.insert(option);
            reply += command(DO, option);
        } else if (!ok && !refused_.count(option)) {
            refused_.insert(option);
            reply += command(DONT, option);
        }
        break;
    }
    case DO: { // the other side asks us to perform `option`
        // Agreement is set even when WILL was already sent: a client's greeting WILL answered by
        // the server's DO sends nothing more but sets comPortAgreed_.
        const bool ok = wanted(option) && (option != OptComPort || clientSide);
        if (ok && !willSent_.count(option)) {
            willSent_.insert(option);
            reply += command(WILL, option);
        } else if (!ok && !refused_.count(option)) {
            refused_.insert(option);
            reply += command(WONT, option);
        }
        if (ok && option == OptComPort)
            comPortAgreed_ = true;
        break;
    }
    case WONT:
        // Forgetting the option lets a later offer be answered again.
        doSent_.erase(option);
        break;
    case DONT:
        willSent_.erase(option);
        if (option == OptComPort)
            comPortAgreed_ = false;
        break;
    default:
        break;
    }
}

void TelnetCodec::subnegotiation(QByteArray& reply) {
    // The client ignores what the server reports (its answers, line and modem states): the panel never
    // needs them. The server takes the line format and confirms it.
    if (role_ != Role::Server || sub_.size() < 2 || std::uint8_t(sub_.at(0)) != OptComPort)
        return;
    const auto code = std::uint8_t(sub_.at(1));
    const QByteArray value = sub_.mid(2);
    if (code == SetBaudRate && value.size() == 4) {
        baud_ = int((std::uint32_t(std::uint8_t(value[0])) << 24) |
                    (std::uint32_t(std::uint8_t(value[1])) << 16) |
                    (std::uint32_t(std::uint8_t(value[2])) << 8) | std::uint32_t(std::uint8_t(value[3])));
    } else if (value.size() == 1) {
        const int v = std::uint8_t(value[0]);
        if (code == SetDataSize)
            dataSize_ = v;
        else if (code == SetParity)
            parity_ = v;
        else if (code == SetStopSize)
            stopSize_ = v;
    }
    // Each code below ServerOffset is confirmed by echoing its value under code plus ServerOffset,
    // whether or not the value was stored.
    if (code < ServerOffset)
        reply += comPortCommand(std::uint8_t(code + ServerOffset), value);
}

QByteArray TelnetCodec::decode(QByteArrayView stream, QByteArray& reply) {
    QByteArray line;
    // Once the limit is passed, every later stream yields nothing.
    if (tooLong_)
        return line;
    line.reserve(stream.size());
    for (char c : stream) {
        const auto x = std::uint8_t(c);
        switch (state_) {
        case State::Data:
            if (x == IAC)
                state_ = State::Iac;
            else
                line.append(c);
            break;
        case State::Iac:
            // A doubled IAC is one 0xFF line byte: A, IAC, IAC, B decodes to A, 0xFF, B.
            if (x == IAC) {
                line.append(c);
                state_ = State::Data;
            } else if (x == WILL || x == WONT || x == DO || x == DONT) {
                verb_ = x;
                state_ = State::Verb;
            } else if (x == SB) {
                sub_.clear();
                state_ = State::Sub;
            } else {
                state_ = State::Data; // NOP, go-ahead and the like carry nothing for the line
            }
            break;
        case State::Verb:
            negotiate(verb_, x, reply);
            state_ = State::Data;
            break;
        case State::Sub:
            if (x == IAC)
                state_ = State::SubIac;
            else
                sub_.append(c);
            break;
        case State::SubIac:
            if (x == IAC) {
                sub_.append(c);
                state_ = State::Sub;
            } else {
                if (x == SE)
                    subnegotiation(reply);
                state_ = State::Data;
            }
            break;
        }
        // Checked after every byte; line bytes already decoded in this call are still returned,
        // and the buffer is freed.
        if (sub_.size() > MaxSubnegotiation) {
            tooLong_ = true;
            sub_.clear();
            sub_.squeeze();
            break;
        }
    }
    return line;
}

} // namespace qrm::link
