#pragma once

#include <QList>
#include <QTextCharFormat>
#include <QTextFormat>

#include <array>

class CChatSettings;
class QTextCursor;

// The character formats of the text styles and the paragraph formats of the wrap modes, one set
// for the whole process. They are rebuilt from the live settings whenever a pane is created or
// the input pane is restyled; in between, a change of the settings does not reach them.
class CDisplayFormats {
public:
    static constexpr int kCharFormatCount = 11;
    static constexpr int kParagraphFormatCount = 3;
    static constexpr int kTwipsPerInch = 1440;

    // One paragraph format: left aligned, a hanging indent and tab stops, in twips.
    struct ParagraphFormat {
        int hangingIndent = 0;
        QList<int> tabStops;
    };

    // The set every pane uses.
    static CDisplayFormats& Shared();

    // Rebuilds both tables from the text styles of the settings.
    void Rebuild(const CChatSettings& settings);
    // Rebuilds only the character formats.
    void RebuildCharFormats(const CChatSettings& settings);

    // The character format of a text style; it sets exactly face, size, colour, bold and italic,
    // so merging it leaves every other attribute of the text alone.
    const QTextCharFormat& CharFormat(int style) const;
    const ParagraphFormat& Paragraph(int wrapMode) const;

    // Applies paragraph format wrapMode to the paragraph that holds the cursor, keeping its
    // first line where it is.
    void ApplyParagraph(QTextCursor& cursor, int wrapMode) const;

    // "Arial" where it is installed, otherwise the desktop's sans-serif family.
    static QString FaceName();
    // Twips in the pixels of the screen's logical resolution, which is also what point sizes
    // are laid out in.
    static qreal TwipsToPixels(int twips);

private:
    CDisplayFormats();
    // The block format ApplyParagraph merges, for a first line at firstLine pixels.
    const QTextBlockFormat& BlockFormat(int wrapMode, qreal firstLine) const;

    std::array<QTextCharFormat, kCharFormatCount> charFormats;
    std::array<ParagraphFormat, kParagraphFormatCount> paragraphFormats;
    // The last block format made for each wrap mode: every line of a pane asks for the same one.
    struct MadeBlockFormat {
        qreal dpi = 0;
        qreal firstLine = 0;
        QTextBlockFormat format;
    };
    mutable std::array<MadeBlockFormat, kParagraphFormatCount> madeBlockFormats;
};
