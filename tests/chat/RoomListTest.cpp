/*
 * Tests the room list pane. Listing rows arrive as item bags through the control's
 * RoomPropertiesReceived signal, and the pane's headers, widths and cells are read back through
 * CRoomListCtrl. Rows are batched, so every reading helper except Widths calls FlushRows first. A
 * table of cases drives the parameterised RowsInCellsOut test. Other tests call CRoomList directly
 * (AddRoomColumn, AddRoomRow, SetRoomCell, ClearRoomList) or work the shown tree view with QTest
 * mouse and key events. SetUp clears the recorded prompts, so each test sees only the messages it
 * causes.
 */
#include "chat/RoomList.h"

#include "RoomsChatFixture.h"
#include "support/QtPrinters.h"
#include "support/WaitFor.h"

#include "app/GabbexView.h"
#include "chat/ChatParts.h"
#include "chat/ChatRoom.h"
#include "chat/CommandTable.h"
#include "chat/RoomListCtrl.h"
#include "chat/RoomListModel.h"
#include "chat/ViewState.h"
#include "control/ItemBag.h"
#include "control/MsChatPr.h"
#include "control/RoomObject.h"
#include "display/QtColors.h"
#include "resources/ResourceIds.h"
#include "settings/ChatSettings.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Item = std::pair<std::string, CVariant>;
using Row = std::vector<Item>;

// Sets the items in the row's order; the listing takes its column order from that order.
CItemBag Bag(const Row& row) {
    CItemBag bag = CItemBag::Make("Room");
    for (const auto& [name, value] : row)
        bag.SetItem(name, value);
    return bag;
}

// S and L wrap a text or a 32-bit number as the variant kinds a listing row carries.
CVariant S(const char* text) {
    return CVariant::String(text);
}

CVariant L(std::int32_t value) {
    return CVariant::Long(value);
}

// A listing as the control reports it, and the list it must leave: headers, widths and every
// row's cells in the list's order.
struct ListingCase {
    // Used only as the test's name, by PrintTo and by the instantiation's name generator, so it
    // must stay a valid gtest identifier.
    const char* name;
    // Received one after another, each as its own listing row.
    std::vector<Row> rows;
    QStringList headers;
    // Expected pixel width of each column, by position.
    std::vector<int> widths;
    // Expected texts in display order, which is after sorting by the first cell.
    std::vector<QStringList> cells;
};

// Lets gtest print a failing case by its name instead of dumping its bytes.
void PrintTo(const ListingCase& c, std::ostream* os) {
    *os << c.name;
}

// Modes 0x48 is the two bits that the ModesTexts case shows one at a time (0x40 and 0x08), so it
// reads "invite only, moderated".
const Row kFullRow = {{"Name", S("#a")},
                      {"MemberCount", L(3)},
                      {"Topic", S("hello")},
                      {"Modes", L(0x48)},
                      {"PICS", S("none")}};

const QStringList kFiveHeaders = {"Name", "MemberCount", "Topic", "Modes", "PICS"};
// Widths of the first five positions. Every later column gets 45, as the twelve-item case checks.
const std::vector<int> kFiveWidths = {205, 206, 45, 45, 300};

