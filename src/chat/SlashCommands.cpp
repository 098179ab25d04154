/*
 * Runs the slash commands typed in the input box. The constructor hooks Read into the sending
 * part, so each line Enter sends passes through it first. Read parses the line with CTypedCommand,
 * finds its entry in the static table, checks the word count and calls the entry's member
 * function. Each command first checks its own preconditions (logged on, a room tab, a command the
 * menus enable) and reports a refusal through Say. It then clears the input and hands the work to
 * the same part, control call or command-table entry that the menus use.
 */
#include "chat/SlashCommands.h"

#include "chat/AwayMode.h"
#include "chat/ChatPanes.h"
#include "chat/ChatRoom.h"
#include "chat/CommandTable.h"
#include "chat/EnterRoomDlg.h"
#include "chat/MemberOperations.h"
#include "chat/RoomListCtrl.h"
#include "chat/RoomProperties.h"
#include "chat/RoomTabs.h"
#include "chat/SendMessages.h"
#include "chat/ServerOperations.h"
#include "chat/TypedCommand.h"
#include "chat/ViewState.h"
#include "chattypes/ChatModes.h"
#include "control/DispatchException.h"
#include "control/MsChatPr.h"
#include "display/History.h"
#include "display/InputREdit.h"
#include "resources/ResourceIds.h"
#include "resources/StringTable.h"
#include "settings/TextFormatData.h"

#include <QLineEdit>

#include <algorithm>

namespace {

// The reason /away sends when it is typed with no words after it.
constexpr const char* kDefaultAwayText = "Away";

} // namespace

// The line reader's bool is Read's result: true keeps the line from being sent as chat text, false
// sends whatever text holds then.
CSlashCommands::CSlashCommands(const CChatHost& host, const Parts& parts)
    : host(host), parts(parts) {
    parts.sending.SetLineReader([this](std::string& text) { return Read(text); });
}

// Built once, on the first call, and never changed afterwards, so the Entry pointers that Find
// returns stay valid. Names are lower case because Parse lower-cases the typed name. A maxWords of
// -1 means no upper limit.
const std::vector<CSlashCommands::Entry>& CSlashCommands::Table() {
    using C = CSlashCommands;
    static const std::vector<Entry> table = {
        {"join", "#room [key]", "enters a room, with its key when it has one", 1, 2, &C::Join},
        {"part", "[reason]", "leaves the current room", 0, -1, &C::Part},
        {"msg", "nick text", "whispers to someone, translated like a whisper", 2, -1, &C::Msg},
        {"me", "action", "does the action in the current room", 1, -1, &C::Me},
        {"nick", "new", "changes your nickname", 1, 1, &C::Nick},
        {"topic", "[text]", "shows or sets the topic of the current room", 0, -1, &C::Topic},
        {"away", "[reason]", "marks you away in every open room", 0, -1, &C::Away},
        {"back", "", "marks you back", 0, 0, &C::Back},
        {"whois", "nick", "asks who someone is", 1, 1, &C::WhoIs},
        {"invite", "nick", "invites someone to the current room", 1, 1, &C::Invite},
        {"kick", "nick [reason]", "puts someone out of the current room", 1, -1, &C::Kick},
        {"oper", "name password", "asks for server operator rights", 2, -1, &C::Oper},
        {"list", "[filter]", "lists the rooms of the server, filtered", 0, -1, &C::List},
        {"quote", "raw line", "sends a line to the server as typed", 1, -1, &C::Quote},
        {"quit", "[reason]", "logs off the server", 0, -1, &C::Quit},
        {"clear", "", "clears the current pane", 0, 0, &C::Clear},
        {"help", "[command]", "lists the commands or explains one", 0, 1, &C::Help},
    };
    return table;
}

// Linear search by exact name; null when no entry matches.
const CSlashCommands::Entry* CSlashCommands::Find(const std::string& name) {
    const auto& table = Table();
    const auto found = std::find_if(table.begin(), table.end(),
                                    [&](const Entry& entry) { return name == entry.name; });
    return found == table.end() ? nullptr : &*found;
}

// A line starting "//" is not a command: one slash is dropped and "/text" is sent as text. Parse
// also returns nothing for lines without a leading "/", for a lone "/" and for "/" followed by a
// blank, and those go out unchanged.
bool CSlashCommands::Read(std::string& text) {
    if (text.rfind("//", 0) == 0) {
        text.erase(0, 1);
        return false;
    }
    const std::optional<CTypedCommand> command = CTypedCommand::Parse(text);
    if (!command)
        return false;
    const Entry* entry = Find(command->Name());
    if (!entry) {
        Say("Unknown command /" + command->Name() + ". Type /help for the list of commands.");
        return true;
    }
    // Example: "/join #a key extra" has 3 words against join's limit of 2, so it is refused with
    // "Usage: /join #room [key]". For "/back x" the usage is empty, so no space is added after
    // "/back".
    const int words = int(command->Words().size());
    if (words < entry->minWords || (entry->maxWords >= 0 && words > entry->maxWords)) {
        Say(std::string("Usage: /") + entry->name + (*entry->usage ? " " : "") + entry->usage);
        return true;
    }
    (this->*entry->run)(*command);
    return true;
}

