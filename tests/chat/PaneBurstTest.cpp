// A burst of lines that arrives within one pass of the event loop and overflows the pane ends
// exactly as the same lines appended one pass each: the text left after trimming, its styles and
// links, the paragraphs' layout and place on screen, highlights, line origins and the scroll
// position; and every line of the burst reaches the conversation log. So does a burst received
// over many passes, while the receiver reports lines still waiting and the pane holds its
// layout and scrolling, once the receiver has drained them.
#include "chat/ConversationLogger.h"
#include "chattypes/ReceiveBacklog.h"
#include "display/History.h"
#include "display/LineOrigin.h"
#include "display/LineOrigins.h"
#include "settings/ChatSettings.h"
#include "settings/FormatData.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

struct BurstRow {
    const char* name;
    int lines;
    std::uint32_t formatFlags;
    // Every n-th line is highlighted, carries an origin, holds a link (0: none).
    int highlightEvery;
    int originEvery;
    int linkEvery;
};

void PrintTo(const BurstRow& row, std::ostream* os) {
    *os << row.name;
}

std::string Text(int i, int linkEvery) {
    std::string text = "line " + std::to_string(i) + std::string(size_t(i % 61), 'x') +
                       " and some words to fill it up";
    if (linkEvery > 0 && i % linkEvery == 0)
        text += " see https://example.org/" + std::to_string(i);
    // A character outside the basic plane now and then, which a trim must not cut in half.
    if (i % 11 == 0)
        text += " \xF0\x9F\x98\x80 end";
    return text;
}

void AppendLine(CHistory& pane, const BurstRow& row, int i) {
    const std::string text = Text(i, row.linkEvery);
    pane.AddMessageLine("nick" + std::to_string(i % 5), i % 7 == 0 ? 0x80 : 0, text, "",
                        QDateTime(QDate(2026, 3, 14), QTime(12, 0)));
    if (row.highlightEvery > 0 && i % row.highlightEvery == 0) {
        QTextCharFormat mark;
        mark.setBackground(Qt::yellow);
        pane.MarkRange(pane.LastLineStart(), pane.TextLength(), mark);
    }
    if (row.originEvery > 0 && i % row.originEvery == 0) {
        auto origin = std::make_unique<CLineOrigin>();
        origin->original = "original " + std::to_string(i);
        origin->translated = true;
        CLineOrigins::Of(pane).AttachToLastLine(std::move(origin), text);
    }
}

void Settle() {
    QCoreApplication::processEvents();
}

// Everything a user sees of one paragraph, and what stays attached to it.
std::string Describe(const QTextBlock& block) {
    const QTextDocument* doc = block.document();
    const QRectF box = doc->documentLayout()->blockBoundingRect(block);
    std::string out = block.text().toStdString() + " | box " + std::to_string(box.top()) + "," +
                      std::to_string(box.height()) + " lines " +
                      std::to_string(block.layout()->lineCount());
    const QTextBlockFormat format = block.blockFormat();
    out += " | margin " + std::to_string(format.leftMargin()) + " indent " +
           std::to_string(format.textIndent()) + " tabs " +
           std::to_string(format.tabPositions().size());
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextCharFormat chars = it.fragment().charFormat();
        out += " [" + it.fragment().text().toStdString() + ":" +
               chars.foreground().color().name().toStdString() + "/" +
               chars.background().color().name().toStdString() + "/" +
               std::to_string(chars.fontPointSize()) + "/" + chars.anchorHref().toStdString() + "]";
    }
    if (const CLineOrigin* origin = CLineOrigin::Of(block))
        out += " | origin " + origin->original + " " + std::to_string(origin->textTail) + "+" +
               std::to_string(origin->textLength);
    return out;
}

std::vector<std::string> Describe(const CHistory& pane) {
    std::vector<std::string> out;
    for (QTextBlock block = pane.document()->begin(); block.isValid(); block = block.next())
        out.push_back(Describe(block));
    return out;
}