// The twelve-item row is named I0 to I11. Only I0 is text ("#z"), because the first cell names the
// row; the rest are numbers that show as their decimal text.
std::vector<ListingCase> ListingCases() {
    Row twelve;
    QStringList twelveHeaders;
    QStringList twelveCells;
    for (int i = 0; i < 12; ++i) {
        const std::string name = "I" + std::to_string(i);
        twelve.push_back({name, i == 0 ? S("#z") : L(i)});
        twelveHeaders << QString::fromStdString(name);
        twelveCells << (i == 0 ? QStringLiteral("#z") : QString::number(i));
    }
    // A later row fills columns by position, not by item name: its "N" lands under "Name", and its
    // sixth item adds an "Extra" column that stays empty for the first row. A long or short -1
    // shows as 4294967295. Modes -1 reads "invite only, moderated". Arrays, empty variants,
    // references and empty texts leave blank cells. A row whose first item is empty or missing is
    // dropped, but a dropped first row still names the columns.
    return {
        {"FiveItemsMakeFiveColumns",
         {kFullRow},
         kFiveHeaders,
         kFiveWidths,
         {{"#a", "3", "hello", "invite only, moderated", "none"}}},
        {"LaterRowAddsAColumnNamedByItsItem",
         {kFullRow,
          {{"N", S("#b")},
           {"C", L(1)},
           {"T", S("t")},
           {"M", L(0)},
           {"P", S("p")},
           {"Extra", S("x")}}},
         kFiveHeaders + QStringList{"Extra"},
         {205, 206, 45, 45, 300, 45},
         {{"#a", "3", "hello", "invite only, moderated", "none", ""},
          {"#b", "1", "t", "0", "p", "x"}}},
        {"PositionsPastTheWidthTableAreNarrow",
         {twelve},
         twelveHeaders,
         {205, 206, 45, 45, 300, 45, 45, 45, 45, 45, 45, 45},
         {twelveCells}},
        {"ModesTexts",
         {{{"Name", S("#m0")}, {"Modes", L(0)}},
          {{"Name", S("#m1")}, {"Modes", L(0x40)}},
          {{"Name", S("#m2")}, {"Modes", CVariant::Short(0x08)}},
          {{"Name", S("#m3")}, {"Modes", L(-1)}}},
         {"Name", "Modes"},
         {205, 206},
         {{"#m0", "free entry, free speech"},
          {"#m1", "invite only, free speech"},
          {"#m2", "free entry, moderated"},
          {"#m3", "invite only, moderated"}}},
        {"NumbersAreUnsigned",
         {{{"Name", S("#n")}, {"Count", L(-1)}, {"Small", CVariant::Short(-1)}, {"Max", L(7)}}},
         {"Name", "Count", "Small", "Max"},
         {205, 206, 45, 45},
         {{"#n", "4294967295", "4294967295", "7"}}},
        {"OtherValuesAndEmptyTextsLeaveTheCellEmpty",
         {{{"Name", S("#o")},
           {"List", CVariant::StringArray({"a"})},
           {"None", CVariant()},
           {"Ref", CVariant::Reference(S("r"))},
           {"Topic", S("")}}},
         {"Name", "List", "None", "Ref", "Topic"},
         kFiveWidths,
         {{"#o", "", "", "", ""}}},
        {"RowsAreSortedByTheirFirstCellWhateverTheOrder",
         {{{"Name", S("#c")}, {"MemberCount", L(3)}},
          {{"Name", S("#a")}, {"MemberCount", L(1)}},
          {{"Name", S("#b")}, {"MemberCount", L(2)}}},
         {"Name", "MemberCount"},
         {205, 206},
         {{"#a", "1"}, {"#b", "2"}, {"#c", "3"}}},
        {"ANumericFirstItemMakesARow",
         {{{"Id", L(5)}, {"Name", S("#five")}}},
         {"Id", "Name"},
         {205, 206},
         {{"5", "#five"}}},
        // Without its first cell a row is dropped whole, never written into another room's row.
        {"AnEmptyFirstItemDropsTheWholeRow",
         {{{"Name", S("#a")}, {"MemberCount", L(3)}, {"Topic", S("mine")}},
          {{"Name", S("")}, {"MemberCount", L(9)}, {"Topic", S("intruder")}},
          {{"Name", CVariant()}, {"MemberCount", L(8)}, {"Topic", S("stranger")}}},
         {"Name", "MemberCount", "Topic"},
         {205, 206, 45},
         {{"#a", "3", "mine"}}},
        {"ADroppedFirstRowStillNamesTheColumns",
         {{{"Name", S("")}, {"MemberCount", L(9)}}, {{"Name", S("#b")}, {"MemberCount", L(2)}}},
         {"Name", "MemberCount"},
         {205, 206},
         {{"#b", "2"}}},
    };
}

