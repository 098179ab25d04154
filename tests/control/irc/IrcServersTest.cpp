/*
 * Starts real IRC servers from the test support code, ngircd and InspIRCd, each plain and over
 * TLS. It checks that a raw client can register and receive the 001 welcome, and that stopping a
 * server frees its port. It also checks that InspIRCd with services accepts SASL PLAIN for a
 * registered account and refuses a wrong password. Each parameterised instance builds its own
 * server through the row's factory.
 */
#include "support/IrcServers.h"

#include "support/RawIrcClient.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

using testsupport::IrcServer;
using testsupport::RawIrcClient;

// make builds a new server for each test instance, and tls picks whether the client connects to
// the TLS port with the server's certificates.
struct ServerRow {
    const char* name;
    std::function<std::unique_ptr<IrcServer>()> make;
    bool tls;
};

void PrintTo(const ServerRow& row, std::ostream* os) {
    *os << row.name;
}

const std::vector<ServerRow> serverRows = {
    {"ngircd", [] { return std::make_unique<testsupport::NgircdServer>(); }, false},
    {"ngircd_tls",
     [] {
         return std::make_unique<testsupport::NgircdServer>(
             testsupport::NgircdServer::Options{true});
     },
     true},
    {"inspircd", [] { return std::make_unique<testsupport::InspircdServer>(); }, false},
    {"inspircd_tls",
     [] {
         // The fields follow the order of the designated initialisers used further down: TLS on,
         // services off.
         return std::make_unique<testsupport::InspircdServer>(
             testsupport::InspircdServer::Options{true, false});
     },
     true},
};

class ServerFixture : public testing::TestWithParam<ServerRow> {};

TEST_P(ServerFixture, AcceptsALogOn) {
    const auto server = GetParam().make();
    PARLEVOX_START_IRC_SERVER(*server);
    RawIrcClient client;
    if (GetParam().tls) {
        // The client is handed the server's certificates for the TLS connection, so an empty list
        // fails the test before connecting.
        ASSERT_FALSE(server->certificates().isEmpty());
        ASSERT_TRUE(client.connectTls(server->tlsPort(), server->certificates()))
            << client.errorString().toStdString();
    } else {
        ASSERT_TRUE(client.connectTo(server->port())) << client.errorString().toStdString();
    }
    client.registerAs("alice");
    const QByteArray welcome = client.waitForCommand("001");
    ASSERT_FALSE(welcome.isEmpty()) << client.errorString().toStdString();
    EXPECT_TRUE(welcome.startsWith(":irc.test.local 001 alice ")) << welcome.toStdString();
}

INSTANTIATE_TEST_SUITE_P(IrcServers, ServerFixture, testing::ValuesIn(serverRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(IrcServers, StopLeavesNothingListening) {
    testsupport::NgircdServer server;
    PARLEVOX_START_IRC_SERVER(server);
    // The port is read before stopping, and a fresh connection to it afterwards must fail.
    const quint16 port = server.port();
    server.stop();
    EXPECT_FALSE(server.isRunning());
    RawIrcClient client;
    EXPECT_FALSE(client.connectTo(port, 1000));
}

// Logs on with SASL PLAIN; returns the numeric that ended the exchange (903 or 904).
QByteArray saslLogOn(quint16 port, const QByteArray& nick, const QByteArray& account,
                     const QByteArray& password, RawIrcClient& client) {
    // Every early exit returns a description rather than a numeric, so a failed EXPECT_EQ shows
    // which step broke off.
    if (!client.connectTo(port))
        return "no connection: " + client.errorString().toUtf8();
    client.registerAs(nick, true);
    if (!client.waitForCommand("CAP").contains("sasl"))
        return "no sasl offered";
    client.send("CAP REQ :sasl");
    if (!client.waitForCommand("CAP").contains("ACK"))
        return "sasl not acknowledged";
    client.send("AUTHENTICATE PLAIN");
    if (client.waitForCommand("AUTHENTICATE").isEmpty())
        return "no AUTHENTICATE +";
    // SASL PLAIN sends authorisation identity, authentication identity and password separated by
    // NUL bytes, base64-encoded, and the account serves as both identities here.
    client.send("AUTHENTICATE " + (account + '\0' + account + '\0' + password).toBase64());
    // 903 is success, 904 failure, 905 a message too long and 906 an abort, and any of them ends
    // the exchange.
    const QByteArray end = client.waitForLine([](const QByteArray& l) {
        const QByteArray c = RawIrcClient::commandOf(l);
        return c == "903" || c == "904" || c == "905" || c == "906";
    });
    // CAP END goes out whatever the outcome so that registration can finish, and the good client
    // relies on that to receive 001.
    client.send("CAP END");
    return RawIrcClient::commandOf(end);
}

TEST(IrcServers, InspircdWithServicesAuthenticatesRegisteredAccounts) {
    testsupport::InspircdServer server({.tls = false, .services = true});
    PARLEVOX_START_IRC_SERVER(server);
    QString error;
    // The account must exist with the services before any client tries to log on with it.
    ASSERT_TRUE(server.registerAccount("saslacct", "sesame1234", &error)) << error.toStdString();

    RawIrcClient good;
    EXPECT_EQ(saslLogOn(server.port(), "sasluser", "saslacct", "sesame1234", good), "903");
    const QByteArray welcome = good.waitForCommand("001");
    EXPECT_FALSE(welcome.isEmpty()) << good.errorString().toStdString();

    RawIrcClient bad;
    EXPECT_EQ(saslLogOn(server.port(), "saslbad", "saslacct", "wrong-password", bad), "904");
}

} // namespace
