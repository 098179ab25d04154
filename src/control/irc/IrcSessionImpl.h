#pragma once

#include "control/ClientCertificate.h"
#include "control/ControlOptions.h"
#include "control/ItemBag.h"
#include "control/MsChatPr.h"
#include "control/irc/IrcEventQueue.h"
#include "control/irc/IrcLifecycle.h"
#include "control/irc/IrcListing.h"
#include "control/irc/IrcMessage.h"
#include "control/irc/IrcOperations.h"
#include "control/irc/IrcRoom.h"
#include "control/irc/IrcRoomModel.h"
#include "control/irc/IrcServerAddress.h"
#include "control/irc/IrcSession.h"

#include <QHash>
#include <QPair>
#include <QPointer>

#include <deque>
#include <memory>
#include <optional>

// The engine behind CIrcSession: it hands received lines to the room model or to its own
// handlers, and turns what they report into the control's events. The connection's life is
// IrcLifecycle's, the rooms and members IrcRoomModel's, the outgoing commands IrcOperations'.
// Its handlers are split over files: starting a log-on (IrcSessionLogOn.cpp), connection and
// server lines (IrcSession.cpp), room
// properties, listings and who-is (IrcSessionRooms.cpp), messages (IrcSessionMessages.cpp).
class CIrcSession::Impl {
public:
    using RoomPtr = IrcRoomModel::RoomPtr;

    Impl(CIrcSession& session, CMsChatPr& control, const CControlOptions& options);

    IrcLifecycle& link() { return lifecycle; }
    const IrcLifecycle& link() const { return lifecycle; }
    const IrcRoomModel& rooms() const { return model; }
    IrcOperations& operations() { return ops; }
    const IrcOperations& operations() const { return ops; }
    const CControlOptions& settings() const { return options; }
    const QString& myUser() const { return user; }
    const QString& myHost() const { return host; }
    const QString& serverVersion() const { return version; }

    void connectAndLogOn(const QString& server, const QString& nickname, const QString& userName,
                         const QString& realName, const QString& password,
                         const QString& clientCertificate);

    // Event delivery.
    template <class F> void post(F&& deliver) {
        events.post([c = QPointer<CMsChatPr>(control), f = std::forward<F>(deliver)] {
            if (c)
                f(*c);
        });
    }
    void schedulePump();
    void pump();
    void serverText(int kind, const QString& text);
    void roomError(const RoomPtr& room, int code, const QString& text);
    void roomStateChanged(const RoomPtr& room, std::int32_t state);
    // Turns what the room model reports into events.
    void report(const IrcRoomModel::Events& changes);
    CItemBag memberBag(const IrcMember& member) const;
    CItemBag roomBag(const CIrcRoom& room, bool full) const;
    bool sendMessageLines(std::int32_t type, const QString& target, const QString& text,
                          const QMap<QString, QString>& tags = {});

private:
    using Handler = void (Impl::*)(const IrcMessage&);

    IrcLifecycle::Output lifecycleOutput();
    // Opens the connection of the log-on in progress (again, when a policy moved it to TLS).
    void openLogOn(const IrcServerAddress& address);
    IrcRegistration::Output registrationOutput(const IrcServerAddress& address);
    // A plain server's transport security policy: log on again with TLS on its port, once.
    bool followSts(const IrcServerAddress& address, quint16 port);
    void resetSessionData();
    void connectionFinished();
    void loggedOn();

    // Lines
    void dispatch(const IrcMessage& m);
    void dispatchNumeric(const IrcMessage& m);
    void onRoomModel(const IrcMessage& m);
    void reportOne(const IrcRoomEvent& change);
    void roomEntered(const RoomPtr& room);

    // Connection and server lines (IrcSession.cpp)
    void onPing(const IrcMessage& m);
    void onError(const IrcMessage& m);
    void onWelcome(const IrcMessage& m);
    void onIsupport(const IrcMessage& m);
    void onMotd(const IrcMessage& m);
    void onEndOfMotd(const IrcMessage& m);
    void onServerInfo(const IrcMessage& m);
    void onStandardReply(const IrcMessage& m);
    void onRedirect(const IrcMessage& m);
    void onUserModeIs(const IrcMessage& m);
    void onAwayReply(const IrcMessage& m);
    void onOwnAway(const IrcMessage& m);
    void onYoureOper(const IrcMessage& m);
    void onErrorNumeric(const IrcMessage& m);
    void changeOwnModes(bool sysop, bool away);

    // Room properties, listings and who-is (IrcSessionRooms.cpp)
    void onTopic(const IrcMessage& m);
    void onProp(const IrcMessage& m);
    void onTopicReply(const IrcMessage& m);
    void onPropList(const IrcMessage& m);
    void onPropEnd(const IrcMessage& m);
    void onList(const IrcMessage& m);
    void onListx(const IrcMessage& m);
    void onListxPics(const IrcMessage& m);
    void onListxEnd(const IrcMessage& m);
    // Reports the LISTX row that waited for its PICS line.
    void flushListxRow();
    void reportListRow(const IrcListing::Row& row);
    void onWhoisReply(const IrcMessage& m);
    void onEndOfWhois(const IrcMessage& m);
    bool joinFailed(const RoomPtr& room, int code, const QString& text);
    bool ownPropertiesRefused(const RoomPtr& room, const IrcMessage& m);
    void propertiesAnswered(const RoomPtr& room);

    // Messages (IrcSessionMessages.cpp)
    void onMessage(const IrcMessage& m);
    void onWhisper(const IrcMessage& m);
    void onData(const IrcMessage& m);
    void onTagmsg(const IrcMessage& m);
    void onInvite(const IrcMessage& m);
    void answerCtcp(const QString& nick, const QString& verb, const QString& argument);
    bool isServerSource(const IrcMessage& m) const;
    // With echo-message the server sends our own lines back: the view showed them when they
    // were sent, so an echo of a line we sent is not reported again.
    void expectEcho(const QByteArray& line);
    bool isOwnEcho(const IrcMessage& m);
    void deliverMessage(const QString& target, const QString& sender, std::int32_t type,
                        const QString& text, const IrcMessage& m);

    CIrcSession& q;
    CMsChatPr* control;
    CControlOptions options;
    IrcEventQueue events;
    IrcRoomModel model;
    IrcLifecycle lifecycle;
    IrcOperations ops;
    bool pumpScheduled = false;
    // How long one pass of the event loop may spend handling received lines.
    static constexpr qint64 kPumpSliceMs = 10;

    QString user;
    QString host;
    QString realName;
    QString serverName;
    QString version;
    // What the log-on in progress was started with, for opening it again on another port.
    IrcRegistration::Settings logOnSettings;
    CClientCertificate logOnCertificate;
    bool stsFollowed = false;
    QHash<QString, qint64> ctcpAnswered;              // casefolded nick -> time of the last answer
    std::deque<QPair<QString, QString>> awaitingEcho; // casefolded target, text
    // A LISTX row waits for the 813 that may follow it.
    std::optional<IrcListing::Row> listxRow;
};
