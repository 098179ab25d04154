#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

class CItemBag;

// The room listing on the wire, as pure functions: the line a ListRooms query bag asks for, and
// the rows of the answer. IRC servers answer LIST with 322 rows; IRCX servers answer LISTX with
// 812 rows, each perhaps followed by an 813 with its PICS rating.
namespace IrcListing {

// What a ListRooms bag asks for: "Name" a room mask, "MinMemberCount" the least number of
// members a listed room has. Everything else in the bag is ignored.
struct Query {
    QString nameMask;
    std::int32_t minMembers = 0;

    bool operator==(const Query& other) const = default;
};

Query QueryFromBag(const CItemBag& bag);

// LIST [mask] [>n]: the member condition only where ELIST offers it ('U'); elsewhere the rows are
// narrowed after they arrive (PassesQuery). A mask that cannot be a parameter is left out.
QByteArray ListLine(const Query& query, const QString& elist);
// LISTX with no query is the whole list; with one, its terms joined by ',' and a limit:
// LISTX N=<mask>,>n <limit>.
QByteArray ListxLine(const Query& query, int limit);

// One room of a listing.
struct Row {
    QString name;
    std::uint32_t members = 0;
    QString topic;
    // Letters of the room's modes when the server told them.
    std::optional<QString> modeLetters;
    // The member limit, when the server gave a plausible one.
    std::optional<std::int32_t> limit;
    // The PICS rating of an 813 that followed the row.
    std::optional<QString> pics;

    bool operator==(const Row& other) const = default;
};

// "322 me #r 2 :topic". Some servers put the room's modes before the topic
// ("[+knt sesame] topic"); they become modeLetters and leave the topic.
std::optional<Row> ParseListRow(const QStringList& params);
// "812 me #r <modes> <members> <limit> :<topic>". A server may follow the modes with their
// arguments (a member sees the key), so the numbers are read from the end; a limit that is no
// plausible member count (a creation time) is dropped.
std::optional<Row> ParseListxRow(const QStringList& params);

bool PassesQuery(const Row& row, const Query& query);

} // namespace IrcListing