// Tabs 0 and 1 have no room record, so there the server pane is used. If no pane exists at all,
// the text is dropped.
void CSlashCommands::Say(const std::string& text) {
    CChatRoom* room = host.state.CurrentRoom();
    CHistory* pane = room ? room->history : host.panes.ServerPane();
    if (!pane)
        return;
    // The room list has no conversation: the answer shows on the server tab.
    if (host.state.CurrentTab() == 0)
        host.panes.SelectTab(1);
    pane->AppendStyled(StyleNotice, text + "\n");
}

// Both the logged-on state and an existing control are needed, because several commands call the
// control directly after this check.
bool CSlashCommands::NeedLoggedOn() {
    if (host.state.IsConnection(ConnectionState::LoggedOn) && host.panes.Control())
        return true;
    Say("Not logged on to a server.");
    return false;
}

CChatRoom* CSlashCommands::NeedRoom() {
    CChatRoom* room = host.state.CurrentRoom();
    if (!room)
        Say("This command works in a room's tab.");
    return room;
}

void CSlashCommands::ClearInput() {
    if (CInputREdit* input = host.panes.Input())
        input->clear();
}

// A nonzero value from RoomNameProblem is a string id; its text explains what is wrong with the
// name.
void CSlashCommands::Join(const CTypedCommand& command) {
    if (!NeedLoggedOn())
        return;
    const std::string name = command.Word(0);
    if (const int problem = RoomNameProblem(name)) {
        Say(LoadString(problem));
        return;
    }
    ClearInput();
    // The name is compared exactly. If a tab already holds the room, that tab is selected and no
    // entry is asked for, so a typed key is ignored.
    for (CChatRoom* room : host.state.Rooms()) {
        if (room->roomName == name) {
            host.panes.SelectTab(room->tabIndex);
            return;
        }
    }
    parts.roomTabs.EnterRoomByName(name, command.Word(1));
}

void CSlashCommands::Part(const CTypedCommand& command) {
    if (!NeedRoom())
        return;
    // This uses the menu's own enabled rule for Exit Room, so /part refuses in the same cases as
    // the menu does.
    if (!host.commands.Query(ID_ROOM_EXIT).enabled) {
        Say("You are not inside this room.");
        return;
    }
    ClearInput();
    parts.roomTabs.ExitRoom(command.Rest(0));
}

void CSlashCommands::Msg(const CTypedCommand& command) {
    if (!NeedLoggedOn())
        return;
    const std::string target = command.Word(0);
    const std::string text = command.Rest(1);
    ClearInput();
    // In a room, the whisper goes through the sending part, which translates it the way the
    // whisper dialog does.
    if (CChatRoom* room = host.state.CurrentRoom()) {
        parts.sending.WhisperTo(*room, host.state.OwnNickname(), target, text);
        return;
    }
    // Outside a room there are no languages to translate between: the text goes as typed and
    // the server pane shows it.
    try {
        // Outside a room this is sent as a Say private message to one target. The server pane then
        // shows it as a Whisper line, and only after the send did not throw.
        host.panes.Control()->SendPrivateMessage(MessageType::Say, CVariant::String(text),
                                                 CVariant::StringArray({target}), CVariant());
    } catch (const CDispatchException& error) {
        Say(error.description());
        return;
    }
    if (CHistory* pane = host.panes.ServerPane())
        pane->AddMessageLine(host.state.OwnNickname(), MessageType::Whisper, text, target);
}

// The words are sent as an action through the same path as the room's ordinary text, so they are
// translated like any other line.
void CSlashCommands::Me(const CTypedCommand& command) {
    CChatRoom* room = NeedRoom();
    if (!room)
        return;
    ClearInput();
    parts.sending.SendText(*room, host.state.OwnNickname(), MessageType::Action, command.Rest(0));
}

void CSlashCommands::Nick(const CTypedCommand& command) {
    if (!NeedLoggedOn())
        return;
    ClearInput();
    parts.serverOps.ChangeNickname(command.Word(0));
}

// With no text the command only shows the topic locally and sends nothing. With text, the topic is
// changed through the room-properties part.
void CSlashCommands::Topic(const CTypedCommand& command) {
    CChatRoom* room = NeedRoom();
    if (!room)
        return;
    const std::string text = command.Rest(0);
    ClearInput();
    if (text.empty()) {
        Say(room->topic.empty() ? "The room has no topic." : "Topic: " + room->topic);
        return;
    }
    parts.roomProperties.SendChanges(room->roomObject, {{"Topic", CVariant::String(text)}});
}

