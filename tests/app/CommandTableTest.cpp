/*
 * Checks CCommandTable on its own and as laid out by the view fixture. Every listed id must have
 * an action with its tips. Rules and handlers decide Run and Query. Shortcuts follow a fixed key
 * list, and each command's one QAction is shared by every menu that shows it. A menu's aboutToShow
 * switches the shared action's text to that menu's wording, so a test must emit it before reading
 * text().
 */
#include "chat/CommandTable.h"

#include "ViewFixture.h"

#include "app/FlatToolbar.h"
#include "resources/ResourceIds.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

namespace {

// Every command of the view's command table, the language, member and help commands included.
const std::vector<int> kTableIds = {
    57600, 57603, 57635, 57634, 57637, 32825, 32827, 32863, 32818, 32797, 32798, 32795, 32799,
    32783, 32784, 32780, 32843, 32796, 32844, 32854, 32781, 32782, 32802, 32803, 32886, 32887,
    32884, 32852, 32885, 32772, 32775, 32791, 32790, 32804, 32805, 32806, 32807, 32808, 32809,
    32810, 32869, 32870, 32871, 32872, 32873, 32874, 32875, 32811, 32812, 32813, 32814, 32815,
    32816, 32817, 32878, 32879, 32880, 32881, 32882, 32883, 32866, 32819, 32820, 32888, 32890,
    32891, 32892, 32893, 32894, 57664, 57665, 59392, 59393};

// Searches at every depth below root and returns the first menu whose title matches exactly, &
// marker included; nullptr if none does.
QMenu* FindMenu(QWidget* root, const QString& title) {
    for (QMenu* menu : root->findChildren<QMenu*>())
        if (menu->title() == title)
            return menu;
    return nullptr;
}

} // namespace

TEST(CommandTable, HoldsEveryCommandOnceWithItsPrompt) {
    CCommandTable table;
    for (int id : kTableIds)
        EXPECT_NE(table.Action(id), nullptr) << id;
    // An unknown id gives nullptr and no action is made for it.
    EXPECT_EQ(table.Action(12345), nullptr);

    QAction* login = table.Action(ID_LOGIN);
    EXPECT_EQ(login->statusTip(), "Connect to the server and Log In");
    EXPECT_EQ(login->toolTip(), "Connect & Log In");
    EXPECT_EQ(table.Action(ID_INPUT_LANG_NONE)->statusTip(), "Do not translate the input text");
    EXPECT_EQ(table.Action(ID_SCROLL_LOCK)->toolTip(), "Scroll Lock (Ctrl+Q) / Unlock (Ctrl+Q)");
}

// Run consults the rule and returns false without calling the handler while it is disabled.
// trigger on the action also runs the handler, which makes runs 2, and Invoke bypasses the rule,
// which makes 3.
TEST(CommandTable, RulesDecideAndHandlersRunOnlyWhenEnabled) {
    CCommandTable table;
    int runs = 0;
    bool allowed = false;
    table.SetHandler(ID_LOGIN, [&] { ++runs; });
    table.SetUpdateRule(ID_LOGIN, [&](CCmdUI& ui) { ui.Enable(allowed); });
    EXPECT_FALSE(table.Run(ID_LOGIN));
    allowed = true;
    EXPECT_TRUE(table.Run(ID_LOGIN));
    table.Action(ID_LOGIN)->trigger();
    EXPECT_EQ(runs, 2);
    // The view's logoff on the way out runs the handler whatever the rule says.
    allowed = false;
    EXPECT_TRUE(table.Invoke(ID_LOGIN));
    EXPECT_EQ(runs, 3);

    // Without a rule a command is enabled exactly when it has a handler.
    EXPECT_FALSE(table.Query(ID_ROOM_ENTER).enabled);
    table.SetHandler(ID_ROOM_ENTER, [] {});
    EXPECT_TRUE(table.Query(ID_ROOM_ENTER).enabled);

    // A rule that sets a check makes the action checkable once UpdateAll applies it.
    table.SetUpdateRule(ID_BEEPS, [](CCmdUI& ui) { ui.SetCheck(true); });
    table.UpdateAll();
    EXPECT_TRUE(table.Action(ID_BEEPS)->isCheckable());
    EXPECT_TRUE(table.Action(ID_BEEPS)->isChecked());
}

