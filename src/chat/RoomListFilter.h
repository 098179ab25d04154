#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <optional>

// What the filter box above the room list asks for: words that a room's name or topic must each
// contain (case-insensitive), and ">N" for rooms with more than N members. Parsing keeps no state
// of the list, so the same text always means the same filter.
class CRoomListFilter {
public:
    CRoomListFilter() = default;
    explicit CRoomListFilter(const QString& text);

    bool IsEmpty() const { return words.isEmpty() && !moreThan; }
    const QStringList& Words() const { return words; }
    // The member count a room must exceed; none when the text sets no ">N".
    std::optional<std::uint32_t> MoreThan() const { return moreThan; }

    // The member count is the decimal text of the cell; a room whose count is not a number never
    // passes a ">N" filter.
    bool Matches(QStringView name, QStringView topic, QStringView members) const;
    // True when every room this filter passes also passes the other one, so narrowing can start
    // from the rooms the other one showed.
    bool Narrows(const CRoomListFilter& other) const;

    bool operator==(const CRoomListFilter& other) const {
        return words == other.words && moreThan == other.moreThan;
    }

private:
    QStringList words;
    // The words case-folded once, for the search of every row.
    QStringList folded;
    std::optional<std::uint32_t> moreThan;
};
