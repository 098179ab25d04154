#pragma once

#include "app/IrcLink.h"

class CGabbexView;

// Opens an irc:// link the program was started with: the first logon dialog offers the link's
// server, and the link's room is entered as soon as that logon succeeds.
class CLinkOpener {
public:
    // Before the view's Create; the view must outlive the run.
    static void Attach(CGabbexView& view, const CIrcLink& link);
};