// Builds on the chat fixture's view, control, commands, settings and recorded messages.
class RoomListTest : public RoomsChatFixture {
protected:
    // Point into the view made by the fixture, so they are set in SetUp and are only valid while
    // it lives.
    CRoomList* roomList = nullptr;
    CRoomListCtrl* list = nullptr;

    void SetUp() override {
        RoomsChatFixture::SetUp();
        // A fatal failure in the base SetUp can leave no view, so stop before dereferencing it.
        if (HasFatalFailure())
            return;
        roomList = &view->Chat().RoomList();
        list = view->RoomList();
        // A fixed size keeps the row rectangles and header sections used by the click tests on
        // screen.
        view->resize(900, 500);
        // Drops any prompt raised while the fixture was built.
        messages.clear();
    }

    // The default null room marks a listing row. Properties sent with a real room add nothing to
    // the list.
    void Receive(const Row& row, const CRoomObject& room = CRoomObject()) {
        emit view->Control()->RoomPropertiesReceived(room, Bag(row));
    }

    // Every inspection first shows the rows still waiting for their batch.
    QStringList Headers() const {
        list->FlushRows();
        QStringList headers;
        for (int i = 0; i < list->ColumnCount(); ++i)
            headers << list->HeaderText(i);
        return headers;
    }
    // Does not flush: RowsInCellsOut calls it after Headers, which already has.
    std::vector<int> Widths() const {
        std::vector<int> widths;
        for (int i = 0; i < list->ColumnCount(); ++i)
            widths.push_back(list->ColumnWidth(i));
        return widths;
    }
    // Reads rows in display order, so the expected cells show the sorting.
    std::vector<QStringList> Cells() const {
        list->FlushRows();
        std::vector<QStringList> rows;
        for (int r = 0; r < list->RowCount(); ++r) {
            QStringList cells;
            for (int i = 0; i < list->ColumnCount(); ++i)
                cells << list->CellText(r, i);
            rows.push_back(cells);
        }
        return rows;
    }
    int Rows() const {
        list->FlushRows();
        return list->RowCount();
    }
    // Centre of the row in viewport coordinates, the coordinates that mouse events sent to
    // Viewport use.
    QPoint RowPoint(int row) const {
        list->FlushRows();
        return list->RowRect(row).center();
    }
    QWidget* Viewport() const { return list->Tree()->viewport(); }
    // A double click as the window system delivers it: a press and release, then the second
    // press as a double click.
    void DoubleClick(QPoint at) {
        QTest::mouseClick(Viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(Viewport(), Qt::LeftButton, {}, at);
        // Lets the handlers the double click queued run before the test reads messages.
        QApplication::processEvents();
    }
};

class RoomListListing : public RoomListTest, public ::testing::WithParamInterface<ListingCase> {};

// Feeds every row of the case, then compares the header texts, widths and cells shown with the
// expected ones.
TEST_P(RoomListListing, RowsInCellsOut) {
    const ListingCase& c = GetParam();
    for (const Row& row : c.rows)
        Receive(row);
    EXPECT_EQ(Headers(), c.headers);
    EXPECT_EQ(Widths(), c.widths);
    EXPECT_EQ(Cells(), c.cells);
    // The CRoomList side must count the same columns as the widget shows.
    EXPECT_EQ(roomList->ColumnCount(), int(c.headers.size()));
    // Only the horizontal part of each header's alignment is checked; the mask drops any vertical
    // flags.
    for (int i = 0; i < list->ColumnCount(); ++i)
        EXPECT_EQ(list->Model()
                          .headerData(i, Qt::Horizontal, Qt::TextAlignmentRole)
                          .value<Qt::Alignment>() &
                      Qt::AlignHorizontal_Mask,
                  Qt::AlignLeft);
}

INSTANTIATE_TEST_SUITE_P(Table, RoomListListing, ::testing::ValuesIn(ListingCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// LastRow follows the row made last to wherever sorting put it. "#b" sorts before "#m", so it is
// row 0, and SetRoomCell(1, ...) writes column 1 of "#b", not of "#m". "#z" sorts last, so it is
// row 2.
TEST_F(RoomListTest, CellsGoToTheRowMadeLastWhereverItSorted) {
    roomList->AddRoomColumn("A", 10);
    roomList->AddRoomColumn("B", 20);
    roomList->AddRoomRow("#m");
    EXPECT_EQ(roomList->LastRow(), 0);
    roomList->AddRoomRow("#b");
    EXPECT_EQ(roomList->LastRow(), 0) << "sorted in before #m";
    roomList->SetRoomCell(1, "of b");
    roomList->AddRoomRow("#z");
    EXPECT_EQ(roomList->LastRow(), 2);
    roomList->SetRoomCell(1, "of z");
    EXPECT_EQ(Cells(), (std::vector<QStringList>{{"#b", "of b"}, {"#m", ""}, {"#z", "of z"}}));

    // Clearing removes rows and columns on both sides and resets LastRow to -1.
    roomList->ClearRoomList();
    EXPECT_EQ(Rows(), 0);
    EXPECT_EQ(list->ColumnCount(), 0);
    EXPECT_EQ(roomList->ColumnCount(), 0);
    EXPECT_EQ(roomList->LastRow(), -1);
    // With no row left, the cell write must be ignored rather than creating a row.
    roomList->SetRoomCell(0, "nowhere");
    EXPECT_EQ(Rows(), 0);
}

// The model is cleared behind CRoomList's back. The next row then has an empty name and is
// dropped, so SetRoomCell has no row to write into and LastRow reads -1.
TEST_F(RoomListTest, RowsLeftByOthersNeverLeaveACellWithoutItsRow) {
    Receive(kFullRow);
    list->Model().Clear();
    Receive({{"Name", S("")}, {"MemberCount", L(4)}});
    roomList->SetRoomCell(1, "x");
    EXPECT_EQ(Rows(), 0);
    EXPECT_EQ(roomList->LastRow(), -1);
}

TEST_F(RoomListTest, PropertiesOfARoomAreNotAListingRow) {
    // Registers a real room, so the properties below belong to it and are not a listing row.
    CRoomObject room =
        view->Control()->RoomCollection().AddRoom(CVariant::Long(1), CVariant::String("k"));
    ASSERT_FALSE(room.IsNull());
    Receive(kFullRow, room);
    EXPECT_EQ(list->ColumnCount(), 0);
    EXPECT_EQ(Rows(), 0);
}

// ID_LIST_ROOMS starts a fresh listing: existing rows and columns go on both sides.
TEST_F(RoomListTest, ListRoomsClearsRowsAndColumnsAndFollowsTheConnection) {
    Receive(kFullRow);
    ASSERT_EQ(Rows(), 1);
    EXPECT_TRUE(commands.Invoke(ID_LIST_ROOMS));
    EXPECT_EQ(Rows(), 0);
    EXPECT_EQ(list->ColumnCount(), 0);
    EXPECT_EQ(roomList->ColumnCount(), 0);

    // The command is enabled in every connection state except Disconnected and Disconnecting.
    const std::vector<std::pair<ConnectionState, bool>> rule = {
        {ConnectionState::Disconnected, false}, {ConnectionState::Connecting, true},
        {ConnectionState::Connected, true},     {ConnectionState::LoggingOn, true},
        {ConnectionState::LoggedOn, true},      {ConnectionState::Disconnecting, false}};
    for (const auto& [state, enabled] : rule) {
        view->State().SetConnection(state, -1);
        // Prints the failing state as a number.
        EXPECT_EQ(commands.Query(ID_LIST_ROOMS).enabled, enabled) << ToInt(state);
    }
}

// Both the control and its tree take the room-list text colour and background from the settings.
TEST_F(RoomListTest, ColoursComeFromTheSettings) {
    for (const QWidget* pane :
         {static_cast<const QWidget*>(list), static_cast<const QWidget*>(list->Tree())}) {
        EXPECT_EQ(pane->palette().color(QPalette::Text),
                  ToQColor(settings.textStyles[StyleRoomList].color));
        EXPECT_EQ(pane->palette().color(QPalette::Base),
                  ToQColor(settings.backgrounds[BackgroundRoomList].color));
    }
}

TEST_F(RoomListTest, DoubleClickEntersOnlyRoomNames) {
    // Names starting with "#" or "%#" are entered; "nick" and "%x" count as not a room name.
    for (const char* name : {"#open", "%#amp", "#new", "nick", "%x"})
        Receive({{"Name", S(name)}, {"MemberCount", L(1)}});
    ASSERT_TRUE(view->NewRoomTab());
    // A second tab already holds "#open", so double-clicking that row must be refused without
    // adding a tab.
    view->State().RoomAt(2)->roomName = "#open";
    // Tab 0 is selected before each double click, as a user would be looking at the list.
    view->SelectTab(0);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    // Sorted: "#new", "#open", "%#amp", "%x", "nick".
    ASSERT_EQ(Cells()[3][0], "%x");

    DoubleClick(RowPoint(4));
    DoubleClick(RowPoint(3));
    EXPECT_EQ(messages, (std::vector<QString>{"Double Click the Room Name Only.",
                                              "Double Click the Room Name Only."}));
    messages.clear();
    DoubleClick(RowPoint(1));
    EXPECT_EQ(messages,
              std::vector<QString>{"Already in the room.  You may not enter a room twice"});
    // The refused entry leaves the tab count where it was.
    EXPECT_EQ(view->State().LastTab(), 2);

    // Room names are entered; the control, connected to no server, refuses each by its name.
    for (const QString& name : {QStringLiteral("#new"), QStringLiteral("%#amp")}) {
        messages.clear();
        view->SelectTab(0);
        // Row 0 is "#new" and row 2 is "%#amp" in the sorted order.
        DoubleClick(RowPoint(name == "#new" ? 0 : 2));
        // The refusal arrives asynchronously from the control, so wait up to five seconds for the
        // first prompt.
        ASSERT_TRUE(testsupport::WaitFor([&] { return !messages.empty(); }, 5000))
            << name.toStdString();
        EXPECT_TRUE(messages[0].startsWith("Error in room " + name + " "))
            << messages[0].toStdString();
    }

    messages.clear();
    view->SelectTab(0);
    // A point near the bottom of the viewport is below every row. A double click on empty space
    // gets the same message as a non-room name.
    DoubleClick(QPoint(5, Viewport()->height() - 5));
    EXPECT_EQ(messages, std::vector<QString>{"Double Click the Room Name Only."});
}

TEST_F(RoomListTest, RightClickShowsTheRoomListMenuEvenWhenEmpty) {
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    // The room list's context menu holds exactly two actions: enter first, then list rooms.
    QMenu* menu = view->ContextMenu(POPUP_ROOMLIST);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0], commands.Action(ID_ROOMLIST_ENTER));
    EXPECT_EQ(menu->actions()[1], commands.Action(ID_LIST_ROOMS));

    // Right-clicking an empty list still opens the menu, but with no selection enter is disabled.
    QTest::mouseClick(Viewport(), Qt::RightButton, {}, QPoint(20, 20));
    EXPECT_TRUE(menu->isVisible());
    EXPECT_FALSE(commands.Action(ID_ROOMLIST_ENTER)->isEnabled());
    menu->hide();

    Receive({{"Name", S("#a")}});
    // Selecting a row first makes the enter action available on the next right click.
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, RowPoint(0));
    QTest::mouseClick(Viewport(), Qt::RightButton, {}, RowPoint(0));
    EXPECT_TRUE(menu->isVisible());
    EXPECT_TRUE(commands.Action(ID_ROOMLIST_ENTER)->isEnabled());
    menu->hide();
}

