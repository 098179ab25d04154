// Desktop notifications through a real session bus: what arrives for the user while the window
// is in the background reaches a notification service (a recorder of ours on a dbus-daemon the
// test starts) once per room, with the text as the user reads it; a click brings the window back
// on that room; the setting and an active window keep them away.
#include "../chat/ConversationFixture.h"
#include "NotificationServer.h"
#include "SessionBus.h"
#include "support/RequirePeer.h"

#include "app/DesktopAlerts.h"
#include "chat/MessageAlert.h"
#include "settings/Registry.h"

#include <QSet>

namespace {

using testsupport::WaitFor;

class DesktopNotifications : public ConversationFixture {
protected:
    void SetUp() override {
        QString error;
        if (!bus.Start(error))
            PARLEVOX_SKIP_OR_FAIL_WITHOUT_PEER(error.toStdString());
        ASSERT_TRUE(server.Register(bus.Connect(QStringLiteral("notification-service"))));
        ConversationFixture::SetUp();
        if (HasFatalFailure())
            return;
        alerts = new CDesktopAlerts(*view, bus.Connect(QStringLiteral("parlevox")));
        alerts->SetActiveCheck([this] { return windowActive; });
        view->Chat().Alert().SetAttentionSink(
            [this](const CAttention& attention) { alerts->Announce(attention); });
    }

    // Waits for the count-th Notify call and gives it.
    NotificationServer::Notification Nth(qsizetype count) {
        EXPECT_TRUE(WaitFor([&] { return server.notified.size() >= count; }))
            << server.notified.size() << " notifications";
        return server.notified.value(count - 1);
    }

    // Lets every queued line and bus message through, then reports how many notifications came.
    qsizetype SettledCount() {
        EXPECT_TRUE(Settled());
        WaitFor([] { return false; }, 300);
        return server.notified.size();
    }

    void Whisper(CChatRoom& room, const char* sender, const char* text) {
        view->Control()->RoomMessageReceived(room.roomObject, sender, MessageType::Whisper,
                                             CVariant::String(text), {}, {});
    }

