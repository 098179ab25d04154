/*
 * Reads direction-tagged phrase pairs into one table per direction and translates by lookup. parse
 * keys each phrase by its case-folded, space-collapsed form and records, per table, the word count
 * of its longest phrase. translate first tries the whole text, then walks the word and non-word
 * tokens, trying phrase lengths at each word from that longest down to one. A direction whose
 * table is empty is not served.
 */
#include "PhraseTableEngine.h"

#include "Directions.h"
#include "ServerStatus.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <vector>

namespace {

// Case-folded, blanks collapsed to single spaces, trimmed: the form phrases are looked up by.
std::string lookupKey(const QString& text) {
    return text.simplified().toCaseFolded().toStdString();
}

bool isWordCharacter(QChar c) {
    // Apostrophes and hyphens join words, so "don't" and "well-known" each make a single word
    // token.
    return c.isLetterOrNumber() || c == u'\'' || c == u'-';
}

struct Token {
    QString text;
    bool word = false;
};

// Splits text into alternating runs of word and non-word characters: "Hi, Sam" gives "Hi", ", "
// and "Sam".
std::vector<Token> tokenize(const QString& text) {
    std::vector<Token> tokens;
    for (QChar c : text) {
        const bool word = isWordCharacter(c);
        if (tokens.empty() || tokens.back().word != word)
            tokens.push_back({QString(), word});
        tokens.back().text += c;
    }
    return tokens;
}

// A phrase that starts a capitalised text keeps the capital.
QString matchCase(const QString& source, const QString& translation) {
    // Callers always pass a non-empty source: a whole-text match has a non-empty key, and a word
    // token holds at least one character. Only a lowercase first letter is raised, and only under
    // an uppercase source start.
    if (translation.isEmpty() || !source.at(0).isUpper() || !translation.at(0).isLower())
        return translation;
    return translation.at(0).toUpper() + translation.mid(1);
}

} // namespace

std::unique_ptr<PhraseTableEngine> PhraseTableEngine::load(const std::string& path,
                                                           std::string& error) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        error = path + ": " + file.errorString().toStdString();
        return nullptr;
    }
    // The size is checked on the open file before it is read whole into memory; maxFileSize >> 20
    // turns bytes into MiB, giving 64.
    if (file.size() > qint64(maxFileSize)) {
        error = path + ": larger than " + std::to_string(maxFileSize >> 20) + " MiB";
        return nullptr;
    }
    auto engine = parse(file.readAll().toStdString(), error);
    if (!engine)
        error = path + ":" + error;
    return engine;
}

std::unique_ptr<PhraseTableEngine> PhraseTableEngine::parse(const std::string& content,
                                                            std::string& error) {
    auto engine = std::unique_ptr<PhraseTableEngine>(new PhraseTableEngine);
    // Splitting on \n and then chopping a trailing \r accepts both \n and \r\n line ends.
    const QStringList lines = QString::fromUtf8(content).split(u'\n');
    for (qsizetype number = 0; number < lines.size(); ++number) {
        QString line = lines[number];
        if (line.endsWith(u'\r'))
            line.chop(1);
        // A line of only blanks is skipped too; "#" marks a comment only in the first column.
        if (line.trimmed().isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList fields = line.split(u'\t');
        // A line without exactly three tab-separated fields, with a direction that does not parse,
        // or with a phrase that folds to nothing stops the whole parse.
        const auto direction = fields.size() == 3
                                   ? directions::parse(fields[0].trimmed().toStdString())
                                   : std::nullopt;
        const std::string key = fields.size() == 3 ? lookupKey(fields[1]) : std::string();
        if (!direction || key.empty()) {
            error = std::to_string(number + 1) +
                    ": expected <direction> TAB <phrase> TAB <translation>";
            return nullptr;
        }
        Table& table = engine->tables[size_t(*direction)];
        // A repeated phrase for the same direction overwrites the earlier translation. The
        // translation is trimmed, and an empty one is accepted.
        table.phrases[key] = fields[2].trimmed().toStdString();
        // A folded key has single spaces, so its word count is its spaces plus one: "good morning"
        // counts 2.
        table.longestPhrase =
            std::max(table.longestPhrase, size_t(QString::fromStdString(key).count(u' ') + 1));
    }
    return engine;
}

bool PhraseTableEngine::serves(int32_t direction) const {
    return directions::isValid(direction) && !tables[size_t(direction)].phrases.empty();
}

EngineResult PhraseTableEngine::translate(int32_t direction, const std::string& utf8) {
    if (!serves(direction))
        return EngineResult::failure(serverstatus::notServed, "no phrases for this direction");
    const Table& table = tables[size_t(direction)];
    const QString text = QString::fromUtf8(utf8);
    // The whole-text match ignores case and runs of blanks: "  Good   Morning " finds the key
    // "good morning".
    if (auto whole = table.phrases.find(lookupKey(text)); whole != table.phrases.end())
        return EngineResult::success(
            matchCase(text.trimmed(), QString::fromStdString(whole->second)).toStdString());

    const std::vector<Token> tokens = tokenize(text);
    QString out;
    size_t i = 0;
    while (i < tokens.size()) {
        if (!tokens[i].word) {
            out += tokens[i++].text;
            continue;
        }
        // Longest match first: a phrase of n words spans 2n-1 tokens (words and blanks).
        bool matched = false;
        // words counts down to 1, and the loop stops when it reaches 0.
        for (size_t words = table.longestPhrase; words >= 1 && !matched; --words) {
            // Three words span five tokens, such as "new", " ", "york", " ", "city". The tokens
            // between words come from the text, so ", " between two words becomes part of the
            // looked-up phrase.
            const size_t span = 2 * words - 1;
            if (i + span > tokens.size())
                continue;
            QString phrase;
            for (size_t k = i; k < i + span; ++k)
                phrase += tokens[k].text;
            auto hit = table.phrases.find(lookupKey(phrase));
            if (hit == table.phrases.end())
                continue;
            out += matchCase(tokens[i].text, QString::fromStdString(hit->second));
            i += span;
            matched = true;
        }
        if (!matched)
            out += tokens[i++].text;
    }
    return EngineResult::success(out.toStdString());
}
