/*
 * Turns the signals of a CMsChatPr control into text lines that tests can inspect. The constructor
 * connects one lambda per signal; each lambda formats its arguments with the static Text overloads
 * and appends one line through add. Tests then read events directly, filter them with matching,
 * block with waitFor or waitForPrefix until a line appears, or call take to consume what has
 * arrived so far. Signal parameters that the lambdas leave unnamed are dropped from the lines.
 */
#pragma once

#include "support/WaitFor.h"

#include "control/MsChatPr.h"
#include "control/RoomObject.h"
#include "control/Variant.h"
#include "control/irc/IrcRoom.h"

#include <QObject>
#include <QStringList>

#include <string>

namespace testsupport {

// Records every event of a chat protocol control as one readable line, so tests compare whole
// sequences: "RoomMessageReceived(#t, bob, 128, hello)". Values print as their kind and value
// ("&128" for a reference to 128, "[a,b]" for an array); a bag prints its items in order
// ("{Nickname=bob, Modes=10240}"); a room prints its name or "null". Header-only, because the
// support library does not link the control.
class ControlEventLog : public QObject {
public:
    // Passing this as the context object ties every connection to the log's lifetime. The helper
    // lambdas s and n are copied into each handler. Ignored arguments include the trailing
    // variants of ConnectionError, PrivateMessageReceived and RoomMessageReceived, and the integer
    // of MemberListBegin and MemberListEnd.
    explicit ControlEventLog(CMsChatPr& c) {
        auto s = [](const std::string& text) { return QString::fromStdString(text); };
        auto n = [](long long value) { return QString::number(value); };
        connect(&c, &CMsChatPr::ConnectionStateChanged, this,
                [=, this](ConnectionState v) { add("ConnectionStateChanged", {n(ToInt(v))}); });
        connect(&c, &CMsChatPr::ConnectionError, this,
                [=, this](std::int32_t code, const std::string& text, const CVariant&) {
                    add("ConnectionError", {n(code), s(text)});
                });
        connect(&c, &CMsChatPr::RoomStateChanged, this,
                [=, this](const CRoomObject& r, std::int32_t v) {
                    add("RoomStateChanged", {Text(r), n(v)});
                });
        connect(&c, &CMsChatPr::RoomError, this,
                [=, this](const CRoomObject& r, std::int32_t code, const std::string& text) {
                    add("RoomError", {Text(r), n(code), s(text)});
                });
        connect(
            &c, &CMsChatPr::MemberListBegin, this,
            [=, this](const CRoomObject& r, std::int32_t) { add("MemberListBegin", {Text(r)}); });
        connect(&c, &CMsChatPr::MemberListEnd, this,
                [=, this](const CRoomObject& r, std::int32_t) { add("MemberListEnd", {Text(r)}); });
        connect(&c, &CMsChatPr::MemberJoined, this,
                [=, this](const CRoomObject& r, const std::string& nick, const CItemBag& bag) {
                    add("MemberJoined", {Text(r), s(nick), Text(bag)});
                });
        connect(&c, &CMsChatPr::MemberLeft, this,
                [=, this](const CRoomObject& r, const std::string& nick) {
                    add("MemberLeft", {Text(r), s(nick)});
                });
        connect(&c, &CMsChatPr::UserPropertiesReceived, this,
                [=, this](const CItemBag& bag) { add("UserPropertiesReceived", {Text(bag)}); });
        connect(&c, &CMsChatPr::UserPropertyChanged, this,
                [=, this](const std::string& nick, const std::string&, const std::string& prop,
                          const CVariant& o, const CVariant& v) {
                    // The second string argument is not recorded, so two changes that differ only
                    // there produce the same line.
                    add("UserPropertyChanged", {s(nick), s(prop), Text(o), Text(v)});
                });
        connect(&c, &CMsChatPr::MemberPropertiesReceived, this,
                [=, this](const CRoomObject& r, const CItemBag& bag) {
                    add("MemberPropertiesReceived", {Text(r), Text(bag)});
                });
        connect(
            &c, &CMsChatPr::MemberPropertyChanged, this,
            [=, this](const CRoomObject& r, const std::string& nick, const std::string& who,
                      const std::string& prop, const CVariant& o, const CVariant& v) {
                add("MemberPropertyChanged", {Text(r), s(nick), s(who), s(prop), Text(o), Text(v)});
            });
        connect(&c, &CMsChatPr::MemberKicked, this,
                [=, this](const CRoomObject& r, const std::string& nick, const std::string& who,
                          const std::string& reason) {
                    add("MemberKicked", {Text(r), s(nick), s(who), s(reason)});
                });
        connect(&c, &CMsChatPr::RoomPropertiesReceived, this,
                [=, this](const CRoomObject& r, const CItemBag& bag) {
                    add("RoomPropertiesReceived", {Text(r), Text(bag)});
                });
        connect(&c, &CMsChatPr::RoomPropertyChanged, this,
                [=, this](const CRoomObject& r, const std::string& who, const std::string& prop,
                          const CVariant& o, const CVariant& v) {
                    add("RoomPropertyChanged", {Text(r), s(who), s(prop), Text(o), Text(v)});
                });
        connect(&c, &CMsChatPr::InvitationReceived, this,
                [=, this](const std::string& room, const CItemBag& bag) {
                    add("InvitationReceived", {s(room), Text(bag)});
                });
        connect(&c, &CMsChatPr::PrivateMessageReceived, this,
                [=, this](const std::string& from, std::int32_t type, const CVariant& text,
                          const CVariant&) {
                    add("PrivateMessageReceived", {s(from), n(type), Text(text)});
                });
        connect(&c, &CMsChatPr::ServerTextReceived, this,
                [=, this](std::int32_t kind, const std::string& text) {
                    add("ServerTextReceived", {n(kind), s(text)});
                });
        connect(&c, &CMsChatPr::RoomMessageReceived, this,
                [=, this](const CRoomObject& r, const std::string& from, std::int32_t type,
                          const CVariant& text, const CVariant&, const CVariant&) {
                    add("RoomMessageReceived", {Text(r), s(from), n(type), Text(text)});
                });
    }