// What the list adds for big networks: progress, the filter box, sorting by a header, and a
// refresh that keeps the selected room.
TEST_F(RoomListTest, ProgressFilterHeadersAndRefresh) {
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    const std::vector<Row> rooms = {
        {{"Name", S("#linux")}, {"MemberCount", L(40)}, {"Topic", S("Kernel talk")}},
        {{"Name", S("#music")}, {"MemberCount", L(9)}, {"Topic", S("linux radio")}},
        {{"Name", S("#chat")}, {"MemberCount", L(100)}, {"Topic", S("general")}}};
    EXPECT_EQ(list->Progress()->text(), "");
    EXPECT_TRUE(commands.Invoke(ID_LIST_ROOMS));
    // Listing starts the count at 0 before any row arrives.
    EXPECT_EQ(list->Progress()->text(), "Listing rooms\u2026 0");
    for (const Row& row : rooms)
        Receive(row);
    // Reads RowCount without FlushRows, so the received rows are still pending.
    EXPECT_EQ(list->RowCount(), 0) << "rows wait for their batch";
    // The batch shows on its own within two seconds, and the running count follows it.
    ASSERT_TRUE(testsupport::WaitFor([&] { return list->RowCount() == 3; }, 2000));
    EXPECT_EQ(list->Progress()->text(), "Listing rooms\u2026 3");
    // Once the listing has been quiet long enough, the text becomes the total. Ten quiet periods
    // leave room for slow timers.
    ASSERT_TRUE(testsupport::WaitFor([&] { return list->Progress()->text() == "3 rooms"; },
                                     10 * CRoomListCtrl::kListingQuietMs));

    // A click on a header sorts by that column, numbers as numbers; a second click reverses.
    QHeaderView* header = list->Tree()->header();
    // A point 10 pixels into section 1, the MemberCount header.
    const QPoint members(header->sectionViewportPosition(1) + 10, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, members);
    // Ascending by number: 9, 40, 100 puts "#music" first and "#chat" last. A text sort would put
    // "100" first.
    EXPECT_EQ(Cells()[0][0], "#music");
    EXPECT_EQ(Cells()[2][0], "#chat");
    // The second click reverses the order, so "#chat" with 100 members leads.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, members);
    EXPECT_EQ(Cells()[0][0], "#chat");

    // Typing narrows the list by name and topic; ">N" keeps rooms of more than N members.
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, RowPoint(1));
    ASSERT_EQ(list->SelectedName(), "#linux");
    // "LINUX" matches "#linux" by name and "#music" by its topic "linux radio", regardless of
    // case, leaving two rows.
    QTest::keyClicks(list->FilterBox(), "LINUX");
    ASSERT_TRUE(testsupport::WaitFor([&] { return list->RowCount() == 2; }, 2000));
    EXPECT_EQ(list->SelectedName(), "#linux") << "the selection survives the filter";
    EXPECT_EQ(list->Progress()->text(), "3 rooms, 2 shown");
    // The narrowed list sorts by a header as the full one does.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, members);
    // The header was descending, so this click sorts ascending: "#music" (9) before "#linux" (40).
    EXPECT_EQ(Cells()[0][0], "#music");
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, members);
    EXPECT_EQ(Cells()[0][0], "#linux");
    // ">20" keeps 100 and 40 and drops 9. Return applies the filter at once, so no wait is needed
    // before reading the cells.
    list->FilterBox()->setText(">20");
    QTest::keyClick(list->FilterBox(), Qt::Key_Return);
    EXPECT_EQ(Cells(), (std::vector<QStringList>{{"#chat", "100", "general"},
                                                 {"#linux", "40", "Kernel talk"}}));
    list->FilterBox()->clear();

    // A refresh keeps the selected room selected once it is listed again.
    ASSERT_TRUE(testsupport::WaitFor([&] { return list->RowCount() == 3; }, 2000));
    // Clearing deselects, but the list remembers "#linux" and selects it again when a refresh
    // lists it.
    roomList->ClearRoomList();
    EXPECT_EQ(list->SelectedName(), "");
    for (const Row& row : rooms)
        Receive(row);
    EXPECT_EQ(Rows(), 3);
    EXPECT_EQ(list->SelectedName(), "#linux");
    // A room the user picks himself is not taken back by a later refresh's memory.
    roomList->ClearRoomList();
    Receive(rooms[2]);
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, RowPoint(0));
    ASSERT_EQ(list->SelectedName(), "#chat");
    Receive(rooms[0]);
    EXPECT_EQ(Rows(), 2);
    EXPECT_EQ(list->SelectedName(), "#chat");
}

} // namespace