class PaneBurst : public ::testing::TestWithParam<BurstRow> {};

TEST_P(PaneBurst, EndsAsLineByLineAndLogsEveryLine) {
    const BurstRow& row = GetParam();
    CChatSettings settings;
    settings.format.SetFormatFlags(row.formatFlags);
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    CConversationLogger logger(base.path());
    logger.SetClock([] { return QDateTime(QDate(2026, 3, 14), QTime(12, 0)); });
    logger.SetNetwork(QStringLiteral("irc.example.net"));
    logger.SetEnabled(true);

    CHistory stepped(settings);
    CHistory burst(settings);
    CHistory held(settings);
    for (CHistory* pane : {&stepped, &burst, &held})
        pane->resize(500, 300);
    logger.Attach(stepped, QStringLiteral("stepped"));
    logger.Attach(burst, QStringLiteral("burst"));
    logger.Attach(held, QStringLiteral("held"));
    Settle();

    for (int i = 0; i < row.lines; ++i) {
        AppendLine(stepped, row, i);
        Settle();
    }
    for (int i = 0; i < row.lines; ++i)
        AppendLine(burst, row, i);
    Settle();
    // A slice of lines per pass, as the receiver hands them over.
    for (int i = 0; i < row.lines; ++i) {
        AppendLine(held, row, i);
        if (i % 40 == 39) {
            CReceiveBacklog::Waiting();
            Settle();
        }
    }
    CReceiveBacklog::Drained();
    Settle();

    ASSERT_FALSE(burst.toPlainText().contains(QString::fromStdString(Text(1, row.linkEvery))))
        << "the burst must overflow the pane";
    // The scroll bars first, before any query below lays out what may still wait.
    EXPECT_EQ(held.verticalScrollBar()->maximum(), stepped.verticalScrollBar()->maximum());
    EXPECT_EQ(held.verticalScrollBar()->value(), stepped.verticalScrollBar()->value());
    EXPECT_EQ(burst.toPlainText(), stepped.toPlainText());
    EXPECT_EQ(held.toPlainText(), stepped.toPlainText());
    EXPECT_EQ(Describe(burst), Describe(stepped));
    EXPECT_EQ(Describe(held), Describe(stepped));
    EXPECT_EQ(held.textCursor().position(), stepped.textCursor().position());
    // The paragraphs lie one below the other from the top of the pane.
    for (const CHistory* pane : {&stepped, &burst, &held}) {
        qreal top = pane->document()->documentMargin();
        for (QTextBlock block = pane->document()->begin(); block.isValid(); block = block.next()) {
            const QRectF box = pane->document()->documentLayout()->blockBoundingRect(block);
            ASSERT_EQ(box.top(), top) << block.text().toStdString();
            top = box.bottom();
        }
    }
    EXPECT_EQ(burst.verticalScrollBar()->maximum(), stepped.verticalScrollBar()->maximum());
    EXPECT_EQ(burst.verticalScrollBar()->value(), stepped.verticalScrollBar()->value());
    EXPECT_EQ(burst.textCursor().position(), stepped.textCursor().position());

    logger.Flush();
    const auto read = [&](const char* room) {
        QFile file(base.path() + "/irc.example.net/" + room + "/2026-03-14.log");
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    const QString log = read("burst");
    EXPECT_EQ(log, read("stepped"));
    EXPECT_EQ(read("held"), read("stepped"));
    for (int i = 0; i < row.lines; ++i)
        ASSERT_TRUE(log.contains(QString::fromStdString(Text(i, row.linkEvery)))) << "line " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Table, PaneBurst,
    testing::Values(BurstRow{"plain", 800, 0, 0, 0, 0},
                    BurstRow{"marked_origins_links", 800, FormatShowTime, 3, 4, 5},
                    BurstRow{"wrap_below", 700, FormatWrapBelow | FormatShowDate, 2, 3, 7},
                    BurstRow{"same_line", 700, FormatSameLine, 5, 2, 3}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
