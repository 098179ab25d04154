#pragma once

#include "chat/ChatHost.h"

#include <string>

class CSendMessages;
class CSendReceive;

// Away mode: command 32854 tells every open room that the user is away, with a reason, or that
// he is back, and tells the control. Nothing else in the client changes while he is away.
class CAwayMode {
public:
    CAwayMode(const CChatHost& host, CSendReceive& conversation, CSendMessages& sending);

    // Command 32854.
    void AwayCommand();
    // The notices and the control's away state, without the dialog.
    void GoAway(const std::string& text);
    void ComeBack();

private:
    void NotifyRooms(const std::string& text);

    CChatHost host;
    CSendReceive& conversation;
    CSendMessages& sending;
};
