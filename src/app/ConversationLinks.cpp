/*
 * Follows a link clicked in the conversation. Web links go to the web page opener. An irc link
 * either starts a logon to its server or enters a room on the server already in use.
 */
#include "ConversationLinks.h"

#include "app/GabbexView.h"
#include "app/IrcLink.h"
#include "app/LinkOpener.h"
#include "chat/ChatParts.h"
#include "chat/CommandTable.h"
#include "control/MsChatPr.h"
#include "resources/ResourceIds.h"

void CConversationLinks::Open(CGabbexView& view, const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    if (scheme == u"http" || scheme == u"https") {
        view.OpenWebPage(url.toString(QUrl::FullyEncoded));
        return;
    }
    const std::optional<CIrcLink> link = CIrcLink::Parse(url.toString(QUrl::FullyEncoded));
    // Anything that is neither a web address nor a parsable irc link is ignored without a message.
    if (!link)
        return;
    const CViewState& state = view.State();
    if (state.IsConnection(ConnectionState::Disconnected)) {
        view.Chat().Logon().PresetServer(link->host.toStdString(), link->port.toStdString(),
                                         link->tls);
        if (!link->room.isEmpty())
            CLinkOpener::EnterAfterLogOn(view, link->room.toStdString());
        view.Commands().Run(ID_LOGIN);
        return;
    }
    // Without a control the current host is empty and does not match the link's host, so the
    // log-off message is shown.
    const QString current =
        view.Control() ? QString::fromStdString(view.Control()->ServerHost()) : QString();
    if (current.compare(link->host, Qt::CaseInsensitive) != 0) {
        view.Prompter().MessageBox(
            QStringLiteral("This link is to the server %1. Log off first to follow it.")
                .arg(link->host));
        return;
    }
    // In any other connection state, a link to the same server does nothing.
    if (!link->room.isEmpty() && state.IsConnection(ConnectionState::LoggedOn))
        view.Chat().RoomTabs().EnterRoomByName(link->room.toStdString(), std::string());
}
