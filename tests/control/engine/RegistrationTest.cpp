/*
 * Drives the chat control's log-on against a scripted peer and checks every line the client sends
 * back. Table-driven scenarios pair server lines with the client's exact answer and cover
 * capability negotiation, SASL PLAIN, pings and nickname retries. Each scenario first expects the
 * opening burst, with PASS added only when a password is set, and then runs its steps in order.
 * The other tests check the order of state events, IRCX detection through 800 replies and the
 * ISIRCX probe, refused log-ons, cancelling and disconnecting.
 */
#include "EngineFixture.h"

#include "chattypes/ChatModes.h"
#include "control/ControlErrors.h"

namespace {

using Lines = QList<QByteArray>;

// One exchange: all server lines go out first, then the client's new lines must equal expected in
// order, and an empty expected means the client must say nothing.
struct Step {
    Lines server;   // what the server says
    Lines expected; // exactly what the client answers
};

// A named log-on script. An empty password means no PASS line and no SASL, and finalState is the
// state the control must reach after the last step.
struct Scenario {
    const char* name;
    std::string password;
    std::vector<Step> steps;
    ConnectionState finalState;
};

// Lets gtest print a failing parameter by its name instead of by its raw contents.
void PrintTo(const Scenario& row, std::ostream* os) {
    *os << row.name;
}

class RegistrationTest : public EngineFixture {
protected:
    // Sends the step's lines and compares the client's answer as a whole.
    void Run(const Step& step) {
        for (const QByteArray& line : step.server)
            peer.send(line);
        // Anything sent too early, or too much, shows here; a client that quit has said all.
        EXPECT_TRUE(peer.sync() || !peer.hasClient()) << step.server.value(0).toStdString();
        // Comparing the whole list makes a missing line, an extra line and a wrong order all fail.
        EXPECT_EQ(peer.takeNew(), step.expected);
    }
};

class RegistrationScenario : public RegistrationTest,
                             public ::testing::WithParamInterface<Scenario> {};

// The burst the client sends unprompted. A password goes in at index 2, between CAP LS 302 and
// NICK alice.
const Lines opening = {"IRCX", "CAP LS 302", "NICK alice", "USER alice 0 * :Alice A"};
// A 001 followed by 376 completes registration, and in the scenarios the client answers it with
// ISIRCX.
const Lines welcome = {":irc.test.local 001 alice :Welcome alice!~alice@127.0.0.1",
                       ":irc.test.local 376 alice :End of MOTD"};

TEST_P(RegistrationScenario, AnswersExactlyAndNothingEarly) {
    const Scenario& s = GetParam();
    // The user name and real name passed here are the ones the expected USER line carries.
    control->ConnectAndLogOn(Address(), "alice", CVariant::String("alice"),
                             CVariant::String("Alice A"), CVariant::String(s.password));
    // Without a connected client there is nobody to talk to, so the scenario stops here.
    ASSERT_TRUE(peer.waitForClient());
    Lines expectedOpening = opening;
    if (!s.password.empty())
        expectedOpening.insert(2, "PASS " + QByteArray::fromStdString(s.password));
    // No server lines: this step only checks the opening burst.
    Run({{}, expectedOpening});
    for (const Step& step : s.steps)
        Run(step);
    // The state is polled because it can change after the client's last line has been checked.
    EXPECT_TRUE(testsupport::WaitFor([&] { return control->State() == s.finalState; }));
}

// A CAP LS with * before its list is continued, so the client waits for the last part and then
// sends one REQ holding only the capabilities it knows. After a NAK it asks again, one capability
// per REQ, and sends CAP END once all are answered. The client requests sasl, first in the REQ,
// only with a password and PLAIN on offer. A second AUTHENTICATE + is aborted with AUTHENTICATE *.
// Without any CAP reply it never sends CAP END. After five refused nicknames it quits.
INSTANTIATE_TEST_SUITE_P(
    Cap, RegistrationScenario,
    ::testing::Values(
        Scenario{"MultiLineListThenAck",
                 {},
                 {{{":srv CAP * LS * :multi-prefix sasl=PLAIN"}, {}},
                  {{":srv CAP * LS :away-notify server-time unknown-cap"},
                   {"CAP REQ :multi-prefix away-notify server-time"}},
                  {{":srv CAP alice ACK :multi-prefix away-notify server-time"}, {"CAP END"}},
                  {welcome, {"ISIRCX"}}},
                 ConnectionState::LoggedOn},
        Scenario{
            "NakIsRetriedOneByOne",
            {},
            {{{":srv CAP * LS :multi-prefix away-notify"}, {"CAP REQ :multi-prefix away-notify"}},
             {{":srv CAP * NAK :multi-prefix away-notify"},
              {"CAP REQ :multi-prefix", "CAP REQ :away-notify"}},
             {{":srv CAP * ACK :multi-prefix"}, {}},
             {{":srv CAP * NAK :away-notify"}, {"CAP END"}}},
            ConnectionState::LoggingOn},
        Scenario{"NothingOfferedEndsAtOnce",
                 {},
                 {{{":srv CAP * LS :foo bar"}, {"CAP END"}}},
                 ConnectionState::LoggingOn},
        Scenario{
            "SaslPlainSuccess",
            "sesame",
            {{{":srv CAP * LS :multi-prefix sasl=EXTERNAL,PLAIN"}, {"CAP REQ :sasl multi-prefix"}},
             {{":srv CAP alice ACK :sasl multi-prefix"}, {"AUTHENTICATE PLAIN"}},
             {{"AUTHENTICATE :+"}, {"AUTHENTICATE YWxpY2UAYWxpY2UAc2VzYW1l"}},
             {{":srv 900 alice alice!alice@h alice :You are now logged in",
               ":srv 903 alice :SASL authentication successful"},
              {"CAP END"}}},
            ConnectionState::LoggingOn},
        Scenario{"SaslFailureContinues",
                 "wrong",
                 {{{":srv CAP * LS :sasl"}, {"CAP REQ :sasl"}},
                  {{":srv CAP alice ACK :sasl"}, {"AUTHENTICATE PLAIN"}},
                  {{"AUTHENTICATE +"}, {"AUTHENTICATE YWxpY2UAYWxpY2UAd3Jvbmc="}},
                  {{":srv 904 alice :SASL authentication failed"}, {"CAP END"}},
                  {welcome, {"ISIRCX"}}},
                 ConnectionState::LoggedOn},
        // A server that asks for the credentials again did not take them: give up at once.
        Scenario{"SaslAskedAgainGivesUp",
                 "sesame",
                 {{{":srv CAP * LS :sasl"}, {"CAP REQ :sasl"}},
                  {{":srv CAP alice ACK :sasl"}, {"AUTHENTICATE PLAIN"}},
                  {{"AUTHENTICATE +"}, {"AUTHENTICATE YWxpY2UAYWxpY2UAc2VzYW1l"}},
                  {{"AUTHENTICATE +"}, {"AUTHENTICATE *", "CAP END"}},
                  {welcome, {"ISIRCX"}}},
                 ConnectionState::LoggedOn},
        Scenario{"SaslNotOfferedForOtherMechanisms",
                 "sesame",
                 {{{":srv CAP * LS :sasl=EXTERNAL"}, {"CAP END"}}},
                 ConnectionState::LoggingOn},
        Scenario{"NoCapAtAllNeverSendsCapEnd",
                 {},
                 {{{":srv 451 * :You have not registered"}, {}},
                  {{":srv 001 alice :Welcome"}, {"ISIRCX"}},
                  {{":srv 421 alice ISIRCX :Unknown command", ":srv 422 alice :No MOTD"}, {}}},
                 ConnectionState::LoggedOn},
        Scenario{"PingBeforeWelcomeIsAnswered",
                 {},
                 {{{"PING :abc123"}, {"PONG abc123"}}},
                 ConnectionState::LoggingOn},
        Scenario{"NicknameInUseTriesAlternatives",
                 {},
                 {{{":srv 433 * alice :Nickname is already in use"}, {"NICK alice_"}},
                  {{":srv 433 * alice_ :Nickname is already in use"}, {"NICK alice1"}},
                  {{":srv 437 * alice1 :Nick temporarily unavailable"}, {"NICK alice2"}},
                  {{":srv 433 * alice2 :in use"}, {"NICK alice3"}},
                  {{":srv 436 * alice3 :collision"}, {"NICK alice4"}},
                  {{":srv 433 * alice4 :in use"}, {"QUIT"}}},
                 ConnectionState::Disconnected}),
    [](const auto& info) { return std::string(info.param.name); });

// The user name and identity come from the nick!user@host at the end of the 001 text, and the real
// name comes from the connect call.
TEST_F(RegistrationTest, StatesAndOwnPropertiesOnLogOn) {
    Connect();
    peer.send(":irc.test.local 001 alice :Welcome to the net alice!~alice@127.0.0.1");
    peer.send(":irc.test.local 375 alice :- motd -");
    peer.send(":irc.test.local 376 alice :End of MOTD");
    ASSERT_TRUE(log->waitFor(StateChanged(ConnectionState::LoggedOn)));
    // Exactly four state changes, each once and in this order.
    EXPECT_EQ(log->matching("Connection"), QStringList({StateChanged(ConnectionState::Connecting),
                                                        StateChanged(ConnectionState::Connected),
                                                        StateChanged(ConnectionState::LoggingOn),
                                                        StateChanged(ConnectionState::LoggedOn)}));
    ASSERT_TRUE(log->waitForPrefix("UserPropertiesReceived"));
    EXPECT_EQ(log->matching("UserPropertiesReceived"),
              QStringList({"UserPropertiesReceived({Nickname=alice, UserName=~alice, "
                           "Identity=~alice@127.0.0.1, RealName=Alice A, Modes=0})"}));
    // Only the 375 and 376 texts are reported with kind 2; the 001 text is not among them.
    EXPECT_EQ(
        log->matching("ServerTextReceived(2"),
        QStringList({"ServerTextReceived(2, - motd -)", "ServerTextReceived(2, End of MOTD)"}));
    EXPECT_EQ(control->Nickname(), "alice");
}

// With no end-of-MOTD line the control still logs on after a wait, and the 3000 ms bounds how long
// the test allows.
TEST_F(RegistrationTest, WelcomeWithoutMotdLogsOnAfterAWhile) {
    Connect();
    peer.send(":irc.test.local 001 alice :Welcome");
    EXPECT_TRUE(log->waitFor(StateChanged(ConnectionState::LoggedOn), 3000));
}

// An 800 reply before the welcome sets ServerProtocol to 1 while the control is still LoggingOn,
// so the client never sends its ISIRCX probe.
TEST_F(RegistrationTest, IrcxServerIsReportedBeforeLogOn) {
    Connect();
    EXPECT_EQ(control->ServerProtocol(), 0);
    peer.send(":ircx.test 800 * 1 0 ANON 512 *");
    ASSERT_TRUE(testsupport::WaitFor([&] { return control->ServerProtocol() == 1; }));
    EXPECT_EQ(control->State(), ConnectionState::LoggingOn);
    peer.send(":ircx.test 001 alice :Welcome");
    peer.send(":ircx.test 376 alice :End");
    ASSERT_TRUE(log->waitFor(StateChanged(ConnectionState::LoggedOn)));
    EXPECT_FALSE(peer.received().contains("ISIRCX")); // already known
    EXPECT_EQ(control->ServerProtocol(), 1);
}

// An 800 with 0 in its second field makes the client send IRCX but leaves ServerProtocol at 0, and
// only the next 800 with 1 changes it.
TEST_F(RegistrationTest, IrcxAvailableButOffIsSwitchedOn) {
    Connect();
    // Drops the opening burst so that only the answer to the 800 is compared.
    peer.takeNew();
    peer.send(":ircx.test 800 * 0 0 ANON 512 *");
    ASSERT_TRUE(testsupport::WaitFor([&] { return peer.newCount() >= 1; }));
    EXPECT_EQ(peer.takeNew(), Lines({"IRCX"}));
    EXPECT_EQ(control->ServerProtocol(), 0);
    peer.send(":ircx.test 800 alice 1 0 ANON 512 *");
    EXPECT_TRUE(testsupport::WaitFor([&] { return control->ServerProtocol() == 1; }));
}

// LogOn leads to an ISIRCX probe, and the server's 421 refusal of it is reported as kind 0 text
// while ServerProtocol stays 0.
TEST_F(RegistrationTest, PlainServerSaysSoAfterIsircx) {
    LogOn();
    EXPECT_EQ(control->ServerProtocol(), 0);
    peer.send(":irc.test.local 421 alice ISIRCX :Unknown command");
    EXPECT_TRUE(log->waitFor("ServerTextReceived(0, server does not support IRCX)"));
    EXPECT_EQ(control->ServerProtocol(), 0);
}

// Each line on its own ends the log-on with exactly one ConnectionError carrying the server's
// text, then Disconnecting and Disconnected. For 432 the refused nickname follows the text.
TEST_F(RegistrationTest, RefusedLogOnEndsWithTheServersReason) {
    struct Row {
        QByteArray line;
        QString error;
    };
    const std::vector<Row> rows = {
        {":srv 432 * al!ce :Erroneous nickname", "ConnectionError(432, Erroneous nickname: al!ce)"},
        {":srv 464 * :Password incorrect", "ConnectionError(464, Password incorrect)"},
        {":srv 465 * :You are banned", "ConnectionError(465, You are banned)"},
        {"ERROR :Closing Link: 127.0.0.1 (K-lined)",
         "ConnectionError(10004, Closing Link: 127.0.0.1 (K-lined))"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line.toStdString());
        Connect();
        // Drops the connect's events so that only this row's events are counted.
        log->take();
        peer.send(row.line);
        ASSERT_TRUE(log->waitFor(StateChanged(ConnectionState::Disconnected)));
        const QStringList events = log->take();
        EXPECT_EQ(events.filter("ConnectionError"), QStringList({row.error}));
        EXPECT_EQ(events.filter("ConnectionState"),
                  QStringList({StateChanged(ConnectionState::Disconnecting),
                               StateChanged(ConnectionState::Disconnected)}));
        peer.closeClient();
        // the next connection gets a fresh peer socket
        ASSERT_TRUE(peer.waitForClientGone());
    }
}

// Cancelling after connect sends QUIT and raises no ConnectionError, so the log holds only the two
// state changes.
TEST_F(RegistrationTest, CancelLogOnQuitsWithoutError) {
    Connect();
    log->take();
    control->CancelLogOn();
    ASSERT_TRUE(log->waitFor(StateChanged(ConnectionState::Disconnected)));
    EXPECT_EQ(log->take(), QStringList({StateChanged(ConnectionState::Disconnecting),
                                        StateChanged(ConnectionState::Disconnected)}));
    EXPECT_TRUE(peer.waitForLine("QUIT"));
}

// Cancelling straight after the call, before any peer answers, still passes through Disconnecting.
TEST_F(RegistrationTest, CancelWhileConnecting) {
    control->ConnectAndLogOn(Address(), "alice", {}, {}, {});
    control->CancelLogOn();
    ASSERT_TRUE(log->waitFor(StateChanged(ConnectionState::Disconnected)));
    EXPECT_EQ(log->take(), QStringList({StateChanged(ConnectionState::Connecting),
                                        StateChanged(ConnectionState::Disconnecting),
                                        StateChanged(ConnectionState::Disconnected)}));
}

// With a 200 ms SASL wait and no answer to AUTHENTICATE PLAIN, the client aborts with AUTHENTICATE
// *, sends CAP END and reports the failure as kind 1 text.
TEST_F(RegistrationTest, SilentSaslGivesUpAndLogsOnWithoutIt) {
    CControlOptions options = Options();
    options.saslTimeoutMs = 200;
    Make(options);
    Connect("alice", "sesame");
    // Drops the opening burst so that only the SASL lines are compared.
    peer.takeNew();
    peer.send(":srv CAP * LS :sasl");
    peer.send(":srv CAP alice ACK :sasl");
    ASSERT_TRUE(peer.waitForLine("CAP END"));
    EXPECT_EQ(peer.takeNew(),
              Lines({"CAP REQ :sasl", "AUTHENTICATE PLAIN", "AUTHENTICATE *", "CAP END"}));
    EXPECT_TRUE(log->waitFor("ServerTextReceived(1, SASL authentication failed: the server did "
                             "not answer)"));
}

// The server's ERROR is reported as kind 4 text, and each entered room is reported at state 0
// before Disconnected.
TEST_F(RegistrationTest, DisconnectQuitsAndLeavesEveryRoom) {
    LogOn();
    Enter("#t");
    control->Disconnect();
    EXPECT_TRUE(peer.waitForLine("QUIT :Leaving"));
    peer.send("ERROR :Closing Link: alice (Leaving)");
    ASSERT_TRUE(log->waitFor(StateChanged(ConnectionState::Disconnected)));
    EXPECT_EQ(log->take(), QStringList({StateChanged(ConnectionState::Disconnecting),
                                        "ServerTextReceived(4, Closing Link: alice (Leaving))",
                                        "RoomStateChanged(#t, 0)",
                                        StateChanged(ConnectionState::Disconnected)}));
}

} // namespace
