/*
 * Forwards each room operation to the room's session once Checked() has confirmed the handle still
 * holds a live room; the session does the work, and the handle only converts arguments. Strings
 * pass from std::string or CVariant to QString through Q. Variant arguments that must be text or
 * integers are checked first and throw InvalidArgument before the session is reached.
 */
#include "control/RoomObject.h"

#include "control/ControlErrors.h"
#include "control/DispatchException.h"
#include "control/irc/IrcRoom.h"
#include "control/irc/IrcSession.h"

namespace {

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// A nickname argument: a string, held directly or through a reference.
QString NicknameArgument(const CVariant& value) {
    // HoldsText looks through one reference, so a direct string and a reference to one both pass;
    // an empty or non-string value throws.
    if (!value.HoldsText())
        throw CDispatchException(ControlError::InvalidArgument, "A nickname must be a string.");
    return Q(value.Text());
}

} // namespace

CRoomObject::CRoomObject(std::shared_ptr<CIrcRoom> room) : room(std::move(room)) {}

// A handle with no room is an argument error, while a room flagged removed or left without a
// session reports RoomRemoved, so every operation below fails in these same two ways.
CIrcRoom& CRoomObject::Checked() const {
    if (!room)
        throw CDispatchException(ControlError::InvalidArgument, "The room object is null.");
    if (room->removed || !room->session)
        throw CDispatchException(ControlError::RoomRemoved, "The room object was removed.");
    return *room;
}

std::int32_t CRoomObject::RoomState() const {
    return Checked().RoomState();
}

std::string CRoomObject::RoomName() const {
    return Checked().name.toStdString();
}

CItemBag CRoomObject::RoomPropertyBag(const std::string& propertyName) const {
    CIrcRoom& r = Checked();
    return r.session->roomPropertyBag(r, Q(propertyName));
}

void CRoomObject::EnterRoom(const CVariant& name, const CVariant& key) {
    CIrcRoom& r = Checked();
    if (!name.HoldsText())
        throw CDispatchException(ControlError::InvalidArgument, "A room name must be a string.");
    // The name must be text but the key is not checked: Text() of an empty or non-string key is an
    // empty string, so an absent key enters without one.
    r.session->enterRoom(r, Q(name.Text()), Q(key.Text()));
}

void CRoomObject::LeaveRoom(const std::string& reason) {
    CIrcRoom& r = Checked();
    r.session->leaveRoom(r, QString::fromStdString(reason));
}

void CRoomObject::SendRoomMessage(std::int32_t type, const CVariant& text, const CVariant&,
                                  const CVariant&) {
    CIrcRoom& r = Checked();
    // The text is not checked either; a non-string text is sent as an empty string, and the two
    // trailing variants are ignored.
    r.session->sendRoomMessage(r, type, Q(text.Text()));
}

void CRoomObject::InviteUser(const std::string& nickname) {
    CIrcRoom& r = Checked();
    r.session->inviteUser(r, Q(nickname));
}

void CRoomObject::QueryMemberProperty(const std::string& propertyName, const CVariant& nickname) {
    CIrcRoom& r = Checked();
    r.session->queryMemberProperty(r, Q(propertyName), NicknameArgument(nickname));
}

void CRoomObject::ChangeMemberProperty(const std::string& propertyName, const CVariant& value,
                                       const CVariant& nickname) {
    CIrcRoom& r = Checked();
    // Deref lets a reference to an integer pass, and ToLong sign-extends a 16-bit value, so
    // Short(-1) arrives as -1.
    if (!value.Deref().IsInteger())
        throw CDispatchException(ControlError::InvalidArgument, "A mode value must be an integer.");
    r.session->changeMemberProperty(r, Q(propertyName), value.Deref().ToLong(),
                                    NicknameArgument(nickname));
}

void CRoomObject::BanMembers(const CItemBag& query, std::int32_t ban) {
    CIrcRoom& r = Checked();
    // Any nonzero ban value bans; only exactly 0 lifts the ban.
    r.session->banMembers(r, query, ban != 0);
}

void CRoomObject::KickMember(const std::string& nickname, const CVariant& reason) {
    CIrcRoom& r = Checked();
    r.session->kickMember(r, Q(nickname), Q(reason.Text()));
}

void CRoomObject::ChangeRoomProperty(const std::string& propertyName, const CVariant& value) {
    CIrcRoom& r = Checked();
    r.session->changeRoomProperty(r, Q(propertyName), value.Deref());
}
