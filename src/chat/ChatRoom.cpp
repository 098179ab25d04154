/*
 * Builds a room tab's record with its conversation pane and member list, and deletes both panes
 * with the record.
 */
#include "ChatRoom.h"

#include "chat/MemberListCtrl.h"
#include "display/History.h"
#include "settings/ChatSettings.h"

// Any nonzero roomTextDefault starts the room with its text shown.
CChatRoom::CChatRoom(const CChatSettings& settings, QWidget* historyParent,
                     QWidget* memberListParent)
    : showRoomText(settings.format.roomTextDefault != 0) {
    history = new CHistory(settings, historyParent);
    history->setObjectName(QStringLiteral("history"));
    history->SetPopupIndex(CHistory::kPopupRoomHistory);
    history->hide();
    memberList = new CMemberListCtrl(memberListParent);
    memberList->setObjectName(QStringLiteral("memberList"));
    // Only the width is set; the list keeps its current height.
    memberList->resize(kMemberListWidth, memberList->height());
    memberList->show();
}

CChatRoom::~CChatRoom() {
    roomObject.Release();
    delete history;
    delete memberList;
}

std::string CChatRoom::SelectedMember() const {
    // A record with no member list yields an empty name.
    return memberList ? memberList->SelectedMember() : std::string();
}