    SessionBus bus;
    NotificationServer server;
    CDesktopAlerts* alerts = nullptr;
    bool windowActive = false;
};

TEST_F(DesktopNotifications, EachKindOfArrivalRaisesOneWithTheTextAsRead) {
    CChatRoom& room = Enter("#t");
    room.roomLanguage = 6;
    room.readLanguage = 1;

    Whisper(room, "bob", "psst");
    auto shown = Nth(1);
    EXPECT_EQ(shown.summary, "bob whispers in #t");
    EXPECT_EQ(shown.body, "bob: {1}psst"); // translated, as the pane shows it
    EXPECT_EQ(shown.appName, "Parlevox");
    EXPECT_EQ(shown.replacesId, 0u);
    EXPECT_EQ(shown.hints.value("desktop-entry").toString(), "example.brevanto.Parlevox");
    EXPECT_EQ(shown.actions.value(0), "default");

    // A line that does not name the user is no reason; one that does is.
    peer.send(":carol!carol@127.0.0.1 PRIVMSG #t :hola a todos");
    peer.send(":carol!carol@127.0.0.1 PRIVMSG #t :Alice, hola");
    shown = Nth(2);
    EXPECT_EQ(shown.summary, "2 messages for you in #t");
    EXPECT_EQ(shown.body, "bob: {1}psst\ncarol: {1}Alice, hola");
    EXPECT_EQ(shown.replacesId, server.notified[0].id);

    peer.send(":eve!eve@127.0.0.1 PRIVMSG alice :are you there?");
    shown = Nth(3);
    EXPECT_EQ(shown.summary, "Private message from eve");
    EXPECT_EQ(shown.body, "eve: are you there?");
    EXPECT_EQ(shown.replacesId, 0u);

    answerMessage = [](CPrompt&) { return int(IDNO); };
    peer.send(":bob!bob@127.0.0.1 INVITE alice #secret");
    shown = Nth(4);
    EXPECT_EQ(shown.summary, "bob invites you to #secret");
    EXPECT_EQ(SettledCount(), 4);
    EXPECT_EQ(alerts->Unread(), 4);
}

TEST_F(DesktopNotifications, ABurstUpdatesOneNotificationPerRoom) {
    CChatRoom& first = Enter("#t");
    CChatRoom& second = Enter("#u");
    for (const char* text : {"one", "two", "three", "four", "five"})
        Whisper(first, "bob", text);
    Whisper(second, "carol", "hi");
    const auto last = [&](const QString& room) {
        NotificationServer::Notification found;
        for (const auto& shown : server.notified)
            if (shown.summary.endsWith(room))
                found = shown;
        return found;
    };
    // Texts that come while a call is under way are merged into the next one, so how many
    // calls there are depends on timing; what the user sees in the end does not.
    EXPECT_TRUE(WaitFor([&] { return last("#t").summary.startsWith("5 "); }));
    EXPECT_TRUE(WaitFor([&] { return !last("#u").summary.isEmpty(); }));
    SettledCount();
    QSet<uint> ids;
    for (const auto& shown : server.notified)
        ids.insert(shown.id);
    EXPECT_EQ(ids.size(), 2);
    EXPECT_LE(server.notified.size(), 6);
    EXPECT_EQ(last("#t").summary, "5 messages for you in #t");
    // The newest lines, oldest first.
    EXPECT_EQ(last("#t").body, "bob: two\nbob: three\nbob: four\nbob: five");
    EXPECT_EQ(last("#u").body, "carol: hi");
}

TEST_F(DesktopNotifications, AClickBringsTheWindowBackOnThatRoom) {
    CChatRoom& room = Enter("#t");
    Enter("#u");
    ASSERT_NE(view->State().CurrentTab(), room.tabIndex);
    Whisper(room, "bob", "over here");
    const auto shown = Nth(1);
    ASSERT_NE(shown.id, 0u);

    server.Click(shown.id);
    EXPECT_TRUE(WaitFor([&] { return view->State().CurrentTab() == room.tabIndex; }));
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(alerts->Unread(), 0);
    EXPECT_TRUE(WaitFor([&] { return server.closed.contains(shown.id); }));

    // The next arrival starts a new notification rather than counting the read ones.
    Whisper(room, "bob", "thanks");
    EXPECT_EQ(Nth(2).summary, "bob whispers in #t");
}

TEST_F(DesktopNotifications, NoneWhileTheWindowIsActiveOrTheSettingIsOff) {
    CChatRoom& room = Enter("#t");
    windowActive = true;
    Whisper(room, "bob", "seen at once");
    EXPECT_EQ(SettledCount(), 0);
    EXPECT_EQ(alerts->Unread(), 0);

    windowActive = false;
    ASSERT_TRUE(WriteStringValue(HKEY_CURRENT_USER, ApplicationKey(), CDesktopAlerts::kSettingName,
                                 "false"));
    Whisper(room, "bob", "not announced");
    EXPECT_EQ(SettledCount(), 0);
    // The unread count still tells.
    EXPECT_EQ(alerts->Unread(), 1);

    ASSERT_TRUE(WriteStringValue(HKEY_CURRENT_USER, ApplicationKey(), CDesktopAlerts::kSettingName,
                                 "true"));
    Whisper(room, "bob", "announced");
    EXPECT_EQ(Nth(1).body, "bob: announced");
}

TEST_F(DesktopNotifications, WithoutATrayTheProgramRunsOnAndTheBadgeCounts) {
    // The offscreen platform has no system tray.
    EXPECT_FALSE(alerts->Tray().Shown());
    alerts->Tray().SetUnread(3);
    EXPECT_EQ(alerts->Tray().ToolTip(), "Parlevox: 3 unread messages");
    const QIcon badge = CUnreadTray::BadgeIcon(view->windowIcon(), 3);
    EXPECT_FALSE(badge.pixmap(32, 32).isNull());
}

} // namespace
