#pragma once

#include "chat/ChatHost.h"

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

class CChatRoom;

// Tab in the input box completes the word before the caret to a nickname of the current room:
// the people who spoke last first, then the other members in alphabetical order, never the user
// himself. Each further Tab offers the next nickname in place of the last; a nickname that
// starts the line is followed by ": ", one elsewhere by a space.
class CNickCompletion {
public:
    explicit CNickCompletion(const CChatHost& host);

    // Completes or cycles in the input box; false when there was no word to complete.
    bool Complete();
    // Someone spoke in a room: he moves to the front of its completion order.
    static void Spoke(CChatRoom& room, const std::string& nickname);

    // The nicknames in the order they are offered.
    static QStringList Candidates(const std::vector<std::string>& recent,
                                  const std::vector<std::string>& members,
                                  const std::string& ownNickname);

    // What a Tab leaves in a line: the text and the caret after it.
    struct Result {
        QString text;
        int caret = 0;
    };
    // The word from start to end replaced by nickname and its separator (one the line already
    // has after the word is not doubled); false when the range does not fit the text.
    static bool Apply(const QString& text, int start, int end, const QString& nickname,
                      Result& result);
    // The candidates that start with prefix, ignoring case, in their order.
    static QStringList Matches(const QString& prefix, const QStringList& candidates);

    // How many speakers a room remembers.
    static constexpr std::size_t kRecentSpeakers = 50;

private:
    // The members of the current room as candidates.
    QStringList RoomCandidates() const;

    CChatHost host;
    // The last completion, to know whether the next Tab continues it.
    struct Cycle {
        QString left;
        int caret = -1;
        int start = 0;
        QStringList matches;
        int index = 0;
    } cycle;
};
