// The control's 22 events reach the view here, one handler each. The view mirrors the
// connection state itself; the rest of each handler's work belongs to the chat code, which
// fills these bodies. Events for a room without a record are ignored.
#include "GabbexView.h"

#include "control/MsChatPr.h"

// Wires each control signal to its handler, with this view as the connection context, so the
// connections end when the view is destroyed. Signals whose arguments match are connected to the
// member function directly. Lambdas adapt the others by dropping the arguments the handlers do not
// take.
void CGabbexView::ConnectControlEvents() {
    CMsChatPr* c = control;
    connect(c, &CMsChatPr::ConnectionStateChanged, this, &CGabbexView::OnConnectionStateChanged);
    connect(c, &CMsChatPr::ConnectionError, this,
            [this](std::int32_t code, const std::string& description, const CVariant&) {
                OnConnectionError(code, description);
            });
    connect(c, &CMsChatPr::RoomStateChanged, this, &CGabbexView::OnRoomStateChanged);
    connect(c, &CMsChatPr::RoomError, this, &CGabbexView::OnRoomError);
    connect(c, &CMsChatPr::MemberListBegin, this,
            [this](const CRoomObject& room, std::int32_t) { OnMemberListBegin(room); });
    connect(c, &CMsChatPr::MemberListEnd, this,
            [this](const CRoomObject& room, std::int32_t) { OnMemberListEnd(room); });
    connect(c, &CMsChatPr::MemberJoined, this, &CGabbexView::OnMemberJoined);
    connect(c, &CMsChatPr::MemberLeft, this, &CGabbexView::OnMemberLeft);
    connect(c, &CMsChatPr::UserPropertiesReceived, this, &CGabbexView::OnUserPropertiesReceived);
    connect(c, &CMsChatPr::UserPropertyChanged, this,
            [this](const std::string& nickname, const std::string&, const std::string& property,
                   const CVariant& oldValue, const CVariant& newValue) {
                // The second string of the change is not passed on; the nickname, property name
                // and both values are.
                OnUserPropertyChanged(nickname, property, oldValue, newValue);
            });
    connect(c, &CMsChatPr::MemberPropertiesReceived, this,
            &CGabbexView::OnMemberPropertiesReceived);
    connect(c, &CMsChatPr::MemberPropertyChanged, this, &CGabbexView::OnMemberPropertyChanged);
    connect(c, &CMsChatPr::MemberKicked, this,
            [this](const CRoomObject& room, const std::string& nickname, const std::string&,
                   const std::string& reason) { OnMemberKicked(room, nickname, reason); });
    connect(c, &CMsChatPr::RoomPropertiesReceived, this, &CGabbexView::OnRoomPropertiesReceived);
    connect(c, &CMsChatPr::RoomPropertyChanged, this, &CGabbexView::OnRoomPropertyChanged);
    connect(c, &CMsChatPr::InvitationReceived, this, &CGabbexView::OnInvitationReceived);
    connect(c, &CMsChatPr::PrivateMessageReceived, this,
            [this](const std::string& sender, std::int32_t type, const CVariant& text,
                   const CVariant&) { OnPrivateMessageReceived(sender, type, text); });
    connect(c, &CMsChatPr::ServerTextReceived, this, &CGabbexView::OnServerTextReceived);
    connect(c, &CMsChatPr::RoomMessageReceived, this,
            [this](const CRoomObject& room, const std::string& sender, std::int32_t type,
                   const CVariant& text, const CVariant&,
                   const CVariant&) { OnRoomMessageReceived(room, sender, type, text); });
    // Events 125, 127 and 131 carry nothing the client uses; they stay unconnected.
}

void CGabbexView::OnConnectionStateChanged(ConnectionState newState) {
    // The state is mirrored as a plain integer, set before the protocol is read.
    connectionState = ToInt(newState);
    // Relies on the enum's order: from Connected onward the control is asked for the server's
    // protocol, and any earlier state stores -1.
    serverProtocol = newState >= ConnectionState::Connected ? control->ServerProtocol() : -1;
}

void CGabbexView::OnConnectionError(std::int32_t, const std::string&) {}
void CGabbexView::OnRoomStateChanged(const CRoomObject&, std::int32_t) {}
void CGabbexView::OnRoomError(const CRoomObject&, std::int32_t, const std::string&) {}
void CGabbexView::OnMemberListBegin(const CRoomObject&) {}
void CGabbexView::OnMemberListEnd(const CRoomObject&) {}
void CGabbexView::OnMemberJoined(const CRoomObject&, const std::string&, const CItemBag&) {}
void CGabbexView::OnMemberLeft(const CRoomObject&, const std::string&) {}
// The user's properties outside any room change nothing in the client.
void CGabbexView::OnUserPropertiesReceived(const CItemBag&) {}
void CGabbexView::OnUserPropertyChanged(const std::string&, const std::string&, const CVariant&,
                                        const CVariant&) {}
void CGabbexView::OnMemberPropertiesReceived(const CRoomObject&, const CItemBag&) {}
void CGabbexView::OnMemberPropertyChanged(const CRoomObject&, const std::string&,
                                          const std::string&, const std::string&, const CVariant&,
                                          const CVariant&) {}
void CGabbexView::OnMemberKicked(const CRoomObject&, const std::string&, const std::string&) {}
void CGabbexView::OnRoomPropertiesReceived(const CRoomObject&, const CItemBag&) {}
void CGabbexView::OnRoomPropertyChanged(const CRoomObject&, const std::string&, const std::string&,
                                        const CVariant&, const CVariant&) {}
void CGabbexView::OnInvitationReceived(const std::string&, const CItemBag&) {}
void CGabbexView::OnPrivateMessageReceived(const std::string&, std::int32_t, const CVariant&) {}
void CGabbexView::OnServerTextReceived(std::int32_t, const std::string&) {}
void CGabbexView::OnRoomMessageReceived(const CRoomObject&, const std::string&, std::int32_t,
                                        const CVariant&) {}
