#pragma once

#include "control/ControlOptions.h"
#include "control/ItemBag.h"
#include "control/MsChatPr.h"
#include "control/irc/IrcConnection.h"
#include "control/irc/IrcEventQueue.h"
#include "control/irc/IrcIsupport.h"
#include "control/irc/IrcMessage.h"
#include "control/irc/IrcRegistration.h"
#include "control/irc/IrcRoom.h"
#include "control/irc/IrcSession.h"
#include "control/irc/OutgoingQueue.h"

#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <deque>
#include <memory>

// The engine's state and handlers. The handlers are split over files by concern: connection and
// registration (IrcSession.cpp), rooms and members (IrcSessionRooms.cpp), messages
// (IrcSessionMessages.cpp), and the operations (IrcSessionOperations.cpp).
class CIrcSession::Impl {
public:
    Impl(CIrcSession& session, CMsChatPr& control, const CControlOptions& options);
    ~Impl();

    using RoomPtr = std::shared_ptr<CIrcRoom>;
    using Handler = void (Impl::*)(const IrcMessage&);

    // Event delivery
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
    void setState(int state);

    // Connection
    void onReady();
    void onFailed(int code, const QString& text);
    void onClosed();
    void failConnection(int code, const QString& text, bool sayQuit = false);
    void finishConnection();
    void loggedOn();
    void pingCheck();
    void resetSessionData();

    // Sending
    bool send(const QByteArray& line, OutgoingQueue::Lane lane = OutgoingQueue::Lane::Normal);
    void drain();

    // Lines
    void handleLine(const QByteArray& line);
    void dispatch(const IrcMessage& m);
    void dispatchNumeric(const IrcMessage& m);

    // Names and folding
    QString fold(const QString& name) const;
    bool isMe(const QString& nick) const;
    bool isChannel(const QString& name) const;
    RoomPtr trackedRoom(const QString& name) const;
    // The rooms being entered or inside, in the order they were entered.
    QList<RoomPtr> orderedRooms() const;
    void rekeyRooms();
    std::int32_t memberBits(const IrcMember& member) const;
    std::int32_t ownBits() const;
    CItemBag memberBag(const IrcMember& member) const;
    CItemBag roomBag(const CIrcRoom& room, bool full) const;

    // Connection and server lines (IrcSession.cpp)
    void onPing(const IrcMessage& m);
    void onPong(const IrcMessage& m);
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

    // Rooms and members (IrcSessionRooms.cpp)
    void onJoin(const IrcMessage& m);
    void onPart(const IrcMessage& m);
    void onKick(const IrcMessage& m);
    void onQuit(const IrcMessage& m);
    void onNick(const IrcMessage& m);
    void onMode(const IrcMessage& m);
    void onTopic(const IrcMessage& m);
    void onAway(const IrcMessage& m);
    void onChghost(const IrcMessage& m);
    void onProp(const IrcMessage& m);
    void onTopicReply(const IrcMessage& m);
    void onChannelModeIs(const IrcMessage& m);
    void onNames(const IrcMessage& m);
    void onEndOfNames(const IrcMessage& m);
    void onPropList(const IrcMessage& m);
    void onPropEnd(const IrcMessage& m);
    void onList(const IrcMessage& m);
    void onListx(const IrcMessage& m);
    void onWhoisReply(const IrcMessage& m);
    void onEndOfWhois(const IrcMessage& m);
    void roomEntered(const RoomPtr& room);
    void roomLeft(const RoomPtr& room);
    void reportNames(const RoomPtr& room);
    void memberModesChanged(const RoomPtr& room, const QString& folded, const QString& who,
                            std::int32_t oldBits);
    bool joinFailed(const RoomPtr& room, int code, const QString& text);

    // Messages (IrcSessionMessages.cpp)
    void onMessage(const IrcMessage& m);
    void onWhisper(const IrcMessage& m);
    void onData(const IrcMessage& m);
    void onTagmsg(const IrcMessage& m);
    void onInvite(const IrcMessage& m);
    void answerCtcp(const QString& nick, const QString& verb, const QString& argument);
    bool isServerSource(const IrcMessage& m) const;
    void deliverMessage(const QString& target, const QString& sender, std::int32_t type,
                        const QString& text, const IrcMessage& m);
    bool sendMessageLines(std::int32_t type, const QString& target, const QString& text,
                          const QMap<QString, QString>& tags = {});

    CIrcSession& q;
    CMsChatPr* control;
    CControlOptions options;

    class Clock : public IrcClock {
    public:
        std::function<qint64()> fn;
        SteadyIrcClock steady;
        qint64 nowMs() const override { return fn ? fn() : steady.nowMs(); }
    } clock;
    OutgoingQueue queue;
    IrcEventQueue events;
    IrcConnection* connection = nullptr;
    std::unique_ptr<IrcRegistration> registration;

    QTimer drainTimer;
    QTimer pingTimer;
    QTimer logOnTimer;
    QTimer motdTimer;
    QTimer saslTimer;
    QTimer lingerTimer;
    QElapsedTimer lastReceived;
    bool pingSent = false;
    bool pumpScheduled = false;
    // How long one pass of the event loop may spend handling received lines.
    static constexpr qint64 kPumpSliceMs = 10;

    int connState = 0;
    bool ircx = false;
    bool welcomed = false;
    QString me;
    QString myUser;
    QString myHost;
    QString myRealName;
    bool ownAway = false;
    bool ownSysop = false;
    QString serverName;
    QString serverVersion;
    IrcIsupport isupport;
    bool isupportSeen = false;

    QHash<QString, RoomPtr> rooms; // casefolded name -> room joining or inside
    quint64 roomSerial = 0;
    QSet<QString> ignored; // casefolded nicknames

    struct WhoisRequest {
        QString folded;
        std::weak_ptr<CIrcRoom> room;
        CItemBag bag;
        bool failed = false;
        bool away = false;
        bool sysop = false;
    };
    std::deque<WhoisRequest> whois;
    QHash<QString, std::weak_ptr<CIrcRoom>> nickOps; // casefolded nick -> room of the last op
    std::weak_ptr<CIrcRoom> lastModeRoom;
    QHash<QString, qint64> ctcpAnswered; // casefolded nick -> time of the last answer
};
