#pragma once

#include "link/protocol.h"

#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>
#include <set>

namespace qrm::link {

// The Telnet layer of an RFC 2217 port, without any I/O: line bytes in and out of the Telnet stream, the
// answers to option negotiation, and the COM-port commands that set the remote line. The client side is
// the panel's; the server side is the simulator's, so both ends of a test speak through the same rules.
class TelnetCodec {
public:
    enum class Role { Client, Server };

    static constexpr std::uint8_t IAC = 255;
    static constexpr std::uint8_t DONT = 254;
    static constexpr std::uint8_t DO = 253;
    static constexpr std::uint8_t WONT = 252;
    static constexpr std::uint8_t WILL = 251;
    static constexpr std::uint8_t SB = 250;
    static constexpr std::uint8_t SE = 240;
    static constexpr std::uint8_t OptBinary = 0;
    static constexpr std::uint8_t OptSuppressGoAhead = 3;
    static constexpr std::uint8_t OptComPort = 44;
    // COM-port commands from the client; the server answers each with the code plus 100.
    static constexpr std::uint8_t SetBaudRate = 1;
    static constexpr std::uint8_t SetDataSize = 2;
    static constexpr std::uint8_t SetParity = 3;
    static constexpr std::uint8_t SetStopSize = 4;
    static constexpr std::uint8_t ServerOffset = 100;
    static constexpr std::uint8_t ParityNone = 1;
    static constexpr std::uint8_t ParityOdd = 2;
    static constexpr std::uint8_t ParityEven = 3;
    static constexpr std::uint8_t StopSizeOne = 1;
    static constexpr std::uint8_t StopSizeTwo = 2;
    // The longest sub-negotiation taken: far more than any COM-port command or signature text, and a bound
    // on what a server that never ends one can make us keep.
    static constexpr int MaxSubnegotiation = 1024;

    explicit TelnetCodec(Role role = Role::Client) : role_(role) {}

    // Line bytes as Telnet data: every 0xFF doubled.
    static QByteArray escape(QByteArrayView line);

    // What a client sends right after connecting: the options it needs (binary both ways, the COM-port
    // option). The line format follows once the server has agreed to the COM-port option.
    QByteArray greeting();
    // The COM-port commands that set the remote line to `baud`, `dataBits`, no parity, one stop bit.
    static QByteArray lineSettings(const protocol::LineSettings& line);

    // Takes bytes from the connection: returns the line bytes among them and appends to `reply` what must
    // be sent back (answers to negotiation). Commands split across calls are kept until complete. After a
    // sub-negotiation longer than MaxSubnegotiation nothing more is decoded: the stream is beyond repair.
    QByteArray decode(QByteArrayView stream, QByteArray& reply);
    bool subnegotiationTooLong() const { return tooLong_; }

    // Client: the server agreed to the COM-port option (it sent DO COM-PORT-OPTION).
    bool comPortAgreed() const { return comPortAgreed_; }
    // Server: the line format the client asked for last (0 until asked).
    int requestedBaud() const { return baud_; }
    int requestedDataSize() const { return dataSize_; }
    int requestedParity() const { return parity_; }
    int requestedStopSize() const { return stopSize_; }

private:
    enum class State { Data, Iac, Verb, Sub, SubIac };

    void negotiate(std::uint8_t verb, std::uint8_t option, QByteArray& reply);
    void subnegotiation(QByteArray& reply);
    bool wanted(std::uint8_t option) const;

    Role role_;
    State state_ = State::Data;
    std::uint8_t verb_ = 0;
    QByteArray sub_;
    std::set<std::uint8_t> willSent_; // options we have offered or agreed to perform
    std::set<std::uint8_t> doSent_;   // options we have asked or agreed the other side to perform
    std::set<std::uint8_t> refused_;  // options already refused, so a repeated request gets no new answer
    bool comPortAgreed_ = false;
    bool tooLong_ = false;
    int baud_ = 0;
    int dataSize_ = 0;
    int parity_ = 0;
    int stopSize_ = 0;
};

} // namespace qrm::link
