#pragma once

#include "settings/ColorRef.h"

#include <QElapsedTimer>
#include <QTextEdit>

#include <string>

class CChatSettings;
struct CComposedLine;

// The common base of the conversation panes: a multi-line rich-text pane that appends text at its
// end in the text styles of the settings, keeps itself below about 32000 characters and scrolls
// to the newest line unless scrolling is locked. Text from outside is always inserted as plain
// text, never interpreted as markup.
class CREdit : public QTextEdit {
    Q_OBJECT

public:
    // Above this many characters every append first deletes the oldest kTrimCount characters.
    static constexpr int kTrimThreshold = 32000;
    static constexpr int kTrimCount = 475;
    // Distance between the default tab stops.
    static constexpr int kDefaultTabTwips = 720;

    // settings is the live instance; it must outlive the pane. Creating a pane rebuilds the
    // shared display formats from it.
    explicit CREdit(const CChatSettings& settings, QWidget* parent = nullptr);

    // Appends text at the end in the format found there; the caret ends at its start.
    void AppendRaw(const std::string& text);
    // Appends text at the end in a text style; the caret ends after it.
    void AppendStyled(int style, const std::string& text);
    // Appends one conversation line of a message type, laid out in the wrap mode of the settings.
    void AppendLine(int type, const std::string& header, const std::string& text);
    // Appends a composed line: its pieces in order, painted in its style.
    void AppendComposed(const CComposedLine& line);

    // Scrolls to the newest line; one line only while the pane is still at its top.
    void ScrollToEnd();
    // Brings the scroll bars and the view up to date with the appends so far. Appends do this
    // once per pass of the event loop; call it to see their effect at once.
    void SettleView();

    // While set, appending never scrolls the pane.
    bool ScrollLock() const { return scrollLock; }
    void SetScrollLock(bool locked) { scrollLock = locked; }
    // Whether moving the caret scrolls it into view (the automatic vertical scrolling style).
    bool AutoVScroll() const { return autoVScroll; }
    void SetAutoVScroll(bool on) { autoVScroll = on; }
    // The Scroll Lock command: locking also stops the automatic scrolling, unlocking restores it.
    void ToggleScrollLock();

    void SetBackgroundColor(ColorRef color);
    // Keeps a strip of this height above the text free for a bar laid over the pane, so the bar
    // never covers a line; 0 gives the strip back.
    void ReserveTop(int height) { setViewportMargins(0, height, 0, 0); }
    // Number of characters in the pane, a paragraph break counting as one.
    int TextLength() const;
    // Where the last composed line starts now (its later text may have been trimmed since).
    int LastLineStart() const { return lastLineStart; }
    // Paints a range over its text style (a highlight), keeping its pieces and links.
    void MarkRange(int from, int to, const QTextCharFormat& format);

signals:
    // Text went onto the end of the pane, as it shows there (a line ends with its "\n").
    void TextAppended(const QString& text);

protected:
    const CChatSettings& Settings() const { return settings; }
    // Whether the end of this pass leaves the appends to a later one: while a burst of received
    // lines is still being handled over several passes, the pane is settled only every few
    // passes, so the lines that the burst's later trims remove are never laid out or painted.
    bool HoldsForBurst() const;

private:
    // Deletes the oldest characters when the pane is too long; returns how many it deleted.
    int Trim();
    // A cursor at the end of the text that has begun an edit block.
    QTextCursor BeginEditAtEnd();
    // Inserts text at the end in the format found there; returns where it starts.
    int InsertAtEnd(const QString& text);
    // Inserts text at the end in the given format; returns where it starts.
    int InsertAtEnd(const QString& text, const QTextCharFormat& format);
    // How many characters text adds to the document.
    static int DocumentLength(const QString& text);
    void ApplyStyle(int from, int to, int style);
    // Makes the web and IRC addresses in a range links (never fetched; clicking opens them).
    void MarkLinks(int from, int to);
    void MoveCaret(int position);
    // Puts the caret after an append and scrolls unless the pane is locked.
    void FinishAppend(int caret);
    // Makes the layout report its current size to the scroll bars.
    void FlushLayoutSize();
    // Settles the view in a coming pass of the event loop.
    void PostSettle();

    const CChatSettings& settings;
    bool scrollLock = false;
    bool autoVScroll = true;
    // Appends since the view was last settled that still have to scroll it.
    int pendingScrolls = 0;
    bool settlePosted = false;
    // Since the view was last settled.
    QElapsedTimer settled;
    int lastLineStart = 0;
};
