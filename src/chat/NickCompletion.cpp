/*
 * Completes nicknames in the input pane. Spoke keeps each room's recent speakers newest first.
 * Candidates orders recent speakers before the remaining members. Matches filters by prefix, and
 * Apply rewrites the line. Complete ties these together and keeps the last result in cycle, so a
 * Tab on an unchanged line and caret steps to the next match.
 */
#include "chat/NickCompletion.h"

#include "chat/ChatPanes.h"
#include "chat/ChatRoom.h"
#include "chat/MemberListCtrl.h"
#include "chat/ViewState.h"
#include "display/InputREdit.h"

#include <QTextCursor>

#include <algorithm>

namespace {

// Member rows show their nickname as it is; the mode shows in the row's image.
std::vector<std::string> MembersOf(const CChatRoom& room) {
    std::vector<std::string> members;
    if (!room.memberList)
        return members;
    for (int row = 0; row < room.memberList->RowCount(); ++row)
        members.push_back(room.memberList->RowText(row));
    return members;
}

// Only white space ends a word, so punctuation before the caret belongs to the prefix.
bool IsWordBreak(QChar c) {
    return c.isSpace();
}

} // namespace

CNickCompletion::CNickCompletion(const CChatHost& host) : host(host) {}

// Moves the speaker to the front and drops older entries past 50. A speaker already listed is
// removed first, so each nickname appears once.
void CNickCompletion::Spoke(CChatRoom& room, const std::string& nickname) {
    auto& recent = room.recentSpeakers;
    recent.erase(std::remove(recent.begin(), recent.end(), nickname), recent.end());
    recent.insert(recent.begin(), nickname);
    if (recent.size() > kRecentSpeakers)
        recent.resize(kRecentSpeakers);
}

QStringList CNickCompletion::Candidates(const std::vector<std::string>& recent,
                                        const std::vector<std::string>& members,
                                        const std::string& ownNickname) {
    QStringList others;
    for (const std::string& member : members)
        if (member != ownNickname)
            others << QString::fromStdString(member);
    // Sorted without regard to case: "bob" comes before "Carol".
    std::sort(others.begin(), others.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    QStringList ordered;
    for (const std::string& speaker : recent) {
        const QString name = QString::fromStdString(speaker);
        // Only people still in the room, each once.
        if (others.contains(name) && !ordered.contains(name))
            ordered << name;
    }
    for (const QString& name : others)
        if (!ordered.contains(name))
            ordered << name;
    return ordered;
}

QStringList CNickCompletion::Matches(const QString& prefix, const QStringList& candidates) {
    QStringList matches;
    for (const QString& name : candidates)
        if (name.startsWith(prefix, Qt::CaseInsensitive))
            matches << name;
    return matches;
}

// Example: text "jo", start 0, end 2, nickname "John" gives "John: " with the caret at 6.
// Mid-line, "hi jo" with start 3 gives "hi John " and caret 8.
bool CNickCompletion::Apply(const QString& text, int start, int end, const QString& nickname,
                            Result& result) {
    if (nickname.isEmpty() || start < 0 || end < start || end > text.size())
        return false;
    const QString suffix = start == 0 ? QStringLiteral(": ") : QStringLiteral(" ");
    // The separator a previous completion put there is replaced, not doubled.
    QString rest = text.mid(end);
    // A suffix already following the word is removed, so the new name's suffix does not double it.
    if (rest.startsWith(suffix))
        rest.remove(0, suffix.size());
    result.text = text.left(start) + nickname + suffix + rest;
    result.caret = start + int(nickname.size() + suffix.size());
    return true;
}

QStringList CNickCompletion::RoomCandidates() const {
    const CChatRoom* room = host.state.CurrentRoom();
    if (!room)
        return {};
    return Candidates(room->recentSpeakers, MembersOf(*room), host.state.OwnNickname());
}

bool CNickCompletion::Complete() {
    CInputREdit* input = host.panes.Input();
    if (!input || !host.state.CurrentRoom())
        return false;
    const QString text = input->toPlainText();
    const int caret = input->textCursor().position();
    // The Tab continues only while text and caret are exactly as the last completion left them.
    const bool continues = cycle.caret == caret && cycle.left == text && !cycle.matches.isEmpty();
    if (continues) {
        // Wraps past the last match back to the first.
        cycle.index = (cycle.index + 1) % int(cycle.matches.size());
    } else {
        int start = caret;
        while (start > 0 && !IsWordBreak(text.at(start - 1)))
            --start;
        const QString prefix = text.mid(start, caret - start);
        if (prefix.isEmpty())
            return false;
        cycle.start = start;
        cycle.matches = Matches(prefix, RoomCandidates());
        cycle.index = 0;
        if (cycle.matches.isEmpty()) {
            // Resets the caret, so the next Tab starts fresh instead of continuing.
            cycle.caret = -1;
            // A word that names nobody stays as typed.
            return true;
        }
    }
    // The word to replace runs from its start to the caret (a continued cycle's caret sits
    // after the separator it added, which Apply takes back).
    int end = caret;
    if (continues) {
        const QString suffix = cycle.start == 0 ? QStringLiteral(": ") : QStringLiteral(" ");
        // Example: after "John: " the caret is 6 and end becomes 4. Apply then replaces "John" and
        // drops the ": " after it.
        end = caret - int(suffix.size());
    }
    Result result;
    if (!Apply(text, cycle.start, end, cycle.matches.at(cycle.index), result))
        return false;
    // A line over the input's limit is left untouched, and the cycle keeps its old state.
    if (result.text.size() > input->TextLimit())
        return true;
    // Edited in place, in the pane's input style, as typing would.
    QTextCursor cursor(input->document());
    // The whole document is replaced, using the character format found over the selection.
    cursor.select(QTextCursor::Document);
    const QTextCharFormat format = cursor.charFormat();
    cursor.insertText(result.text, format);
    cursor.setPosition(result.caret);
    input->setTextCursor(cursor);
    // Recorded so the next Tab can recognise the line it produced.
    cycle.left = result.text;
    cycle.caret = result.caret;
    return true;
}
