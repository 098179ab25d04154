/*
 * Forwards the control's public operations to the session's Impl. Most go to IrcOperations, which
 * builds the commands; raw lines and OPER go straight to the lifecycle's send, and its result is
 * returned to the caller. No state is kept here, and apart from oper's empty-password check, all
 * validation is left to the callees.
 */
#include "control/irc/IrcLines.h"
#include "control/irc/IrcSessionImpl.h"

// The control's operations, carried out by IrcOperations.

void CIrcSession::listRooms(const CItemBag& query) {
    d->operations().listRooms(query);
}

void CIrcSession::banUsers(const CItemBag& query, bool ban, const QString& reason, int minutes) {
    d->operations().banUsers(query, ban, reason, minutes);
}

void CIrcSession::changeNickname(const QString& nickname) {
    d->operations().changeNickname(nickname);
}

void CIrcSession::setAway(bool away, const QString& text) {
    d->operations().setAway(away, text);
}

void CIrcSession::sendPrivateMessage(std::int32_t type, const QString& text,
                                     const QStringList& nicknames) {
    d->operations().sendPrivateMessage(type, text, nicknames);
}

void CIrcSession::enterRoom(CIrcRoom& room, const QString& name, const QString& key) {
    d->operations().enterRoom(room, name, key);
}

void CIrcSession::leaveRoom(CIrcRoom& room, const QString& reason) {
    d->operations().leaveRoom(room, reason);
}

void CIrcSession::removeRoom(CIrcRoom& room) {
    d->operations().removeRoom(room);
}

void CIrcSession::sendRoomMessage(CIrcRoom& room, std::int32_t type, const QString& text) {
    d->operations().sendRoomMessage(room, type, text);
}

void CIrcSession::inviteUser(CIrcRoom& room, const QString& nickname) {
    d->operations().inviteUser(room, nickname);
}

void CIrcSession::queryMemberProperty(CIrcRoom& room, const QString&, const QString& nickname) {
    d->operations().queryMemberProperty(room, nickname);
}

void CIrcSession::changeMemberProperty(CIrcRoom& room, const QString& property, std::int32_t value,
                                       const QString& nickname) {
    d->operations().changeMemberProperty(room, property, value, nickname);
}

void CIrcSession::banMembers(CIrcRoom& room, const CItemBag& query, bool ban) {
    d->operations().banMembers(room, query, ban);
}

void CIrcSession::kickMember(CIrcRoom& room, const QString& nickname, const QString& reason) {
    d->operations().kickMember(room, nickname, reason);
}

void CIrcSession::changeRoomProperty(CIrcRoom& room, const QString& property,
                                     const CVariant& value) {
    d->operations().changeRoomProperty(room, property, value);
}

CItemBag CIrcSession::roomPropertyBag(const CIrcRoom& room, const QString& property) const {
    return d->operations().roomPropertyBag(room, property);
}

bool CIrcSession::sendRawLine(const QByteArray& line) {
    // This skips IrcOperations entirely: the caller's line goes to the lifecycle exactly as given.
    return d->link().send(line);
}

bool CIrcSession::oper(const QString& name, const QString& password) {
    // An empty password returns false before any line is built. Otherwise the result is whatever
    // send reports for the line that operLine made.
    if (password.isEmpty())
        return false;
    return d->link().send(IrcLines::operLine(name, password));
}
