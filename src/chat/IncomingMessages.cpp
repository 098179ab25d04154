/*
 * Turns what the conversation reports into what the window shows: room lines, tab marks, away
 * images in member lists, server-pane notices, sounds, attention alerts and message boxes. Room
 * lines go through ShowInRoom, which builds a closure that adds the line, highlights it and raises
 * attention, then either runs it at once or posts it to the conversation's per-room queue,
 * sometimes after a translation step. A private message is shown in a room that has its sender, or
 * else logged in the server pane.
 */
#include "chat/IncomingMessages.h"

#include "chat/ChatLog.h"
#include "chat/ChatPanes.h"
#include "chat/ChatRoom.h"
#include "chat/Highlighter.h"
#include "chat/MemberListCtrl.h"
#include "chat/MessageAlert.h"
#include "chat/Prompter.h"
#include "chat/RoomTabs.h"
#include "chat/SendReceive.h"
#include "chat/TranslatedLines.h"
#include "chat/ViewState.h"
#include "control/DispatchException.h"
#include "display/History.h"
#include "display/LineFormat.h"
#include "resources/StringTable.h"
#include "settings/ChatSettings.h"
#include "translation/LineTranslation.h"
#include "translation/TranslationFlow.h"

#include <initializer_list>
#include <memory>

namespace {

constexpr int IDS_ROOM_ERROR = 23003;
constexpr int IDS_INVITED_ASK = 61212;
constexpr int IDS_INVITED = 61213;
constexpr int kServerTab = 1;
constexpr int kMarkNone = 0;
constexpr int kMarkPrivateLogged = 1;
constexpr int kMarkText = 2;
constexpr int kMarkWhisper = 3;
constexpr int kMarkAction = 4;
constexpr int kAwayImage = 4;
constexpr const char* kPrivateFrom = "- Private message from ";

// A string-table text with its %s and %u filled in order. Outside text is put in as it is,
// never read as a format.
std::string Fill(int id, std::initializer_list<std::string> values) {
    // Each %s or %u takes the next value, given as text. When the values run out, further
    // placeholders and any other % sequence stay as written. For "%s in %s" with {"a", "b"} the
    // result is "a in b".
    const std::string pattern = LoadString(id);
    std::string result;
    auto value = values.begin();
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size() &&
            (pattern[i + 1] == 's' || pattern[i + 1] == 'u') && value != values.end()) {
            result += *value++;
            ++i;
        } else {
            result += pattern[i];
        }
    }
    return result;
}

bool StartsWithAwayIgnoringCase(const std::string& text) {
    // Only ASCII a to z are upper-cased before the compare with kAwayMarker, so every other byte
    // must match exactly.
    if (text.size() < 4)
        return false;
    for (std::size_t i = 0; i < 4; ++i) {
        const char c = text[i] >= 'a' && text[i] <= 'z' ? char(text[i] - 'a' + 'A') : text[i];
        if (c != kAwayMarker[i])
            return false;
    }
    return true;
}

} // namespace

CIncomingMessages::CIncomingMessages(const CChatHost& host, CSendReceive& conversation,
                                     CRoomTabs& roomTabs, CMessageAlert& alert)
    : host(host), conversation(conversation), roomTabs(roomTabs), alert(alert) {}

bool CIncomingMessages::AcceptsRoomMessage(std::int32_t type, const CVariant& text) {
    // Say and Whisper pass only when the value holds text; the other listed types pass whatever
    // the value holds, and every unlisted type is dropped.
    switch (type) {
    case MessageType::Notice:
    case MessageType::Data:
    case 0x04:
    case 0x08:
    case 0x10:
    case MessageType::Thought:
    case MessageType::Action:
    case MessageType::Sound:
    case MessageType::AwayNotice:
        return true;
    case MessageType::Say:
    case MessageType::Whisper:
        return text.HoldsText();
    default:
        return false;
    }
}

int CIncomingMessages::TabMarkFor(std::int32_t type) {
    switch (type) {
    case MessageType::Say:
        return kMarkText;
    case MessageType::Whisper:
        return kMarkWhisper;
    case MessageType::Action:
        return kMarkAction;
    default:
        return kMarkNone;
    }
}

CChatSounds::Event CIncomingMessages::SoundFor(std::int32_t type) {
    switch (type) {
    case MessageType::Say:
        return CChatSounds::Says;
    case MessageType::Whisper:
        return CChatSounds::Whispers;
    case MessageType::Action:
        return CChatSounds::Action;
    default:
        return CChatSounds::Notice;
    }
}

void CIncomingMessages::Alert(CChatSounds::Event event) {
    alert.AlertMessage(event);
}

