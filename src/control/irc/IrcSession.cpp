#include "control/irc/IrcSession.h"

#include "control/MsChatPr.h"
#include "control/irc/IrcRoom.h"

class CIrcSession::Impl {
public:
    Impl(CIrcSession&, CMsChatPr&, const CControlOptions&) {}
};

CIrcSession::CIrcSession(CMsChatPr& control, const CControlOptions& options)
    : d(std::make_unique<Impl>(*this, control, options)) {}
CIrcSession::~CIrcSession() = default;
std::int32_t CIrcSession::state() const {
    return 0;
}
bool CIrcSession::ircxMode() const {
    return false;
}
QString CIrcSession::nickname() const {
    return {};
}
void CIrcSession::connectAndLogOn(const QString&, const QString&, const QString&, const QString&,
                                  const QString&) {}
void CIrcSession::disconnect() {}
void CIrcSession::cancelLogOn() {}
void CIrcSession::listRooms(const CItemBag&) {}
void CIrcSession::banUsers(const CItemBag&, bool, const QString&, int) {}
void CIrcSession::changeNickname(const QString&) {}
void CIrcSession::setAway(bool, const QString&) {}
void CIrcSession::sendPrivateMessage(std::int32_t, const QString&, const QStringList&) {}
void CIrcSession::enterRoom(CIrcRoom&, const QString&, const QString&) {}
void CIrcSession::leaveRoom(CIrcRoom&) {}
void CIrcSession::removeRoom(CIrcRoom& room) {
    room.removed = true;
}
void CIrcSession::sendRoomMessage(CIrcRoom&, std::int32_t, const QString&) {}
void CIrcSession::inviteUser(CIrcRoom&, const QString&) {}
void CIrcSession::queryMemberProperty(CIrcRoom&, const QString&, const QString&) {}
void CIrcSession::changeMemberProperty(CIrcRoom&, const QString&, std::int32_t, const QString&) {}
void CIrcSession::banMembers(CIrcRoom&, const CItemBag&, bool) {}
void CIrcSession::kickMember(CIrcRoom&, const QString&, const QString&) {}
void CIrcSession::changeRoomProperty(CIrcRoom&, const QString&, const CVariant&) {}
CItemBag CIrcSession::roomPropertyBag(const CIrcRoom&, const QString&) const {
    return {};
}
int CIrcSession::queuedLineCount() const {
    return 0;
}
