#include "DisplayFormats.h"

#include "display/QtColors.h"
#include "settings/ChatSettings.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QTextBlockFormat>
#include <QTextCursor>

#include <algorithm>

namespace {

// Sizes outside this range come only from a damaged settings value; a font of thousands of
// points would make every line take seconds to lay out.
constexpr int kMinPointSize = 1;
constexpr int kMaxPointSize = 400;

CDisplayFormats::ParagraphFormat MakeParagraph(int hangingIndent, QList<int> tabStops) {
    return CDisplayFormats::ParagraphFormat{hangingIndent, std::move(tabStops)};
}

} // namespace

CDisplayFormats::CDisplayFormats() {
    // A rich-text control treats the hanging indent as a tab stop, which is what puts the text
    // of a line beside or below the information display at the indent of its wrapped lines.
    // QTextLayout has no such rule, so the indent is given as the first tab stop of every mode;
    // beyond it the document's default spacing applies.
    paragraphFormats = {MakeParagraph(330, {330}), MakeParagraph(1750, {1750}),
                        MakeParagraph(330, {330})};
}

CDisplayFormats& CDisplayFormats::Shared() {
    static CDisplayFormats formats;
    return formats;
}

void CDisplayFormats::Rebuild(const CChatSettings& settings) {
    RebuildCharFormats(settings);
}

void CDisplayFormats::RebuildCharFormats(const CChatSettings& settings) {
    const QString face = FaceName();
    for (int i = 0; i < kCharFormatCount; ++i) {
        const CTextFormatData& style = settings.textStyles[size_t(i)];
        QTextCharFormat format;
        format.setFontFamilies({face});
        format.setFontPointSize(std::clamp(style.pointSize, kMinPointSize, kMaxPointSize));
        format.setForeground(ToQColor(style.color));
        format.setFontWeight(style.bold ? QFont::Bold : QFont::Normal);
        format.setFontItalic(style.italic != 0);
        charFormats[size_t(i)] = format;
    }
}

const QTextCharFormat& CDisplayFormats::CharFormat(int style) const {
    return charFormats[size_t(std::clamp(style, 0, kCharFormatCount - 1))];
}

const CDisplayFormats::ParagraphFormat& CDisplayFormats::Paragraph(int wrapMode) const {
    return paragraphFormats[size_t(std::clamp(wrapMode, 0, kParagraphFormatCount - 1))];
}

void CDisplayFormats::ApplyParagraph(QTextCursor& cursor, int wrapMode) const {
    const QTextBlockFormat current = cursor.blockFormat();
    const QTextBlockFormat& format =
        BlockFormat(wrapMode, current.leftMargin() + current.textIndent());
    // A new line's paragraph starts with the format of the line before it, which is usually
    // already the one asked for.
    QTextBlockFormat merged = current;
    merged.merge(format);
    if (merged != current)
        cursor.mergeBlockFormat(format);
}

const QTextBlockFormat& CDisplayFormats::BlockFormat(int wrapMode, qreal firstLine) const {
    const int mode = std::clamp(wrapMode, 0, kParagraphFormatCount - 1);
    MadeBlockFormat& made = madeBlockFormats[size_t(mode)];
    const qreal dpi = TwipsToPixels(kTwipsPerInch);
    if (made.dpi == dpi && made.firstLine == firstLine)
        return made.format;
    const ParagraphFormat& paragraph = Paragraph(mode);
    const qreal hanging = TwipsToPixels(paragraph.hangingIndent);
    QTextBlockFormat format;
    format.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    format.setLeftMargin(firstLine + hanging);
    format.setTextIndent(-hanging);
    QList<QTextOption::Tab> tabs;
    for (int stop : paragraph.tabStops)
        tabs.append(QTextOption::Tab(TwipsToPixels(stop), QTextOption::LeftTab));
    format.setTabPositions(tabs);
    made = {dpi, firstLine, format};
    return made.format;
}

QString CDisplayFormats::FaceName() {
    static const QString face = [] {
        const QString arial = QStringLiteral("Arial");
        if (QFontDatabase::families().contains(arial, Qt::CaseInsensitive))
            return arial;
        QFont sans(QStringLiteral("sans-serif"));
        sans.setStyleHint(QFont::SansSerif);
        return QFontInfo(sans).family();
    }();
    return face;
}

qreal CDisplayFormats::TwipsToPixels(int twips) {
    qreal dpi = 96.0;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        dpi = screen->logicalDotsPerInchY();
    return twips * dpi / kTwipsPerInch;
}
