#include "chat/Reconnector.h"

#include "chat/ChatLog.h"
#include "chat/ChatPanes.h"
#include "chat/ChatRoom.h"
#include "chat/MemberListCtrl.h"
#include "chat/ReconnectDelay.h"
#include "chat/RoomTabs.h"
#include "chat/ViewState.h"
#include "control/ControlErrors.h"
#include "control/DispatchException.h"
#include "control/MsChatPr.h"
#include "control/irc/IrcNumerics.h"
#include "display/History.h"
#include "settings/TextFormatData.h"

#include <algorithm>

namespace {

std::string ReconnectingText(int seconds) {
    return "Reconnecting in " + std::to_string(seconds) + " s\u2026";
}

} // namespace

CReconnector::CReconnector(const CChatHost& host, CRoomTabs& roomTabs)
    : host(host), roomTabs(roomTabs), delay([](int n) { return CReconnectDelay::DelayMs(n); }) {
    attemptTimer.setSingleShot(true);
    connect(&attemptTimer, &QTimer::timeout, this, [this] { Attempt(); });
    tickTimer.setInterval(1000);
    connect(&tickTimer, &QTimer::timeout, this, [this] { Tick(); });
}

void CReconnector::Remember(Entries remembered) {
    entries = std::move(remembered);
    attempt = 0;
}

void CReconnector::Stop() {
    attemptTimer.stop();
    tickTimer.stop();
    SetStatus({});
    if (!active)
        return;
    active = false;
    CloseKeptRooms();
}

bool CReconnector::IsFinal(std::int32_t code) {
    // Refusals that the same entries meet again on every attempt.
    return code == ERR_ERRONEUSNICKNAME || code == ERR_PASSWDMISMATCH ||
           code == ERR_YOUREBANNEDCREEP || code == ERR_NOPERMFORHOST || code == ERR_NOOPERHOST ||
           code == ControlError::BadServerText || code == ControlError::InvalidParameter;
}

bool CReconnector::TakeConnectionError(std::int32_t code, const std::string& description) {
    if (!entries)
        return false;
    // The view state still holds the state from before the error.
    const bool dropped = host.state.IsConnection(ConnectionState::LoggedOn);
    if (!dropped && !active)
        return false; // a Log in that failed: the user hears of it as always
    if (IsFinal(code)) {
        Stop();
        return false;
    }
    if (dropped && !active) {
        active = true;
        // A connection that did not last gets no fresh start: a server that accepts and drops
        // at once is not tried again and again at the shortest wait.
        if (loggedOnFor.isValid() && loggedOnFor.elapsed() >= kSteadyMs)
            attempt = 0;
    }
    ShowNotice(QString::asprintf("Connection error - %u: %s", unsigned(code), description.c_str()));
    return true;
}

void CReconnector::ConnectionStateChanged(ConnectionState state) {
    if (state == ConnectionState::LoggedOn) {
        loggedOnFor.start();
        if (active) {
            active = false;
            SetStatus({});
            ReenterRooms();
        }
        return;
    }
    if (state == ConnectionState::Disconnected && active && !attemptTimer.isActive())
        Schedule();
}

void CReconnector::RoomDropped(const CRoomObject& room) {
    CChatRoom* record = host.state.RoomRecord(room);
    if (!record)
        return;
    // Who is inside is unknown until the room is entered again.
    for (int row = record->memberList->RowCount() - 1; row >= 0; --row)
        record->memberList->DeleteRow(row);
    record->memberListing = 0;
    record->ownHostRight = 0;
    record->history->AppendStyled(StyleQuit, "Disconnected; the room is entered again once the "
                                             "connection is back.\n");
}

void CReconnector::Schedule() {
    const int waitMs = std::max(0, delay(attempt));
    ++attempt;
    attemptTimer.start(waitMs);
    tickTimer.start();
    const int seconds = (waitMs + 999) / 1000;
    ShowNotice(QString::fromStdString(ReconnectingText(seconds)));
    SetStatus(ReconnectingText(seconds));
}

void CReconnector::Tick() {
    const int left = (attemptTimer.remainingTime() + 999) / 1000;
    if (!attemptTimer.isActive()) {
        tickTimer.stop();
        return;
    }
    SetStatus(ReconnectingText(std::max(left, 1)));
}

void CReconnector::Attempt() {
    tickTimer.stop();
    SetStatus({});
    CMsChatPr* control = host.panes.Control();
    if (!active || !entries || !control)
        return;
    if (!host.state.IsConnection(ConnectionState::Disconnected))
        return;
    const Entries& e = *entries;
    try {
        control->ConnectAndLogOn(e.server, e.nickname, CVariant::String(e.userName),
                                 CVariant::String(e.realName), CVariant::String(e.password),
                                 CVariant::String(e.clientCertificate));
    } catch (const CDispatchException& error) {
        // Refused before any connection: no state change follows, so wait again from here.
        ShowNotice(QString::fromStdString(error.description()));
        Schedule();
    }
}

void CReconnector::ReenterRooms() {
    // Every room tab was kept for this: nothing can be entered while disconnected.
    for (int index = CViewState::kFirstRoomTab; index <= host.state.LastTab();) {
        if (roomTabs.ReenterRoomAt(index))
            ++index;
    }
}

void CReconnector::CloseKeptRooms() {
    while (host.state.LastTab() >= CViewState::kFirstRoomTab)
        roomTabs.RemoveRoomTab(host.state.LastTab());
}

void CReconnector::ShowNotice(const QString& text) {
    qCInfo(lcChat) << text;
    if (CHistory* pane = host.panes.ServerPane())
        pane->AppendStyled(StyleQuit, text.toStdString() + "\n");
}

void CReconnector::SetStatus(const std::string& text) {
    host.state.SetReconnectText(text);
}
