/*
 * Binds the send, whisper, action, think and whisper-in-language commands to handlers that take
 * the input pane's text, check it and pass it to Send. Send builds the outgoing text either at
 * once or as work for a translation worker. It then hands the conversation three parts to order:
 * that work, a call to the server that reads the finished text, and an echo into the room's
 * history. All three share one COutgoingText through a shared pointer, so the send and the echo
 * see what the work wrote.
 */
#include "chat/SendMessages.h"

#include "chat/ChatLog.h"
#include "chat/ChatPanes.h"
#include "chat/ChatRoom.h"
#include "chat/CommandTable.h"
#include "chat/MemberListCtrl.h"
#include "chat/Prompter.h"
#include "chat/SendReceive.h"
#include "chat/ViewState.h"
#include "chattypes/ChatModes.h"
#include "control/DispatchException.h"
#include "control/MsChatPr.h"
#include "display/History.h"
#include "display/InputREdit.h"
#include "resources/ResourceIds.h"
#include "resources/StringTable.h"
#include "translation/Languages.h"
#include "translation/LineTranslation.h"
#include "translation/TranslationFlow.h"

#include <QPointer>

#include <algorithm>
#include <memory>

namespace {

// Whisper In English .. Spanish: languages 1 to 6.
constexpr std::int32_t WhisperInLanguage(int command) {
    // Each id in the range maps to the next language code. For example, ID_WHISPER_IN_FIRST + 2
    // gives LanguageEnglish + 2.
    return command - ID_WHISPER_IN_FIRST + LanguageEnglish;
}

// String resource ids for the two whisper refusals shown by SendText and WhisperTo.
constexpr int IDS_SELECT_MEMBER = 61204;
constexpr int IDS_NOT_YOURSELF = 62330;

} // namespace

// The handlers installed here capture this, so each command calls into this object whenever it
// runs.
CSendMessages::CSendMessages(const CChatHost& host, CSendReceive& conversation)
    : host(host), conversation(conversation) {
    InstallCommands();
}

void CSendMessages::InstallCommands() {
    CCommandTable& commands = host.commands;
    const struct {
        int id;
        std::int32_t type;
    } sends[] = {{ID_SEND, MessageType::Say},
                 {ID_WHISPER, MessageType::Whisper},
                 {ID_ACTION, MessageType::Action},
                 {ID_THINK, MessageType::Thought}};
    for (const auto& send : sends)
        commands.SetHandler(send.id, [this, type = send.type] { SendFromInput(type); });
    for (int id = ID_WHISPER_IN_FIRST; id <= ID_WHISPER_IN_LAST; ++id)
        commands.SetHandler(id, [this, id] { WhisperIn(WhisperInLanguage(id)); });
}

void CSendMessages::SendFromInput(std::int32_t type) {
    // The unseen-messages flag is cleared on every send command, even when there is no input pane
    // or no text.
    host.state.SetUnseenMessages(false);
    CInputREdit* input = host.panes.Input();
    if (!input)
        return;
    std::string text = input->Text();
    // Commands work on every tab; text goes only to a room.
    if (type == MessageType::Say && lineReader && !text.empty() && lineReader(text))
        return;
    CChatRoom* room = host.state.CurrentRoom();
    if (!room || text.empty())
        return;
    // Emptied before the checks: a refused whisper loses the typed text.
    input->clear();
    SendText(*room, host.state.OwnNickname(), type, text);
    input->clear();
}

// Keeps the first kMaxRecipients names in row order. With 25 rows selected, only the first 20 get
// the whisper.
std::vector<std::string> CSendMessages::SelectedRecipients(const CChatRoom& room) {
    std::vector<std::string> nicknames =
        room.memberList ? room.memberList->SelectedMembers() : std::vector<std::string>();
    if (nicknames.size() > std::size_t(kMaxRecipients))
        nicknames.resize(std::size_t(kMaxRecipients));
    return nicknames;
}

