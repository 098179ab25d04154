#pragma once

#include "settings/RegistryStore.h"

#include <QStringList>
#include <QTextCharFormat>

#include <cstdint>
#include <string>

// Which conversation lines are shown highlighted: lines of other people that name the user's
// nickname or one of his highlight words, each as a whole word and ignoring case, in the text he
// reads or in the text as it came. The words are kept in the registry next to the stored
// settings (never inside them), as the HighlightWords value: words separated by spaces or
// commas.
class CHighlighter {
public:
    static constexpr const char* kSettingName = "HighlightWords";

    explicit CHighlighter(CRegistryStore store = CRegistryStore());

    // Whether a line of this sender and type is highlighted for the user.
    bool Highlights(const std::string& sender, std::int32_t type, const std::string& shownText,
                    const std::string& roomText, const std::string& ownNickname) const;
    // Whether text holds word as a word of its own, ignoring case.
    static bool NamesWord(const QString& text, const QString& word);

    // The words as the Preferences page shows and edits them.
    QString WordsText() const { return words.join(u' '); }
    // Keeps the words and stores them; false when they could not be written (they still apply
    // for this run).
    bool SetWordsText(const QString& text);
    static QStringList ParseWords(const QString& text);

    // The look of a highlighted line, painted over its text style.
    static QTextCharFormat Format();

private:
    CRegistryStore store;
    QStringList words;
};