    // Lines accumulate in arrival order until take clears them.
    QStringList events;
    // Returns everything recorded so far and empties the list, so the next check sees only later
    // events.
    QStringList take() {
        QStringList taken = events;
        events.clear();
        return taken;
    }
    // Events whose text starts with the prefix.
    QStringList matching(const QString& prefix) const {
        QStringList result;
        for (const QString& e : events) {
            if (e.startsWith(prefix))
                result << e;
        }
        return result;
    }
    // Matches a whole line exactly, arguments included. It returns whatever WaitFor reports, which
    // is false if no such line appears within timeoutMs.
    bool waitFor(const QString& event, int timeoutMs = 5000) {
        return WaitFor([&] { return events.contains(event); }, timeoutMs);
    }
    // Useful when later arguments vary, for example waiting on "MemberJoined(#t, bob" without
    // fixing the bag.
    bool waitForPrefix(const QString& prefix, int timeoutMs = 5000) {
        return WaitFor([&] { return !matching(prefix).isEmpty(); }, timeoutMs);
    }

    // Short and Long both print through ToLong, so the two kinds give identical text for the same
    // number. A Reference prints its target recursively behind '&'. A kind not listed in the
    // switch yields an empty string.
    static QString Text(const CVariant& value) {
        switch (value.kind()) {
        case CVariant::Kind::Empty:
            return QStringLiteral("<empty>");
        case CVariant::Kind::Short:
        case CVariant::Kind::Long:
            return QString::number(value.ToLong());
        case CVariant::Kind::String:
            return QString::fromStdString(value.ToString());
        case CVariant::Kind::StringArray: {
            QStringList items;
            for (const auto& item : value.ToStringArray())
                items << QString::fromStdString(item);
            return QLatin1Char('[') + items.join(QLatin1Char(',')) + QLatin1Char(']');
        }
        case CVariant::Kind::Reference:
            return QLatin1Char('&') + Text(value.Deref());
        }
        return {};
    }
    // A null bag prints "null", while an empty bag prints "{}". Items keep the order that Items()
    // yields, so tests depend on that order.
    static QString Text(const CItemBag& bag) {
        if (bag.IsNull())
            return QStringLiteral("null");
        QStringList items;
        for (const auto& [name, value] : bag.Items())
            items << QString::fromStdString(name) + QLatin1Char('=') + Text(value);
        return QLatin1Char('{') + items.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    // A null room prints "null". Otherwise the name is read through Impl(), so any room that is
    // not null must have an Impl.
    static QString Text(const CRoomObject& room) {
        return room.IsNull() ? QStringLiteral("null") : room.Impl()->name;
    }

private:
    // For example, add("MemberLeft", {"#t", "bob"}) appends "MemberLeft(#t, bob)".
    void add(const QString& name, const QStringList& args) {
        events << name + QLatin1Char('(') + args.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
};

} // namespace testsupport