QDateTime CIncomingMessages::ServerTime(const CVariant& value) {
    // A non-string value, or a string that does not parse as an ISO date and time, gives an
    // invalid QDateTime; a valid time is turned to local time.
    if (!value.IsString())
        return {};
    const QDateTime time =
        QDateTime::fromString(QString::fromStdString(value.ToString()), Qt::ISODateWithMs);
    return time.isValid() ? time.toLocalTime() : QDateTime();
}

void CIncomingMessages::RoomMessageReceived(const CRoomObject& room, const std::string& sender,
                                            std::int32_t type, const CVariant& value,
                                            const QDateTime& when) {
    if (!AcceptsRoomMessage(type, value))
        return;
    const std::string text = value.Text();
    const int index = host.state.LookupRoom(room);
    CChatRoom* record = host.state.RoomAt(index);
    // A message for a room with no record is dropped before any mark, line or sound.
    if (!record)
        return;
    if (index != host.state.CurrentTab())
        host.panes.SetTabMark(index, TabMarkFor(type));
    if (type == MessageType::AwayNotice && StartsWithAwayIgnoringCase(text)) {
        // In the room's order too: the sender's row may come with a join still held back.
        conversation.PostRoomLine(room,
                                  [sender, text](CChatRoom& r) { MarkAway(r, sender, text); });
    }
    ShowInRoom(*record, sender, type, text, when);
    // The sound plays now, while the line itself may appear only later, when the room's queue
    // reaches it.
    Alert(SoundFor(type));
}

void CIncomingMessages::MarkAway(CChatRoom& room, const std::string& sender,
                                 const std::string& text) {
    CMemberListCtrl* list = room.memberList;
    const int row = list ? list->FindRow(sender) : -1;
    if (row < 0)
        return;
    // Text of just the four marker characters restores the image saved in the row's item data.
    // Longer text first saves the current image there and then sets the away image; the save has
    // to come first or the original image is lost.
    if (text.size() == 4) {
        list->SetRowImage(row, int(list->ItemData(row)));
    } else {
        list->SetItemData(row, list->RowImage(row));
        list->SetRowImage(row, kAwayImage);
    }
}

void CIncomingMessages::ShowInRoom(CChatRoom& room, const std::string& sender, std::int32_t type,
                                   const std::string& text, const QDateTime& when) {
    // Control codes are stripped before translation and highlighting, and only when the format
    // setting asks for it.
    const std::string roomText = host.settings.format.stripCodes ? StripControlCodes(text) : text;
    const CRoomLanguages languages = CRoomLanguages::Of(room);
    // The closure copies everything it reads from this call and holds pointers to the alert, view
    // state and panes, because it may run after this call has returned.
    const auto show = [sender, type, roomText, when, alert = &alert, state = &host.state,
                       panes = &host.panes,
                       highlighter = highlighter](const CTranslatedLine& line, CChatRoom& r) {
        CTranslatedLines::AddLine(*r.history, sender, type, line, when);
        // The start is taken after the translated line is added, so the marked range covers that
        // line and the room-text line added next.
        const int lineStart = r.history->LastLineStart();
        if (line.text.roomTextLine)
            r.history->AddMessageLine(sender, MessageType::RoomText, roomText, std::string(), when);
        const bool highlighted =
            highlighter && highlighter->Highlights(sender, type, line.text.shownText, roomText,
                                                   state->OwnNickname());
        if (highlighted) {
            r.history->MarkRange(lineStart, r.history->TextLength(), CHighlighter::Format());
            // A highlighted line in an unseen tab gets the whisper mark, replacing any mark set
            // when the message arrived.
            if (r.tabIndex != state->CurrentTab())
                panes->SetTabMark(r.tabIndex, kMarkWhisper);
        }
        // Announced once the line is shown: the text is the one the user reads.
        auto attention = CAttention::ForRoomLine(r.roomName, sender, type, line.text.shownText,
                                                 roomText, state->OwnNickname());
        // A highlight that CAttention does not announce on its own still raises a mention alert.
        if (!attention && highlighted)
            attention =
                CAttention{CAttention::Kind::Mention, sender, r.roomName, line.text.shownText};
        if (attention)
            alert->AlertAttention(*attention);
    };
    // Without a room object nothing is posted: the line is made with empty translate and detect
    // and shown at once.
    if (room.roomObject.IsNull()) {
        show(CLineTranslation::Incoming(languages, type, roomText, {}, {}), room);
        return;
    }
    // No translation work is needed here, so the line is made now and only showing it is posted,
    // which keeps it in order with the room's other lines.
    if (!CLineTranslation::IncomingNeedsWork(languages)) {
        const CTranslatedLine line = CLineTranslation::Incoming(languages, type, roomText, {}, {});
        conversation.PostRoomLine(room.roomObject, [show, line](CChatRoom& r) { show(line, r); });
        return;
    }
    // The work step fills the shared line and the show step reads it; the shared_ptr keeps that
    // line alive between the two closures.
    auto line = std::make_shared<CTranslatedLine>();
    conversation.PostRoomLine(
        room.roomObject,
        [line, languages, type, roomText, translate = conversation.SharedTranslate(),
         detect = conversation.SharedDetect()] {
            *line = CLineTranslation::Incoming(languages, type, roomText, *translate, *detect);
        },
        [show, line](CChatRoom& r) { show(*line, r); });
}

