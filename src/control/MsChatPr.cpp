#include "control/MsChatPr.h"

#include "control/ControlErrors.h"
#include "control/DispatchException.h"
#include "control/irc/IrcRoom.h"
#include "control/irc/IrcSession.h"

namespace {

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// A nickname list: an array of strings, or one string (held directly or by reference).
QStringList Nicknames(const CVariant& value) {
    const CVariant& v = value.Deref();
    QStringList result;
    if (v.kind() == CVariant::Kind::StringArray) {
        for (const auto& nick : v.ToStringArray())
            result << Q(nick);
    } else if (v.IsString()) {
        result << Q(v.ToString());
    } else {
        throw CDispatchException(ControlError::InvalidArgument,
                                 "The recipients must be a list of nicknames.");
    }
    return result;
}

} // namespace

CMsChatPr* CMsChatPr::Create(QObject* parent, const CControlOptions& options) {
    if (!options.IsValid())
        return nullptr;
    return new CMsChatPr(parent, options);
}

CMsChatPr::CMsChatPr(QObject* parent, const CControlOptions& options)
    : QObject(parent), collection(std::make_shared<CRoomCollection::Data>()) {
    session = new CIrcSession(*this, options);
    session->setParent(this);
    collection->session = session;
}

CMsChatPr::~CMsChatPr() {
    // Room handles may outlive the control; they must see it gone.
    for (auto& [key, room] : collection->rooms) {
        if (room.Impl())
            room.Impl()->session = nullptr;
    }
    collection->session = nullptr;
    delete session;
    session = nullptr;
}

std::int32_t CMsChatPr::ServerProtocol() const {
    return session->ircxMode() ? 1 : 0;
}

CRoomCollection CMsChatPr::RoomCollection() const {
    return CRoomCollection(collection);
}

CItemBag CMsChatPr::NewItemBag() const {
    return CItemBag::Make();
}

void CMsChatPr::ConnectAndLogOn(const std::string& server, const std::string& nickname,
                                const CVariant& userName, const CVariant& realName,
                                const CVariant& password, const CVariant& clientCertificate) {
    session->connectAndLogOn(Q(server), Q(nickname), Q(userName.Text()), Q(realName.Text()),
                             Q(password.Text()), Q(clientCertificate.Text()));
}

void CMsChatPr::Disconnect() {
    session->disconnect();
}

void CMsChatPr::CancelLogOn() {
    session->cancelLogOn();
}

void CMsChatPr::ListRooms(const CItemBag& query) {
    session->listRooms(query);
}

void CMsChatPr::BanUsers(const CItemBag& query, std::int32_t ban, const CVariant& reason,
                         const CVariant& minutes) {
    session->banUsers(query, ban != 0, Q(reason.Text()), minutes.Deref().ToLong());
}

void CMsChatPr::ChangeNickname(const std::string& nickname) {
    session->changeNickname(Q(nickname));
}

void CMsChatPr::SetAway(std::int32_t away, const CVariant& text) {
    session->setAway(away != 0, Q(text.Text()));
}

void CMsChatPr::SendPrivateMessage(std::int32_t type, const CVariant& text,
                                   const CVariant& nicknames, const CVariant&) {
    session->sendPrivateMessage(type, Q(text.Text()), Nicknames(nicknames));
}

ConnectionState CMsChatPr::State() const {
    return session->state();
}

std::string CMsChatPr::Nickname() const {
    return session->nickname().toStdString();
}
