// Direction controls and right-to-left letters in outside text (nicknames, message texts,
// recipients) stay inside their piece: the frame of a laid-out line on a real pane keeps its
// visual order, and right-to-left words inside a piece still read right to left.
#include "PaneInspect.h"

#include "display/History.h"
#include "display/LineFormat.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <gtest/gtest.h>
#include <vector>

namespace {

const QChar kFsi(0x2068);
const QChar kPdi(0x2069);
const QString kOpen(kFsi);

struct IsolateRow {
    const char* name;
    QString text;
    QString expected;
};

TEST(BidiIsolation, IsolatesOnlyWhatCanMoveAndBalancesIt) {
    const QString rlo(QChar(0x202E));
    const QString rli(QChar(0x2067));
    const QString hebrew = QStringLiteral(u"\u05e9\u05dc\u05d5\u05dd");
    const QString adlam = QStringLiteral(u"\U0001E900\U0001E901");
    const std::vector<IsolateRow> rows = {
        {"ascii_unchanged", "plain <text> 123", "plain <text> 123"},
        {"latin_unchanged", QStringLiteral(u"caf\u00e9"), QStringLiteral(u"caf\u00e9")},
        {"hebrew", hebrew, kOpen + hebrew + kPdi},
        {"beyond_the_bmp", adlam, kOpen + adlam + kPdi},
        {"override_closed_by_the_isolate", "ev" + rlo + "il", kOpen + "ev" + rlo + "il" + kPdi},
        {"stray_closer_dropped", "a" + QString(kPdi) + "b", kOpen + "ab" + kPdi},
        {"open_isolate_closed", rli + "x", kOpen + rli + "x" + kPdi + kPdi},
    };
    for (const IsolateRow& row : rows) {
        EXPECT_EQ(IsolateText(row.text), row.expected) << row.name;
        EXPECT_EQ(IsolateText(row.text.toStdString()), row.expected.toStdString()) << row.name;
    }
}

// The leading-edge x of every character of the line that lies outside the isolates, in logical
// order.
std::vector<qreal> FrameXs(const QTextLayout& layout, const QString& text) {
    std::vector<qreal> xs;
    int depth = 0;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == kFsi) {
            ++depth;
            continue;
        }
        if (text[i] == kPdi) {
            --depth;
            continue;
        }
        if (depth > 0 || text[i] == QLatin1Char('\t'))
            continue;
        const QTextLine line = layout.lineForTextPosition(i);
        if (line.isValid())
            xs.push_back(line.cursorToX(i));
    }
    return xs;
}

bool Increasing(const std::vector<qreal>& xs) {
    for (size_t i = 1; i < xs.size(); ++i) {
        if (xs[i] <= xs[i - 1])
            return false;
    }
    return xs.size() > 1;
}

// The last paragraph of the pane, laid out.
QTextBlock LastLine(CHistory& pane) {
    QTextDocument* doc = pane.document();
    doc->setTextWidth(4000); // one line per paragraph
    QTextBlock block = doc->lastBlock();
    while (block.isValid() && block.text().isEmpty())
        block = block.previous();
    doc->documentLayout()->blockBoundingRect(block);
    return block;
}

struct LineRow {
    const char* name;
    int type;
    std::string sender;
    std::string text;
    std::string recipient;
};

class PaneBidi : public testing::TestWithParam<LineRow> {};

TEST_P(PaneBidi, FrameKeepsItsOrder) {
    CChatSettings settings = displaytest::DistinctStyles();
    settings.format.SetFormatFlags(settings.format.FormatFlags() | FormatSameLine);
    CHistory pane(settings);
    pane.resize(800, 400);
    const LineRow& row = GetParam();
    pane.AddMessageLine(row.sender, row.type, row.text, row.recipient);
    const QTextBlock block = LastLine(pane);
    ASSERT_TRUE(block.isValid());
    const std::vector<qreal> xs = FrameXs(*block.layout(), block.text());
    EXPECT_TRUE(Increasing(xs)) << block.text().toStdString();
}

const std::string kOverride = "\xE2\x80\xAE";    // U+202E
const std::string kEmbed = "\xE2\x80\xAB";       // U+202B
const std::string kIsolateOpen = "\xE2\x81\xA7"; // U+2067

INSTANTIATE_TEST_SUITE_P(
    Pieces, PaneBidi,
    testing::Values(LineRow{"override_in_nickname", 0, "ev" + kOverride + "il", "says text", ""},
                    LineRow{"override_in_text", 0, "bob", "a" + kOverride + "bc def", ""},
                    LineRow{"embedding_in_text", 0x80, "bob", kEmbed + "waves", ""},
                    LineRow{"open_isolate_in_nickname", 0, kIsolateOpen + "x", "hi there", ""},
                    LineRow{"override_in_recipient", 0x20, "bob", "psst", "c" + kOverride + "d"},
                    LineRow{"override_in_room_text", 0x800, "", "x" + kOverride + "yz", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The check above sees a broken frame: the same line laid out without isolation is reordered.
TEST(BidiIsolation, CheckSeesAnUnisolatedOverride) {
    const QString raw = QStringLiteral(u"<ev\u202eil says>\thello there");
    QTextLayout layout(raw);
    layout.beginLayout();
    layout.createLine().setLineWidth(4000);
    layout.endLayout();
    EXPECT_FALSE(Increasing(FrameXs(layout, raw)));
}

// Right-to-left text inside its isolate still reads right to left.
TEST(BidiIsolation, RightToLeftNicknameStillReadsRightToLeft) {
    CChatSettings settings = displaytest::DistinctStyles();
    CHistory pane(settings);
    pane.resize(800, 400);
    const QString hebrew = QStringLiteral(u"\u05e9\u05dc\u05d5\u05dd");
    pane.AddMessageLine(hebrew.toStdString(), 0, "hello", "");
    const QTextBlock block = LastLine(pane);
    const qsizetype at = block.text().indexOf(hebrew);
    ASSERT_GE(at, 1);
    EXPECT_EQ(block.text().at(at - 1), kFsi);
    const QTextLine line = block.layout()->lineForTextPosition(int(at));
    // The boundaries between its letters run right to left (the ends touch the frame).
    for (int i = 2; i < hebrew.size(); ++i)
        EXPECT_LT(line.cursorToX(int(at) + i), line.cursorToX(int(at) + i - 1));
    EXPECT_TRUE(Increasing(FrameXs(*block.layout(), block.text())));
}

} // namespace
