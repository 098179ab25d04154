/*
 * Turns the bytes of one request into translated UTF-8 in up to three steps. prepareChatLine cuts
 * the text at its first NUL, decodes it and splits it into pieces; beginChatLine may start the
 * first piece meant for the engine early; translateChatLine then joins the pieces, copying kept
 * pieces as they are and sending the others through the engine and OutputCleaner.
 */
#include "ChatLineTranslator.h"

#include "OutputCleaner.h"
#include "TextProtector.h"

#include <QString>
#include <QStringDecoder>

#include <utility>

namespace {

// Valid UTF-8 comes back byte for byte; anything else is read one byte per Latin-1 character, so a
// lone byte 0xE9 becomes "é", the two bytes C3 A9.
std::string asUtf8(std::string_view bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    if (!decoder.hasError())
        return std::string(bytes);
    return QString::fromLatin1(bytes.data(), qsizetype(bytes.size())).toStdString();
}

} // namespace

PreparedChatLine prepareChatLine(std::string_view requestText) {
    const std::string text = asUtf8(requestText.substr(0, requestText.find('\0')));
    return PreparedChatLine{splitForTranslation(text), 0, nullptr};
}

void beginChatLine(TranslationEngine& engine, int32_t direction, PreparedChatLine& line) {
    for (size_t i = 0; i < line.pieces.size(); ++i) {
        if (!line.pieces[i].translate)
            continue;
        // Only the first piece for the engine is begun; if begin gives back null,
        // translateChatLine translates that piece the ordinary way.
        line.first = engine.begin(direction, line.pieces[i].text);
        line.started = i;
        return;
    }
}

EngineResult translateChatLine(TranslationEngine& engine, int32_t direction,
                               PreparedChatLine line) {
    size_t size = 0;
    for (const TextPiece& piece : line.pieces)
        size += piece.text.size();
    std::string out;
    out.reserve(size + size / 2);
    for (size_t i = 0; i < line.pieces.size(); ++i) {
        const TextPiece& piece = line.pieces[i];
        if (!piece.translate) {
            out += piece.text;
            continue;
        }
        // Exchanging first out for null finishes the started translation once only; every other
        // piece is translated when its turn comes.
        EngineResult result = line.first && i == line.started
                                  ? std::exchange(line.first, nullptr)->finish()
                                  : engine.translate(direction, piece.text);
        // The first failure ends the whole line with that result, and later pieces are not sent.
        if (result.status != 0)
            return result;
        out += outputcleaner::clean(piece.text, result.text);
    }
    return EngineResult::success(std::move(out));
}

EngineResult translateChatLine(TranslationEngine& engine, int32_t direction,
                               std::string_view requestText) {
    return translateChatLine(engine, direction, prepareChatLine(requestText));
}
