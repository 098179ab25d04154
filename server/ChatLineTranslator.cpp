#include "ChatLineTranslator.h"

#include "OutputCleaner.h"
#include "TextProtector.h"

#include <QString>
#include <QStringDecoder>

namespace {

std::string asUtf8(std::string_view bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    if (!decoder.hasError())
        return std::string(bytes);
    return QString::fromLatin1(bytes.data(), qsizetype(bytes.size())).toStdString();
}

} // namespace

EngineResult translateChatLine(TranslationEngine& engine, int32_t direction,
                               std::string_view requestText) {
    const std::string text = asUtf8(requestText.substr(0, requestText.find('\0')));
    std::string out;
    out.reserve(text.size() + text.size() / 2);
    for (const TextPiece& piece : splitForTranslation(text)) {
        if (!piece.translate) {
            out += piece.text;
            continue;
        }
        EngineResult result = engine.translate(direction, piece.text);
        if (result.status != 0)
            return result;
        out += outputcleaner::clean(piece.text, result.text);
    }
    return EngineResult::success(std::move(out));
}
