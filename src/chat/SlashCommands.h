#pragma once

#include "chat/ChatHost.h"

#include <string>
#include <vector>

class CAwayMode;
class CChatRoom;
class CMemberOperations;
class CRoomList;
class CRoomProperties;
class CRoomTabs;
class CSendMessages;
class CServerOperations;
class CTypedCommand;

// The commands typed in the input box ("/join #room", "/kick nick reason" ...). Each runs the
// operation the menus run, with the same checks and translation; what it cannot do (an unknown
// command, missing arguments, the wrong tab, no connection) is said in a local line of the
// current pane, nothing is sent and the typed line stays in the input box to be corrected.
class CSlashCommands {
public:
    struct Parts {
        CRoomTabs& roomTabs;
        CRoomList& roomList;
        CSendMessages& sending;
        CAwayMode& away;
        CMemberOperations& memberOps;
        CServerOperations& serverOps;
        CRoomProperties& roomProperties;
    };

    // Reads the lines Enter sends through parts.sending.
    CSlashCommands(const CChatHost& host, const Parts& parts);

    // A typed line: true when it was a command (run, or refused with a local line); otherwise
    // text holds what to send ("//text" sends "/text").
    bool Read(std::string& text);

    // One command of the table: its name, its arguments as the help shows them and what it does.
    struct Entry {
        const char* name;
        const char* usage;
        const char* summary;
        int minWords;
        // -1 when the last argument is free text of any number of words.
        int maxWords;
        void (CSlashCommands::*run)(const CTypedCommand&);
    };
    static const std::vector<Entry>& Table();
    static const Entry* Find(const std::string& name);

private:
    // The pane that shows local lines: the current room's, or the server pane.
    void Say(const std::string& text);
    // Says why the command cannot run here and returns false unless logged on.
    bool NeedLoggedOn();
    // The current room, or null after saying that the command works only in a room.
    CChatRoom* NeedRoom();
    void ClearInput();

    void Join(const CTypedCommand& command);
    void Part(const CTypedCommand& command);
    void Msg(const CTypedCommand& command);
    void Me(const CTypedCommand& command);
    void Nick(const CTypedCommand& command);
    void Topic(const CTypedCommand& command);
    void Away(const CTypedCommand& command);
    void Back(const CTypedCommand& command);
    void WhoIs(const CTypedCommand& command);
    void Invite(const CTypedCommand& command);
    void Kick(const CTypedCommand& command);
    void Oper(const CTypedCommand& command);
    void List(const CTypedCommand& command);
    void Quote(const CTypedCommand& command);
    void Quit(const CTypedCommand& command);
    void Clear(const CTypedCommand& command);
    void Help(const CTypedCommand& command);

    CChatHost host;
    Parts parts;
};