void CSendMessages::SendText(CChatRoom& room, const std::string& nickname, std::int32_t type,
                             const std::string& typed) {
    // A room without a room object gets nothing: no prompt, no send, no echo.
    if (room.roomObject.IsNull())
        return;
    // The target is checked before any translation is asked for: a refused whisper costs none.
    std::string target;
    CVariant recipients;
    if (type == MessageType::Whisper) {
        // The refusal checks look only at this one selected member. The recipients sent are all
        // selected rows, up to 20.
        target = room.memberList ? room.memberList->SelectedMember() : std::string();
        if (target.empty()) {
            host.prompter.MessageBox(LoadQString(IDS_SELECT_MEMBER));
            return;
        }
        if (target == nickname) {
            host.prompter.MessageBox(LoadQString(IDS_NOT_YOURSELF));
            return;
        }
        recipients = CVariant::StringArray(SelectedRecipients(room));
    }
    Send(room, nickname, type, typed, target, recipients);
}

void CSendMessages::WhisperTo(CChatRoom& room, const std::string& nickname,
                              const std::string& target, const std::string& typed) {
    // Unlike SendText, no member-list selection is needed. The only recipient is the named target.
    if (room.roomObject.IsNull())
        return;
    if (target == nickname) {
        host.prompter.MessageBox(LoadQString(IDS_NOT_YOURSELF));
        return;
    }
    Send(room, nickname, MessageType::Whisper, typed, target,
         CVariant::StringArray(std::vector<std::string>{target}));
}

void CSendMessages::Send(CChatRoom& room, const std::string& nickname, std::int32_t type,
                         const std::string& typed, const std::string& target,
                         const CVariant& recipients) {
    // The languages are captured now, so a later change to the room's languages does not alter a
    // message already posted.
    const CRoomLanguages languages = CRoomLanguages::Of(room);
    CRoomObject roomObject = room.roomObject;
    auto text = std::make_shared<COutgoingText>();
    CTranslationQueue::Work work;
    // When no translation is needed, the text is filled in at once and work stays empty. PostSend
    // then queues the send and the echo without a worker step.
    if (CLineTranslation::OutgoingNeedsWork(languages)) {
        work = [text, languages, type, typed, translate = conversation.SharedTranslate(),
                detect = conversation.SharedDetect()] {
            *text = CLineTranslation::Outgoing(languages, type, typed, *translate, *detect);
        };
    } else {
        *text = CLineTranslation::Outgoing(languages, type, typed, {}, {});
    }
    // If the control is destroyed before the send runs, the QPointer is null and the whisper is
    // skipped. Room messages go through the copied room object instead.
    QPointer<CMsChatPr> control = host.panes.Control();
    auto send = [control, roomObject, type, recipients, text]() mutable {
        try {
            if (type == MessageType::Whisper) {
                if (control)
                    control->SendPrivateMessage(MessageType::Say, CVariant::String(text->sentText),
                                                recipients, CVariant());
            } else {
                roomObject.SendRoomMessage(type, CVariant::String(text->sentText), CVariant(),
                                           CVariant());
            }
        } catch (const CDispatchException& error) {
            // The control reports refusals by the server as events; a call it cannot make at
            // all (no connection) changes nothing.
            qCDebug(lcChat) << "sending a message:" << error.what();
        }
    };
    // The echo shows the text under its own type. A second RoomText line is added when the
    // translation produced a room-text line.
    auto echo = [nickname, type, target, text](CChatRoom& r) {
        r.history->AddMessageLine(nickname, type, text->shownText, target);
        if (text->roomTextLine)
            r.history->AddMessageLine(nickname, MessageType::RoomText, text->roomText, target);
    };
    conversation.PostSend(roomObject, std::move(work), std::move(send), std::move(echo));
}

void CSendMessages::WhisperIn(std::int32_t language) {
    CChatRoom* room = host.state.CurrentRoom();
    if (!room)
        return;
    // The language swap works because Send reads CRoomLanguages inside SendFromInput. For example,
    // a French room whispered in Spanish has its message captured with Spanish. Restoring French
    // afterwards then leaves the queued message unchanged.
    const std::int32_t kept = room->roomLanguage;
    room->roomLanguage = language;
    SendFromInput(MessageType::Whisper);
    // A message box may have run the event loop: put the language back only on a record that
    // still exists.
    if (host.state.Holds(room))
        room->roomLanguage = kept;
}
