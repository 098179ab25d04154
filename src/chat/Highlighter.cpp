/*
 * Decides which incoming conversation lines are highlighted and gives the background they are
 * marked with. The word list is read from the registry at construction, and SetWordsText reparses
 * and stores it. Highlights tests the nickname first, then each word through NamesWord on both the
 * shown and the original text.
 */
#include "chat/Highlighter.h"

#include "chat/Attention.h"
#include "chattypes/ChatModes.h"
#include "settings/Registry.h"

#include <QColor>
#include <QRegularExpression>

namespace {

bool IsWordChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_';
}

bool IsTalk(std::int32_t type) {
    return type == MessageType::Say || type == MessageType::Action ||
           type == MessageType::Thought || type == MessageType::Whisper ||
           type == MessageType::Notice;
}

} // namespace

CHighlighter::CHighlighter(CRegistryStore store) : store(std::move(store)) {
    std::string text;
    // A missing or unreadable value leaves the word list empty.
    if (ReadStringValue(this->store, HKEY_CURRENT_USER, ApplicationKey(), kSettingName, text))
        words = ParseWords(QString::fromStdString(text));
}

QStringList CHighlighter::ParseWords(const QString& text) {
    // Splits on runs of white space and commas and keeps the first spelling of words that differ
    // only in case: "Foo, bar foo" gives Foo and bar.
    static const QRegularExpression separators(QStringLiteral("[\\s,]+"));
    QStringList parsed;
    for (const QString& word : text.split(separators, Qt::SkipEmptyParts))
        if (!parsed.contains(word, Qt::CaseInsensitive))
            parsed << word;
    return parsed;
}

bool CHighlighter::SetWordsText(const QString& text) {
    // The words are replaced before the length check, which counts UTF-8 bytes. A list too long to
    // store therefore still applies to this run, but the call returns false without writing it.
    words = ParseWords(text);
    // A longer value would read back as missing.
    if (std::size_t(WordsText().toStdString().size()) > kMaxStringValueLength)
        return false;
    return WriteStringValue(store, HKEY_CURRENT_USER, ApplicationKey(), kSettingName,
                            WordsText().toStdString());
}

bool CHighlighter::NamesWord(const QString& text, const QString& word) {
    if (word.isEmpty())
        return false;
    // Each search restarts one past the last hit, so later and overlapping matches are tried. In
    // "cats cat", "cat" at 0 fails because 's' follows it, and at 5 it succeeds at the end of the
    // text.
    for (qsizetype at = text.indexOf(word, 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(word, at + 1, Qt::CaseInsensitive)) {
        const qsizetype end = at + word.size();
        // A word that ends in punctuation ("c++") is bounded by it; others by the next letter.
        const bool startsWord = at == 0 || !IsWordChar(text[at - 1]) || !IsWordChar(word[0]);
        const bool endsWord =
            end == text.size() || !IsWordChar(text[end]) || !IsWordChar(word.back());
        if (startsWord && endsWord)
            return true;
    }
    return false;
}

bool CHighlighter::Highlights(const std::string& sender, std::int32_t type,
                              const std::string& shownText, const std::string& roomText,
                              const std::string& ownNickname) const {
    // The user's own lines are never highlighted, and neither are types other than the five talk
    // types.
    if (sender == ownNickname || !IsTalk(type))
        return false;
    if (CAttention::NamesNickname(shownText, ownNickname) ||
        CAttention::NamesNickname(roomText, ownNickname))
        return true;
    const QString shown = QString::fromStdString(shownText);
    const QString original = QString::fromStdString(roomText);
    for (const QString& word : words)
        if (NamesWord(shown, word) || NamesWord(original, word))
            return true;
    return false;
}

QTextCharFormat CHighlighter::Format() {
    QTextCharFormat format;
    // A warm background that keeps every text colour of the styles readable.
    format.setBackground(QColor(0xFF, 0xE8, 0x8C));
    return format;
}