void CSlashCommands::Away(const CTypedCommand& command) {
    if (!NeedLoggedOn())
        return;
    const std::string reason = command.Rest(0);
    ClearInput();
    // The away flag is set before GoAway is called.
    host.state.SetAwayMode(true);
    parts.away.GoAway(reason.empty() ? kDefaultAwayText : reason);
}

void CSlashCommands::Back(const CTypedCommand&) {
    // This check comes before the logged-on check, so a user who is not away gets this answer even
    // while offline.
    if (!host.state.AwayMode()) {
        Say("You are not marked away.");
        return;
    }
    if (!NeedLoggedOn())
        return;
    ClearInput();
    host.state.SetAwayMode(false);
    parts.away.ComeBack();
}

void CSlashCommands::WhoIs(const CTypedCommand& command) {
    // The || stops at the first failed check, so only one refusal is said.
    if (!NeedLoggedOn() || !NeedRoom())
        return;
    ClearInput();
    parts.memberOps.WhoIs(command.Word(0));
}

void CSlashCommands::Invite(const CTypedCommand& command) {
    if (!NeedLoggedOn() || !NeedRoom())
        return;
    ClearInput();
    parts.memberOps.Invite(command.Word(0));
}

void CSlashCommands::Kick(const CTypedCommand& command) {
    if (!NeedLoggedOn())
        return;
    const CChatRoom* room = NeedRoom();
    if (!room)
        return;
    // The menu's kick is for hosts only; so is this one.
    if (!room->ownHostRight) {
        Say("Only a host of the room can kick.");
        return;
    }
    ClearInput();
    parts.memberOps.Kick(command.Word(0), command.Rest(1));
}

// The input is cleared only after the control accepts the call. On a dispatch error the typed line
// stays in the box.
void CSlashCommands::Oper(const CTypedCommand& command) {
    if (!NeedLoggedOn())
        return;
    try {
        host.panes.Control()->Oper(command.Word(0), command.Rest(1));
    } catch (const CDispatchException& error) {
        Say(error.description());
        return;
    }
    ClearInput();
}

void CSlashCommands::List(const CTypedCommand& command) {
    // /list is allowed whenever the menu's List Rooms is enabled, whether or not a logon has
    // finished.
    if (!host.commands.Query(ID_LIST_ROOMS).enabled) {
        Say("Not connected to a server.");
        return;
    }
    ClearInput();
    // The rest of the line replaces the room list's filter text, and an empty rest clears the
    // filter. Then the list command runs and the room-list tab is shown.
    if (CRoomListCtrl* list = host.panes.RoomList())
        list->FilterBox()->setText(QString::fromStdString(command.Rest(0)));
    host.commands.Run(ID_LIST_ROOMS);
    host.panes.SelectTab(0);
}

// Only a control is needed here, not the logged-on state. When there is no control, the exception
// is thrown here so the refusal goes through the same catch as a send error.
void CSlashCommands::Quote(const CTypedCommand& command) {
    CMsChatPr* control = host.panes.Control();
    try {
        if (!control)
            throw CDispatchException(0, "Not connected to a server.");
        control->SendRawLine(command.Rest(0));
    } catch (const CDispatchException& error) {
        Say(error.description());
        return;
    }
    ClearInput();
}

// /quit is gated by the menu's Log Out rule, then runs that same command.
void CSlashCommands::Quit(const CTypedCommand& command) {
    if (!host.commands.Query(ID_LOGOUT).enabled) {
        Say("Not connected to a server.");
        return;
    }
    ClearInput();
    const std::string reason = command.Rest(0);
    // Only a logged-on connection says goodbye; a logon still running is cancelled.
    if (!reason.empty() && host.state.IsConnection(ConnectionState::LoggedOn))
        host.panes.Control()->SetNextQuitMessage(reason);
    host.commands.Run(ID_LOGOUT);
}

// This runs the menu's clear command with no checks of its own.
void CSlashCommands::Clear(const CTypedCommand&) {
    ClearInput();
    host.commands.Run(ID_ROOM_CLEAR);
}

// The word is lower-cased here because Parse lower-cases only the name, not the words. A leading
// "/" is stripped too, so "/help /JOIN" explains join. The input is cleared only when the answer
// is found.
void CSlashCommands::Help(const CTypedCommand& command) {
    const auto line = [](const Entry& entry) {
        std::string text = std::string("/") + entry.name;
        if (*entry.usage)
            text += std::string(" ") + entry.usage;
        return text + " \xe2\x80\x94 " + entry.summary;
    };
    if (command.Words().empty()) {
        ClearInput();
        std::string text = "Commands (\"//text\" sends \"/text\"):";
        for (const Entry& entry : Table())
            text += "\n  " + line(entry);
        Say(text);
        return;
    }
    std::string name = command.Word(0);
    if (!name.empty() && name[0] == '/')
        name.erase(0, 1);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    const Entry* entry = Find(name);
    if (!entry) {
        Say("Unknown command /" + name + ". Type /help for the list of commands.");
        return;
    }
    ClearInput();
    Say(line(*entry));
}
