/*
 * Checks, against each IRC server in the suite, that entering rooms is not held up by chat lines
 * queued under the default flood control. Each run starts its own server, logs a control on, and
 * fills #home with a ten-line paste. It then enters six rooms at once and reads the outcome from
 * the control's event log and the session's queue.
 */
#include "support/ControlEventLog.h"
#include "support/IrcServers.h"
#include "support/QtPrinters.h"
#include "support/TempConfigHome.h"
#include "support/WaitFor.h"

#include "control/MsChatPr.h"
#include "control/irc/IrcSession.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

using testsupport::WaitFor;

// One parameter row: the label used for printing and test names, and a factory that builds a fresh
// server for each run.
struct ServerRow {
    const char* name;
    std::function<std::unique_ptr<testsupport::IrcServer>()> make;
};

// Lets gtest print a row by its label instead of dumping the bytes of the std::function.
void PrintTo(const ServerRow& row, std::ostream* os) {
    *os << row.name;
}

class RoomPacing : public testing::TestWithParam<ServerRow> {
protected:
    testsupport::TempConfigHome home;
};

// With the flood control a user gets by default, a paste still waiting for its turn does not
// hold up entering rooms, and six rooms entered at once go in a few JOIN lines the server
// takes without cutting the connection.
TEST_P(RoomPacing, EnteringRoomsPassesAWaitingPaste) {
    std::unique_ptr<testsupport::IrcServer> server = GetParam().make();
    PARLEVOX_START_IRC_SERVER(*server);
    // Default CControlOptions here, unlike the very large floodBurst ConversationClient uses, so
    // the session's pacing really queues the paste.
    std::unique_ptr<CMsChatPr> control(CMsChatPr::Create(nullptr, CControlOptions{}));
    testsupport::ControlEventLog log(*control);
    control->ConnectAndLogOn("127.0.0.1:" + std::to_string(server->port()), "pacer",
                             CVariant::String("pacer"), CVariant::String("Pacer"),
                             CVariant::String(""));
    ASSERT_TRUE(log.waitFor(
        QStringLiteral("ConnectionStateChanged(%1)").arg(ToInt(ConnectionState::LoggedOn)), 15000));
    CRoomObject home = control->RoomCollection().AddRoom(CVariant::Long(1), CVariant::String("h"));
    home.EnterRoom(CVariant::String("#home"), CVariant::String(""));
    ASSERT_TRUE(log.waitFor(QStringLiteral("RoomStateChanged(#home, 2)"), 10000));
    // Queues ten messages before any room is added, so the JOINs are asked for while the paste is
    // still waiting.
    for (int i = 0; i < 10; ++i)
        home.SendRoomMessage(0, CVariant::String("pasted line " + std::to_string(i)));

    std::vector<CRoomObject> rooms;
    for (int i = 0; i < 6; ++i) {
        rooms.push_back(control->RoomCollection().AddRoom(
            CVariant::Long(1), CVariant::String("r" + std::to_string(i))));
        rooms.back().EnterRoom(CVariant::String("#room" + std::to_string(i)), CVariant::String(""));
    }
    // Waits for a state event from each of the six rooms in any state, and prints the whole log on
    // timeout.
    ASSERT_TRUE(WaitFor([&] { return log.matching("RoomStateChanged(#room").size() >= 6; }, 20000))
        << log.events.join('\n').toStdString();
    // Every one of those events must carry the same state code #home reached.
    EXPECT_EQ(log.matching("RoomStateChanged(#room").filter(", 2)").size(), 6);
    // Lines still queued after all six rooms reached that state show the JOINs went out ahead of
    // the paste.
    EXPECT_GT(control->Session().queuedLineCount(), 0) << "the rooms waited for the paste";
    EXPECT_EQ(control->State(), ConnectionState::LoggedOn);
}

INSTANTIATE_TEST_SUITE_P(
    Servers, RoomPacing,
    testing::Values(
        ServerRow{"ngircd", [] { return std::make_unique<testsupport::NgircdServer>(); }},
        ServerRow{"inspircd", [] { return std::make_unique<testsupport::InspircdServer>(); }}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