// Keys are compared in portable text, and where a command has two keys the Ctrl form comes first.
TEST(CommandTable, KeysFollowTheAcceleratorTable) {
    CCommandTable table;
    const auto keys = [&](int id) {
        QStringList list;
        for (const QKeySequence& key : table.Action(id)->shortcuts())
            list << key.toString(QKeySequence::PortableText);
        return list;
    };
    EXPECT_EQ(keys(ID_FILE_NEW), QStringList{"Ctrl+N"});
    EXPECT_EQ(keys(ID_EDIT_COPY), (QStringList{"Ctrl+C", "Ctrl+Ins"}));
    EXPECT_EQ(keys(ID_EDIT_CUT), (QStringList{"Ctrl+X", "Shift+Del"}));
    EXPECT_EQ(keys(ID_EDIT_PASTE), (QStringList{"Ctrl+V", "Shift+Ins"}));
    EXPECT_EQ(keys(ID_SCROLL_LOCK), QStringList{"Ctrl+Q"});
    EXPECT_EQ(keys(ID_VIEW_ROOM_TEXT), QStringList{"Ctrl+T"});
    // Ctrl+K and Ctrl+B are only written in the menu texts.
    EXPECT_TRUE(keys(ID_MEMBER_KICK).isEmpty());
    EXPECT_TRUE(keys(ID_MEMBER_KICKBAN).isEmpty());
    // Enter keys belong to the input box alone.
    EXPECT_TRUE(keys(ID_SEND).isEmpty());
}

using MenuLayout = ViewFixture;

// Titles keep their & mnemonic markers.
TEST_F(MenuLayout, MainMenuHasTheEightMenusInOrder) {
    QStringList titles;
    for (QAction* action : frame->menuBar()->actions())
        titles << action->text();
    EXPECT_EQ(titles, (QStringList{"&File", "&Edit", "&View", "&Server", "&Room", "&Member",
                                   "&Language", "&Help"}));
}

// Positions 0 to 6 each give a menu; 7 is past the end and gives nullptr.
TEST_F(MenuLayout, ContextMenuHasSevenSubMenusByPosition) {
    QStringList titles;
    for (int i = 0; i < 7; ++i)
        titles << view->ContextMenu(i)->title();
    EXPECT_EQ(titles, (QStringList{"History", "PartList", "Input", "Room", "RoomHistory",
                                   "RoomList", "COLOR"}));
    EXPECT_EQ(view->ContextMenu(7), nullptr);
}

// Save sits in the File menu, the toolbar and two context menus. Whichever menu last emitted
// aboutToShow decides the shared action's text.
TEST_F(MenuLayout, OneActionIsSharedAndEachMenuShowsItsOwnText) {
    QAction* save = Commands().Action(ID_FILE_SAVE);
    QMenu* file = FindMenu(frame->menuBar(), "&File");
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->actions().contains(save));
    EXPECT_TRUE(frame->ToolBar()->actions().contains(save));
    EXPECT_TRUE(view->ContextMenu(POPUP_HISTORY)->actions().contains(save));
    EXPECT_TRUE(view->ContextMenu(POPUP_ROOMHISTORY)->actions().contains(save));

    emit view->ContextMenu(POPUP_HISTORY)->aboutToShow();
    EXPECT_EQ(save->text(), "&Save\tCtrl+S");
    emit file->aboutToShow();
    EXPECT_EQ(save->text(), "&Save...\tCtrl+S");

    QAction* enter = Commands().Action(ID_ROOM_ENTER);
    emit view->ContextMenu(POPUP_ROOMHISTORY)->aboutToShow();
    EXPECT_EQ(enter->text(), "&Enter Room");
    emit FindMenu(frame->menuBar(), "&Room")->aboutToShow();
    EXPECT_EQ(enter->text(), "&Enter...");
}

// Actions are read in menu order through the id held in their data(); the input list does not
// follow numeric order.
TEST_F(MenuLayout, LanguageMenusListNoneFirstThenTheLanguages) {
    const auto ids = [&](const QString& title) {
        std::vector<int> list;
        for (QAction* action : FindMenu(frame->menuBar(), title)->actions())
            list.push_back(action->data().toInt());
        return list;
    };
    EXPECT_EQ(ids("&Input Text In"),
              (std::vector<int>{32804, 32805, 32806, 32808, 32807, 32809, 32810}));
    EXPECT_EQ(ids("&Read Text In"),
              (std::vector<int>{32869, 32870, 32871, 32872, 32873, 32874, 32875}));
    // Room Text Is ends with Detect.
    EXPECT_EQ(ids("&Room Text Is"),
              (std::vector<int>{32811, 32812, 32813, 32814, 32815, 32817, 32816, 32960}));
}
