// A room line that carries the server's time (server-time) is shown at that time, not at the
// moment it arrived; a line without one, or with a time that is no time, keeps the pane's clock.
#include "ConversationFixture.h"

namespace {

using ServerTimeTest = ConversationFixture;

TEST_F(ServerTimeTest, TheServersTimeIsTheLinesTime) {
    settings.format.showDate = 1;
    settings.format.showTime = 1;
    CChatRoom& room = Enter("#t");
    const QDateTime arrival(QDate(2026, 3, 14), QTime(9, 30, 0));
    room.history->SetClock([arrival] { return arrival; });
    const QDateTime said = arrival.addSecs(-3725);
    const auto send = [&](const CVariant& time) {
        view->Control()->RoomMessageReceived(room.roomObject, "bob", 0, CVariant::String("hi"),
                                             time, {});
        EXPECT_TRUE(Settled());
    };
    send({});
    send(CVariant::String("not a time"));
    send(CVariant::String(said.toUTC().toString(Qt::ISODateWithMs).toStdString()));
    room.history->SetClock([said] { return said; });
    send({});

    const std::vector<std::string> lines = testsupport::PaneLines(room.history);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], lines[0]) << "no usable time: the pane's own clock";
    EXPECT_NE(lines[2], lines[0]);
    EXPECT_EQ(lines[2], lines[3]) << "shown as if it had arrived when it was said";
}

} // namespace
