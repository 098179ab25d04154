#pragma once

#include "app/IrcLink.h"

#include <string>

class CGabbexView;

// Opens an irc:// link the program was started with: the first logon dialog offers the link's
// server, and the link's room is entered as soon as that logon succeeds.
class CLinkOpener {
public:
    // Before the view's Create; the view must outlive the run.
    static void Attach(CGabbexView& view, const CIrcLink& link);
    // Enters a room once the next logon succeeds (and only then).
    static void EnterAfterLogOn(CGabbexView& view, const std::string& room);
};