void CIncomingMessages::PrivateMessageReceived(const std::string& sender, std::int32_t type,
                                               const CVariant& value, const QDateTime& when) {
    const std::string text = value.Text();
    if (type == MessageType::Say) {
        ShowPrivateInRoom(sender, text, when);
        Alert(CChatSounds::Whispers);
    }
    // Every plain private message is also logged in the server pane.
    if (type < MessageType::Whisper && value.IsString()) {
        LogPrivateMessage(sender, type, text, StyleNotice, when);
        host.panes.SetTabMark(kServerTab, kMarkPrivateLogged);
        Alert(CChatSounds::Notice);
    }
}

void CIncomingMessages::ShowPrivateInRoom(const std::string& sender, const std::string& text,
                                          const QDateTime& when) {
    // The current room comes first when the sender is in it; it gets no tab mark because the user
    // is looking at it.
    if (host.state.IsRoomTab() && roomTabs.RoomHasMember(host.state.CurrentTab(), sender)) {
        ShowInRoom(*host.state.CurrentRoom(), sender, MessageType::Whisper, text, when);
        return;
    }
    const int index = roomTabs.FindRoomWithMember(sender);
    // An index below kFirstRoomTab means that no room has the sender.
    if (index >= CViewState::kFirstRoomTab) {
        ShowInRoom(*host.state.RoomAt(index), sender, MessageType::Whisper, text, when);
        host.panes.SetTabMark(index, kMarkWhisper);
        return;
    }
    // On this path ShowInRoom is not used, so the attention alert it would raise is raised here.
    LogPrivateMessage(sender, MessageType::Whisper, text, StyleWhisper, when);
    host.panes.SetTabMark(kServerTab, kMarkWhisper);
    alert.AlertAttention({CAttention::Kind::PrivateMessage, sender, std::string(), text});
}

void CIncomingMessages::LogPrivateMessage(const std::string& sender, std::int32_t type,
                                          const std::string& text, int style,
                                          const QDateTime& when) {
    CHistory* pane = host.panes.ServerPane();
    // With no server pane the message is dropped; otherwise the prefix goes out in the given style
    // ahead of the sender's line.
    if (!pane)
        return;
    pane->AppendStyled(style, kPrivateFrom);
    pane->AddMessageLine(sender, type, text, std::string(), when);
}

void CIncomingMessages::RoomError(const CRoomObject& room, std::int32_t code,
                                  const std::string& description) {
    const CChatRoom* record = host.state.RoomRecord(room);
    if (!record)
        return;
    // A room that needs a key only sets the flag: there is no message box and no name lookup.
    if (code == kKeyNeededError) {
        host.state.SetRoomKeyNeeded(true);
        return;
    }
    std::string roomName = record->roomName;
    // The live room name is preferred. If the room object fails, the recorded name stays and the
    // failure goes only to the debug log.
    try {
        roomName = room.RoomName();
    } catch (const CDispatchException& error) {
        qCDebug(lcChat) << "room name of a room error:" << error.what();
    }
    // The code is shown as an unsigned 32-bit number, so a code of -1 reads 4294967295.
    host.prompter.MessageBox(QString::fromStdString(
        Fill(IDS_ROOM_ERROR, {roomName, std::to_string(std::uint32_t(code)), description})));
}

void CIncomingMessages::InvitationReceived(const std::string& roomName, const CItemBag& inviter) {
    std::string nickname;
    // A null inviter, or one without a Nickname item, leaves the name empty in the notice, the
    // alert and the question.
    if (!inviter.IsNull() && inviter.HasItem("Nickname"))
        nickname = inviter.Item("Nickname").Deref().ToString();
    if (CHistory* pane = host.panes.ServerPane()) {
        pane->AppendStyled(StyleNotice, "\n\t");
        pane->AppendStyled(StyleNotice, Fill(IDS_INVITED, {roomName, nickname}));
        pane->AppendStyled(StyleNotice, "\n");
    }
    // The alert is raised before the modal question, so it sounds while the box waits for an
    // answer.
    alert.AlertAttention({CAttention::Kind::Invitation, nickname, roomName, std::string()});
    const int answer = host.prompter.MessageBox(
        QString::fromStdString(Fill(IDS_INVITED_ASK, {roomName, nickname})),
        MB_YESNO | MB_ICONQUESTION);
    // Only Yes enters the room, by name and with an empty key.
    if (answer != IDYES)
        return;
    roomTabs.EnterRoomByName(roomName, std::string());
}
