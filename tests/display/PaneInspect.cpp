/*
 * Turns a QTextDocument back into values that tests can compare with ==. StyleRuns walks the
 * document one character at a time, finds each character's text style by matching its format
 * against the styles of a CChatSettings, and merges neighbours of equal style into runs.
 * Paragraphs reads each block's text and its hanging indent in twips. DistinctStyles makes
 * settings in which each style has its own colour, so the match can rely on colour. The PrintTo
 * overloads let gtest print both value types in failure messages.
 */
#include "PaneInspect.h"

#include "display/DisplayFormats.h"
#include "display/QtColors.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <cmath>

namespace displaytest {

CChatSettings DistinctStyles() {
    CChatSettings settings;
    for (int i = 0; i < TextStyleCount; ++i) {
        CTextFormatData& style = settings.textStyles[size_t(i)];
        // The red channel 20*i+5 differs for every i, so each of the styles gets its own colour.
        // For example, i=3 gives (65,97,7) at 11 points, bold and italic.
        style.color = MakeColorRef(std::uint8_t(20 * i + 5), std::uint8_t(100 - i), 7);
        style.pointSize = 8 + i;
        style.bold = i % 2;
        style.italic = i % 3 == 0;
    }
    return settings;
}

namespace {

// Only the first style with the same colour is checked. If its face, size, weight or slant differ,
// the result is -1 and no later style is tried. This relies on the colours being unique, as they
// are in DistinctStyles.
int StyleOf(const QTextCharFormat& format, const CChatSettings& settings) {
    for (int i = 0; i < TextStyleCount; ++i) {
        const CTextFormatData& style = settings.textStyles[size_t(i)];
        if (format.foreground().color() != ToQColor(style.color))
            continue;
        const bool same =
            format.fontFamilies().toStringList() == QStringList{CDisplayFormats::FaceName()} &&
            qRound(format.fontPointSize()) == style.pointSize &&
            (format.fontWeight() == QFont::Bold) == (style.bold != 0) &&
            format.fontItalic() == (style.italic != 0);
        return same ? i : -1;
    }
    return -1;
}

// QTextDocument stores line breaks as U+2029, so runs are turned back into "\n" to compare with
// the text that was appended.
std::string Text(const QString& text) {
    QString plain = text;
    plain.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return plain.toStdString();
}

} // namespace

std::vector<StyleRun> StyleRuns(const QTextDocument& doc, const CChatSettings& settings) {
    std::vector<StyleRun> runs;
    QTextCursor cursor(const_cast<QTextDocument*>(&doc));
    // A document always ends with one extra paragraph separator. Leaving it out keeps runs equal
    // to the text that was actually appended.
    const int length = doc.characterCount() - 1;
    for (int i = 0; i < length; ++i) {
        const QChar c = doc.characterAt(i);
        const std::string ch = Text(QString(c));
        // A paragraph break draws nothing; it belongs to the run it ends.
        if (c == QChar::ParagraphSeparator && !runs.empty()) {
            runs.back().text += ch;
            continue;
        }
        // charFormat describes the character before the cursor, so the cursor is placed just after
        // character i.
        cursor.setPosition(i + 1);
        // The format of the character before the cursor.
        const int style = StyleOf(cursor.charFormat(), settings);
        if (runs.empty() || runs.back().style != style)
            runs.push_back({ch, style});
        else
            runs.back().text += ch;
    }
    return runs;
}

std::vector<Paragraph> Paragraphs(const QTextDocument& doc) {
    std::vector<Paragraph> paragraphs;
    // The ratio is taken over 1440 twips, one inch, so the display's own conversion decides the
    // scale. For example, at 96 pixels per inch it is 96/1440.
    const qreal pixelsPerTwip = CDisplayFormats::TwipsToPixels(1440) / 1440.0;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        // The last block is skipped only when it is empty, which is the paragraph after a final
        // line break.
        if (!block.next().isValid() && block.length() == 1)
            break;
        // A hanging indent is stored as a negative first-line indent, so it is negated before
        // being turned back into twips and rounded.
        const int twips = int(std::lround(-block.blockFormat().textIndent() / pixelsPerTwip));
        paragraphs.push_back({block.text().toStdString(), twips});
    }
    return paragraphs;
}

namespace {

// Long runs print as their length, start and end, so a failure stays readable.
std::string Shortened(const std::string& text) {
    // Text of 200 characters prints as "(200 chars) " followed by its first 30 characters, "..."
    // and its last 30.
    if (text.size() <= 80)
        return text;
    return "(" + std::to_string(text.size()) + " chars) " + text.substr(0, 30) + "..." +
           text.substr(text.size() - 30);
}

} // namespace

void PrintTo(const StyleRun& run, std::ostream* os) {
    *os << "{\"" << Shortened(run.text) << "\", style " << run.style << "}";
}

void PrintTo(const Paragraph& paragraph, std::ostream* os) {
    *os << "{\"" << Shortened(paragraph.text) << "\", " << paragraph.hangingTwips << " twips}";
}

} // namespace displaytest
