/*
 * Shows translated incoming lines and keeps a CLineOrigin record with each one: its original
 * words, its detected language, any failure and whether it was translated. AddLine writes the line
 * and attaches the record. The installed commands read the record of the clicked line in the
 * current room to copy its original words or to translate it again. A retry runs on the
 * conversation's translation queue. It then replaces the line's shown text and record by serial in
 * whichever room the completion is given.
 */
#include "chat/TranslatedLines.h"

#include "chat/ChatRoom.h"
#include "chat/CommandTable.h"
#include "chat/SendReceive.h"
#include "chat/ViewState.h"
#include "display/History.h"
#include "display/LineOrigins.h"
#include "resources/ResourceIds.h"
#include "translation/Languages.h"

#include <QClipboard>
#include <QGuiApplication>

#include <memory>

namespace {

// A detected value of 0 or less gives an empty language name rather than calling LanguageName.
void FillOrigin(CLineOrigin& origin, const CTranslatedLine& line) {
    origin.original = line.original;
    origin.detected = line.detected > 0 ? std::string(LanguageName(line.detected)) : std::string();
    origin.failure = line.failure;
    origin.translated = line.translated;
}

} // namespace

CTranslatedLines::CTranslatedLines(const CChatHost& host, CSendReceive& conversation)
    : host(host), conversation(conversation) {
    InstallCommands();
}

std::string CTranslatedLines::ShownText(const CTranslatedLine& line) {
    return line.failure.empty() ? line.text.shownText : CLineOrigin::FailedText(line.original);
}

// The line is added first, because the record attaches to whatever line is last. It is given the
// same shown text the line was added with.
void CTranslatedLines::AddLine(CHistory& pane, const std::string& sender, std::int32_t type,
                               const CTranslatedLine& line, const QDateTime& when) {
    const std::string shown = ShownText(line);
    pane.AddMessageLine(sender, type, shown, std::string(), when);
    // Lines that met no translation at all carry nothing.
    if (!line.translated && line.failure.empty() && line.detected == 0)
        return;
    auto origin = std::make_unique<CLineOrigin>();
    FillOrigin(*origin, line);
    origin->type = type;
    CLineOrigins::Of(pane).AttachToLastLine(std::move(origin), shown);
}

// Find is used rather than Of, so no record store is created just by asking. Outside a room tab
// the result is null.
const CLineOrigin* CTranslatedLines::ClickedOrigin() const {
    const CChatRoom* room = host.state.CurrentRoom();
    const CLineOrigins* origins = room ? CLineOrigins::Find(*room->history) : nullptr;
    return origins ? origins->Clicked() : nullptr;
}

void CTranslatedLines::InstallCommands() {
    CCommandTable& commands = host.commands;
    // Detect can be chosen only when the server does not set the room's language.
    commands.SetHandler(ID_ROOM_LANG_DETECT, [this] {
        CChatRoom* room = host.state.CurrentRoom();
        if (room && !room->languageFromServer)
            room->roomLanguage = LanguageDetect;
    });
    commands.SetUpdateRule(ID_ROOM_LANG_DETECT, [this](CCmdUI& ui) {
        const CChatRoom* room = host.state.CurrentRoom();
        ui.Enable(room && !room->languageFromServer);
        ui.SetCheck(room && room->roomLanguage == LanguageDetect);
    });
    commands.SetHandler(ID_COPY_ORIGINAL, [this] { CopyClickedOriginal(); });
    commands.SetUpdateRule(ID_COPY_ORIGINAL,
                           [this](CCmdUI& ui) { ui.Enable(ClickedOrigin() != nullptr); });
    commands.SetHandler(ID_RETRY_TRANSLATION, [this] { RetryClickedLine(); });
    commands.SetUpdateRule(ID_RETRY_TRANSLATION, [this](CCmdUI& ui) {
        const CLineOrigin* origin = ClickedOrigin();
        ui.Enable(origin && !origin->failure.empty());
    });
}

void CTranslatedLines::CopyClickedOriginal() {
    if (const CLineOrigin* origin = ClickedOrigin())
        QGuiApplication::clipboard()->setText(QString::fromStdString(origin->original));
}

// serial, type and original are copied out first, so neither the work nor the completion keeps the
// origin pointer. When no translation work is needed, the line is built here and the work stays
// empty. Either way, the shared line carries the result to the completion, which looks up the
// pane's records again and replaces the entry with that serial if one is still there.
void CTranslatedLines::RetryClickedLine() {
    CChatRoom* room = host.state.CurrentRoom();
    const CLineOrigin* origin = ClickedOrigin();
    if (!room || !origin || origin->failure.empty() || room->roomObject.IsNull())
        return;
    const CRoomLanguages languages = CRoomLanguages::Of(*room);
    const std::uint64_t serial = origin->serial;
    const std::int32_t type = origin->type;
    const std::string original = origin->original;
    auto line = std::make_shared<CTranslatedLine>();
    CTranslationQueue::Work work;
    if (CLineTranslation::IncomingNeedsWork(languages)) {
        work = [line, languages, type, original, translate = conversation.SharedTranslate(),
                detect = conversation.SharedDetect()] {
            *line = CLineTranslation::Incoming(languages, type, original, *translate, *detect);
        };
    } else {
        *line = CLineTranslation::Incoming(languages, type, original, {}, {});
    }
    conversation.PostRoomLine(room->roomObject, std::move(work), [line, serial](CChatRoom& r) {
        if (CLineOrigins* origins = CLineOrigins::Find(*r.history))
            origins->Replace(serial, ShownText(*line),
                             [&](CLineOrigin& kept) { FillOrigin(kept, *line); });
    });
}
