#pragma once

#include "chat/ChatHost.h"
#include "translation/LineTranslation.h"

#include <QDateTime>

#include <cstdint>
#include <string>

class CChatRoom;
class CHistory;
class CSendReceive;

// The translated lines of the rooms' conversations as the user meets them: each keeps its
// original words (a tool tip, and Copy Original in the pane's context menu), a failed one shows
// its original words with a marker and can be translated again (Retry Translation), and the room
// language can be Detect. Attaches those commands' handlers and rules.
class CTranslatedLines {
public:
    CTranslatedLines(const CChatHost& host, CSendReceive& conversation);
    CTranslatedLines(const CTranslatedLines&) = delete;
    CTranslatedLines& operator=(const CTranslatedLines&) = delete;

    // Appends an incoming line to the pane and keeps what it came from with it.
    static void AddLine(CHistory& pane, const std::string& sender, std::int32_t type,
                        const CTranslatedLine& line, const QDateTime& when = {});
    // The text a line shows: its translation, or its original words marked as not translated.
    static std::string ShownText(const CTranslatedLine& line);

private:
    void InstallCommands();
    void RetryClickedLine();
    void CopyClickedOriginal();
    const class CLineOrigin* ClickedOrigin() const;

    CChatHost host;
    CSendReceive& conversation;
};
