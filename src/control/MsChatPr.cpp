/*
 * Implements the control as a thin layer over the CIrcSession it owns: each call converts its
 * UTF-8 strings and variants to Qt types, checks what it must, and forwards to the session,
 * turning a false result into a CDispatchException. The collection's shared data and each room
 * object hold raw pointers to the same session, which the destructor clears before deleting it.
 */
#include "control/MsChatPr.h"

#include "control/ControlErrors.h"
#include "control/DispatchException.h"
#include "control/irc/IrcRoom.h"
#include "control/irc/IrcServerAddress.h"
#include "control/irc/IrcSession.h"

#include <utility>

namespace {

// QString::fromStdString reads the bytes as UTF-8.
QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// A nickname list: an array of strings, or one string (held directly or by reference).
QStringList Nicknames(const CVariant& value) {
    // Deref follows a by-reference variant, so a string passed by reference reads like one held
    // directly; any other kind throws InvalidArgument.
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
    // Invalid options give a null control instead of a session built on them.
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
    // Deleted here, once rooms and collection no longer point at it, instead of waiting for the
    // QObject base to delete its children.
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
    const auto address = IrcServerAddress::Parse(Q(server));
    // serverHost holds the parsed host, or empty when the address does not parse; the unparsed
    // text still goes to the session.
    serverHost = address ? address->host.toStdString() : std::string();
    session->connectAndLogOn(Q(server), Q(nickname), Q(userName.Text()), Q(realName.Text()),
                             Q(password.Text()), Q(clientCertificate.Text()));
}

void CMsChatPr::Disconnect() {
    // std::exchange takes the stored message and clears it, so a message from SetNextQuitMessage
    // applies to one disconnect only.
    if (nextQuitMessage)
        session->disconnect(Q(*std::exchange(nextQuitMessage, std::nullopt)));
    else
        session->disconnect();
}

void CMsChatPr::SetNextQuitMessage(const std::string& message) {
    nextQuitMessage = message;
}

void CMsChatPr::SendRawLine(const std::string& line) {
    // RFC 2812 2.3: at most 512 bytes with the closing CR LF, which the line must not carry.
    constexpr std::size_t kMaxLine = 510;
    // The explicit length 3 keeps the NUL in the search set; built from the literal alone, the
    // string would end before it.
    if (line.empty() || line.find_first_of(std::string("\r\n\0", 3)) != std::string::npos)
        throw CDispatchException(ControlError::InvalidParameter,
                                 "A command line cannot be empty or hold a line break or NUL.");
    // Counted in bytes, not characters: a 510-byte line passes, a 511-byte one throws.
    if (line.size() > kMaxLine)
        throw CDispatchException(ControlError::InvalidParameter,
                                 "A command line can be at most 510 bytes long.");
    // A false result from the session becomes NotConnected.
    if (!session->sendRawLine(QByteArray::fromStdString(line)))
        throw CDispatchException(ControlError::NotConnected, "Not connected to a server.");
}

void CMsChatPr::Oper(const std::string& name, const std::string& password) {
    if (!session->oper(Q(name), Q(password)))
        throw CDispatchException(ControlError::InvalidParameter,
                                 "An operator name is one word and needs a password.");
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
