/*
 * Tests TelnetCodec on both ends of a stream. escape doubles each 0xFF on the way out. decode
 * returns line bytes, drops commands and sub-negotiations, and appends any answers to a reply
 * buffer. State kept between decode calls holds commands that are split across reads. A client and
 * a server codec are also run against each other, showing that the greetings settle the COM-port
 * option and that lineSettings reaches the server as RFC 2217 baud, data size, parity and stop
 * size.
 */
#include "link/telnet_codec.h"

#include <gtest/gtest.h>
#include <initializer_list>

using qrm::link::TelnetCodec;

namespace {

// Takes ints so byte values above 0x7F can be written inside braces without narrowing errors.
QByteArray bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

TEST(TelnetCodec, EscapesEveryFF) {
    EXPECT_EQ(TelnetCodec::escape(bytes({0xCD, 0xFF, 0x01, 0xFF, 0xFF})),
              bytes({0xCD, 0xFF, 0xFF, 0x01, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(TelnetCodec::escape(bytes({0x33})), bytes({0x33}));
}

// The client's side of the stream: line bytes come out, commands vanish, negotiation is answered once.
TEST(TelnetCodec, ClientDecodesTheLineAndAnswersOnlyWhatItNeeds) {
    const struct {
        const char* name;
        QByteArray in;
        QByteArray line;
        QByteArray reply;
    } cases[] = {
        {"plain", bytes({0x6E, 0x33}), bytes({0x6E, 0x33}), {}},
        {"doubled FF is one data byte", bytes({0xFF, 0xFF, 0x33}), bytes({0xFF, 0x33}), {}},
        {"NOP vanishes", bytes({0x33, 0xFF, 241, 0x6E}), bytes({0x33, 0x6E}), {}},
        {"server's report vanishes, FF inside doubled",
         bytes({0x01, 0xFF, 250, 44, 101, 0, 0, 0xFF, 0xFF, 0x80, 0xFF, 240, 0x02}),
         bytes({0x01, 0x02}),
         {}},
        {"echo refused", bytes({0xFF, 251, 1}), {}, bytes({0xFF, 254, 1})},
        {"binary accepted", bytes({0xFF, 251, 0, 0xFF, 253, 0}), {}, bytes({0xFF, 253, 0, 0xFF, 251, 0})},
        {"COM-port asked: agreed", bytes({0xFF, 253, 44}), {}, bytes({0xFF, 251, 44})},
        {"linemode refused", bytes({0xFF, 253, 34}), {}, bytes({0xFF, 252, 34})},
        {"repeated request answered once", bytes({0xFF, 251, 1, 0xFF, 251, 1}), {}, bytes({0xFF, 254, 1})},
    };
    // A fresh Client codec per case, so negotiation remembered in one case cannot silence the
    // answer in the next; the last case shows a repeated request is answered only the first time.
    for (const auto& c : cases) {
        TelnetCodec codec(TelnetCodec::Role::Client);
        QByteArray reply;
        EXPECT_EQ(codec.decode(c.in, reply), c.line) << c.name;
        EXPECT_EQ(reply, c.reply) << c.name;
    }
}

// A long signature text is still a sub-negotiation; one past the bound ends the stream for good, however it
// arrives.
TEST(TelnetCodec, SubnegotiationIsBounded) {
    const QByteArray open = bytes({0xFF, 250, 44, 101});
    const QByteArray close = bytes({0xFF, 240});
    // Chunks of 1, 7 and 4096 feed the stream byte by byte, in odd pieces and nearly whole. The
    // shorter body stays within MaxSubnegotiation, and the longer is 64 times it. Once the bound
    // is passed, even the 0x6E after the close is lost.
    for (const int chunk : {1, 7, 4096}) {
        for (const int body : {TelnetCodec::MaxSubnegotiation - 2, TelnetCodec::MaxSubnegotiation * 64}) {
            const QByteArray stream = open + QByteArray(body, 'x') + close + bytes({0x6E});
            TelnetCodec codec;
            QByteArray reply;
            QByteArray line;
            for (qsizetype at = 0; at < stream.size(); at += chunk)
                line += codec.decode(stream.mid(at, chunk), reply);
            const bool tooLong = body > TelnetCodec::MaxSubnegotiation;
            EXPECT_EQ(codec.subnegotiationTooLong(), tooLong) << chunk << " " << body;
            EXPECT_EQ(line, tooLong ? QByteArray() : bytes({0x6E})) << chunk << " " << body;
        }
    }
}

TEST(TelnetCodec, CommandsSplitAcrossReadsAreKept) {
    const QByteArray stream =
        bytes({0x33, 0xFF, 250, 44, 101, 0, 0, 0x25, 0x80, 0xFF, 240, 0xFF, 0xFF, 0x6E});
    // Every cut from 0 to the full size, empty halves included, must give the same line: the
    // sub-negotiation vanishes and the doubled 0xFF becomes one byte. The stream holds no
    // requests, so nothing is answered.
    for (qsizetype cut = 0; cut <= stream.size(); ++cut) {
        TelnetCodec codec;
        QByteArray reply;
        QByteArray line = codec.decode(stream.left(cut), reply);
        line += codec.decode(stream.mid(cut), reply);
        EXPECT_EQ(line, bytes({0x33, 0xFF, 0x6E})) << "cut at " << cut;
        EXPECT_TRUE(reply.isEmpty());
    }
}

// Both ends through the same rules: the client's greeting and line settings reach a server as 9600 8N1.
TEST(TelnetCodec, ClientSetsNineSixHundredEightNOneOnTheServer) {
    TelnetCodec client(TelnetCodec::Role::Client);
    TelnetCodec server(TelnetCodec::Role::Server);
    QByteArray toServer = client.greeting();
    QByteArray toClient = server.greeting();
    // Each round gives the server what the client last wrote and sends back the server's answers
    // with its pending greeting. Four rounds let the negotiation settle, and no round may yield
    // line bytes.
    for (int round = 0; round < 4; ++round) {
        QByteArray back;
        EXPECT_TRUE(server.decode(toServer, back).isEmpty());
        toServer.clear();
        EXPECT_TRUE(client.decode(toClient + back, toServer).isEmpty());
        toClient.clear();
    }
    EXPECT_TRUE(client.comPortAgreed());
    QByteArray confirmations;
    server.decode(TelnetCodec::lineSettings(qrm::protocol::Line), confirmations);
    EXPECT_EQ(server.requestedBaud(), 9600);
    EXPECT_EQ(server.requestedDataSize(), 8);
    EXPECT_EQ(server.requestedParity(), int(TelnetCodec::ParityNone));
    EXPECT_EQ(server.requestedStopSize(), int(TelnetCodec::StopSizeOne));
    QByteArray none;
    EXPECT_TRUE(client.decode(confirmations, none).isEmpty())
        << "the server's confirmations are no line bytes";
}

// Every line setting reaches the server in RFC 2217's own numbers.
TEST(TelnetCodec, LineSettingsAreSentInTheProtocolsNumbers) {
    using qrm::protocol::Parity;
    const struct {
        qrm::protocol::LineSettings line;
        int parity;
        int stopSize;
    } cases[] = {{{9600, 8, Parity::None, 1}, TelnetCodec::ParityNone, TelnetCodec::StopSizeOne},
                 {{19200, 7, Parity::Odd, 2}, TelnetCodec::ParityOdd, TelnetCodec::StopSizeTwo},
                 {{4800, 8, Parity::Even, 1}, TelnetCodec::ParityEven, TelnetCodec::StopSizeOne}};
    // A fresh server per case, so each setting is read from its own request alone.
    for (const auto& c : cases) {
        TelnetCodec server(TelnetCodec::Role::Server);
        QByteArray confirmations;
        server.decode(TelnetCodec::lineSettings(c.line), confirmations);
        EXPECT_EQ(server.requestedBaud(), c.line.baud);
        EXPECT_EQ(server.requestedDataSize(), c.line.dataBits);
        EXPECT_EQ(server.requestedParity(), c.parity);
        EXPECT_EQ(server.requestedStopSize(), c.stopSize);
    }
}

} // namespace
