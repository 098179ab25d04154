#pragma once

#include <QUrl>

#include <string>

class CGabbexView;

// What a click on an address in a conversation pane does: a web page opens in the desktop's
// browser; an irc link enters its room, on the current connection when it is to the link's
// server, or through the logon dialog offering the link's server when there is no connection.
class CConversationLinks {
public:
    static void Open(CGabbexView& view, const QUrl& url);
};
