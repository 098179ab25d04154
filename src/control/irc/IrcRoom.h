#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <memory>

class CIrcSession;

// One member of an entered room as the engine tracks it.
struct IrcMember {
    QString nickname;
    QString identity; // user@host when known
    QString symbols;  // status symbols held, e.g. "@+"
    bool away = false;
    bool sysop = false;
};

// The engine's side of a room object: what the control knows about one room. Owned jointly by
// the room collection, the handles the view holds, and the session's room model while the room
// is entered.
class CIrcRoom : public std::enable_shared_from_this<CIrcRoom> {
public:
    enum class Phase { Idle, Joining, Inside };

    QPointer<CIrcSession> session;
    bool removed = false;
    quint64 serial = 0; // order of entering, for fan-out in a stable order
    Phase phase = Phase::Idle;
    QString name; // as the server spells it once joined
    QString requestedKey;
    // Members keyed by the casefolded nickname.
    QHash<QString, IrcMember> members;
    bool namesInProgress = false;
    bool firstNamesDone = false;
    // NAMES entries held back until the listing ends, so the user's own row comes first.
    QList<IrcMember> pendingNames;

    // Property cache.
    QString topic;
    std::int32_t modes = 0;
    QString modeString; // every set argument-less letter, e.g. "nt"
    std::int32_t maxMemberCount = 0;
    QString keyword;
    QString language;
    QString onJoin;
    QString onPart;
    bool havePropertiesReported = false;
    bool propWaiting = false;  // room state 2 waits for the entering question's answer
    bool propQuestion = false; // the entering question is unanswered, even after the wait ended
    bool propAskedAll = false; // the entering question was asked again as "*"

    std::int32_t RoomState() const { return phase == Phase::Inside ? 2 : 0; }
    void ClearMembership();
};
