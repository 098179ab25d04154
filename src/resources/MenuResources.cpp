/*
 * Holds the application's menus, toolbars, key bindings and icon paths as constant data, read
 * through the public accessor functions below. The two menu trees are built once, on first
 * request. Each tree is an unnamed popup whose children are the top-level menus. Separators are
 * written two ways: menu items with id 0, no text and no children, and 0 entries in the toolbar
 * lists. Unknown toolbar ids, unknown icon ids and out-of-range member image indexes give an empty
 * span or view, never an error.
 */
#include "MenuResources.h"

#include "ResourceIds.h"

#include <QtGlobal>

#include <algorithm>
#include <array>

namespace {

using Item = MenuItemResource;
// An item with id 0, empty text and no children stands for a separator line.
const Item kSeparator{0, {}, {}};

// A sub-menu is an item with id -1 that holds other items, which keeps it apart from the
// separator's id 0.
Item Popup(std::string_view text, std::vector<Item> items) {
    return Item{-1, text, std::move(items)};
}

// Language sub-menus list None first, then the languages in their menu order; the ids are not
// in that order for every menu (German before Italian in Input, Portuguese before Spanish in Room).
std::vector<Item> LanguageItems(std::array<int, 7> ids) {
    // texts[i] goes with ids[i], so callers must pass the ids in this order: None, English,
    // French, German, Italian, Portuguese, Spanish. For example, ids[3] always gets "&German",
    // whatever its numeric value.
    static constexpr std::array<std::string_view, 7> texts = {
        "&None", "&English", "&French", "&German", "&Italian", "&Portuguese", "&Spanish"};
    std::vector<Item> items;
    // Every one of the seven ids becomes an item; None is a command item like the languages.
    for (size_t i = 0; i < ids.size(); ++i)
        items.push_back(Item{ids[i], texts[i], {}});
    return items;
}

// Room Text Is: the languages, then Detect.
std::vector<Item> RoomLanguageItems() {
    // The seven room ids come first, so Detect is the eighth and last item.
    std::vector<Item> items = LanguageItems(kRoomLanguageCommands);
    // Detect only appears in Room Text Is; the Input and Read menus stop at Spanish.
    items.push_back(Item{ID_ROOM_LANG_DETECT, "&Detect", {}});
    return items;
}

// Whisper In has no None item, only the six languages, in the same order as the other language
// lists.
std::vector<Item> WhisperInItems() {
    return {{32878, "&English", {}}, {32879, "&French", {}},     {32880, "&German", {}},
            {32881, "&Italian", {}}, {32882, "&Portuguese", {}}, {32883, "&Spanish", {}}};
}

// The root popup has empty text and only holds the eight top-level menus, from File to Help, in
// bar order.
Item BuildMainMenu() {
    return Popup(
        "", {Popup("&File", {{ID_FILE_NEW, "&New...\tCtrl+N", {}},
                             {ID_FILE_SAVE, "&Save...\tCtrl+S", {}},
                             kSeparator,
                             {ID_APP_EXIT, "E&xit", {}}}),
             Popup("&Edit", {{ID_EDIT_CUT, "Cu&t\tCtrl+X", {}},
                             {ID_EDIT_COPY, "&Copy\tCtrl+C", {}},
                             {ID_EDIT_PASTE, "&Paste\tCtrl+V", {}},
                             kSeparator,
                             {ID_EDIT_NICKNAME, "Nickname...", {}},
                             {ID_EDIT_PREFERENCES, "P&references...", {}}}),
             Popup("&View", {{ID_VIEW_TOOLBAR, "&Toolbar", {}},
                             {ID_VIEW_STATUS_BAR, "&Status Bar", {}},
                             kSeparator,
                             {ID_SCROLL_LOCK, "Scroll &Lock\tCtrl+Q", {}},
                             {ID_VIEW_ROOM_TEXT, "&Room Text\tCtrl+T", {}},
                             {ID_TRANSLATION_PREVIEW, "Translation Pre&view", {}}}),
             Popup("&Server", {{ID_LOGIN, "&Log in...", {}},
                               {ID_LOGOUT, "Log &out", {}},
                               kSeparator,
                               {ID_LIST_ROOMS, "&List Rooms", {}},
                               {ID_SERVER_BAN, "&Ban / Un-Ban", {}}}),
             Popup("&Room", {{ID_ROOM_ENTER, "&Enter...", {}},
                             {ID_ROOM_EXIT, "E&xit", {}},
                             kSeparator,
                             {ID_ROOM_CLEAR, "&Clear", {}},
                             {ID_ROOM_PROPERTIES, "&Properties...", {}}}),
             Popup("&Member", {{ID_MEMBER_KICK, "&Kick...\tCtrl+K", {}},
                               {ID_MEMBER_KICKBAN, "Kick and &Ban...\tCtrl+B", {}},
                               kSeparator,
                               {ID_MEMBER_HOST, "&Host", {}},
                               {ID_MEMBER_PARTICIPANT, "&Participant", {}},
                               kSeparator,
                               {ID_MEMBER_INVITE, "&Invite...", {}},
                               {ID_MEMBER_AWAY, "Away...", {}}}),
             Popup("&Language", {Popup("&Input Text In", LanguageItems(kInputLanguageCommands)),
                                 Popup("&Read Text In", LanguageItems(kReadLanguageCommands)),
                                 Popup("&Room Text Is", RoomLanguageItems())}),
             Popup("&Help", {{ID_HELP_CONTENTS, "&Contents...", {}},
                             {ID_HELP_SEARCH, "&Search...", {}},
                             kSeparator,
                             {ID_WEB_UPDATES, "Check For &Updates...", {}},
                             {ID_WEB_IRC_INFO, "&IRC Server Information...", {}},
                             {ID_WEB_FAQ, "&Fequently Asked Questions...", {}},
                             {ID_WEB_RELEASE_NOTES, "&Release Notes...", {}},
                             kSeparator,
                             {ID_WEB_HOME, "Brevanto &Home Page...", {}},
                             {ID_WEB_SUPPORT, "&Contact Brevanto...", {}},
                             kSeparator,
                             {ID_APP_ABOUT, "&About Parlevox...", {}}})});
}

// Cut, Copy and Paste, shared by the History, Input and RoomHistory context menus so their texts
// and shortcuts stay alike.
std::vector<Item> EditItems() {
    return {{ID_EDIT_CUT, "Cu&t\tCtrl+X", {}},
            {ID_EDIT_COPY, "&Copy\tCtrl+C", {}},
            {ID_EDIT_PASTE, "&Paste\tCtrl+V", {}}};
}

// A room's conversation also offers the original words of a translated line.
std::vector<Item> RoomEditItems() {
    // Copy Original and Retry Translation come after the editing items and before the Save and
    // Clear part that the caller appends.
    std::vector<Item> items = EditItems();
    items.push_back(Item{ID_COPY_ORIGINAL, "Copy &Original", {}});
    items.push_back(Item{ID_RETRY_TRANSLATION, "Retry Tr&anslation", {}});
    return items;
}

// Takes a by value, so the caller's vector is left untouched; b's items are copied after a's,
// keeping both orders.
std::vector<Item> Concat(std::vector<Item> a, const std::vector<Item>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The children here are named for the pane or list they belong to, without ampersand keys. COLOR
// is an empty popup.
Item BuildContextMenu() {
    // Starts with a separator so it can follow the edit items directly. Both History and
    // RoomHistory end with it.
    const std::vector<Item> saveClear = {
        kSeparator, {ID_FILE_SAVE, "&Save\tCtrl+S", {}}, kSeparator, {ID_ROOM_CLEAR, "C&lear", {}}};
    return Popup("", {Popup("History", Concat(EditItems(), saveClear)),
                      Popup("PartList", {{ID_MEMBER_KICK, "&Kick\tCtrl+K", {}},
                                         {ID_MEMBER_KICKBAN, "Kick and &Ban...\tCtrl+B", {}},
                                         kSeparator,
                                         {ID_MEMBER_HOST, "&Host", {}},
                                         {ID_MEMBER_PARTICIPANT, "&Participant", {}},
                                         {ID_MEMBER_SPEAKER, "&Speaker", {}},
                                         {ID_MEMBER_OBSERVER, "&Observer", {}},
                                         kSeparator,
                                         {ID_MEMBER_WHOIS, "&Who Is", {}},
                                         {ID_MEMBER_IGNORE, "&Ingore", {}},
                                         {ID_MEMBER_RECOGNIZE, "&Recognize", {}}}),
                      Popup("Input", Concat(EditItems(), {kSeparator,
                                                          {ID_SEND, "&Send\tENTER", {}},
                                                          {ID_WHISPER, "&Whisper\tAlt+ENTER", {}},
                                                          {ID_ACTION, "&Action\tCtrl+ENTER", {}},
                                                          Popup("Whisper In", WhisperInItems())})),
                      Popup("Room", {{ID_LIST_ROOMS, "&List Rooms", {}}}),
                      Popup("RoomHistory", Concat({{ID_ROOM_ENTER, "&Enter Room", {}},
                                                   {ID_ROOM_EXIT, "E&xit Room", {}},
                                                   {ID_ROOM_PROPERTIES, "Properties", {}},
                                                   kSeparator},
                                                  Concat(RoomEditItems(), saveClear))),
                      Popup("RoomList", {{ID_ROOMLIST_ENTER, "&Enter Room", {}},
                                         {ID_LIST_ROOMS, "&List Rooms", {}}}),
                      Popup("COLOR", {})});
}

// The 0 entries are separators. They split the sixteen slots into five groups of buttons: file,
// editing, server, room, then scroll lock, beeps and about.
constexpr std::array<int, 16> kMainToolbar = {
    ID_FILE_NEW, ID_FILE_SAVE,   0,         ID_EDIT_CUT, ID_EDIT_COPY,  ID_EDIT_PASTE,
    0,           ID_LOGIN,       ID_LOGOUT, 0,           ID_ROOM_ENTER, ID_ROOM_EXIT,
    0,           ID_SCROLL_LOCK, ID_BEEPS,  ID_APP_ABOUT};
// The send bar has no separators: Send, Whisper and Action stand side by side.
constexpr std::array<int, 3> kSendBar = {ID_SEND, ID_WHISPER, ID_ACTION};

// Ctrl+K and Ctrl+B appear in menu texts only; no key is bound to them. Undo and the pane
// keys are bound to commands without a handler, so those keys do nothing.
constexpr std::array<AcceleratorResource, 18> kAccelerators = {{
    {"Ctrl+N", ID_FILE_NEW},
    {"Ctrl+O", ID_FILE_OPEN},
    {"Ctrl+S", ID_FILE_SAVE},
    {"Ctrl+X", ID_EDIT_CUT},
    {"Shift+Del", ID_EDIT_CUT},
    {"Ctrl+C", ID_EDIT_COPY},
    {"Ctrl+Ins", ID_EDIT_COPY},
    {"Ctrl+V", ID_EDIT_PASTE},
    {"Shift+Ins", ID_EDIT_PASTE},
    {"Ctrl+Z", ID_EDIT_UNDO},
    {"Alt+Backspace", ID_EDIT_UNDO},
    {"F6", ID_NEXT_PANE},
    {"Shift+F6", ID_PREV_PANE},
    {"Ctrl+Q", ID_SCROLL_LOCK},
    {"Ctrl+T", ID_VIEW_ROOM_TEXT},
    {"Return", ID_SEND, true},
    {"Alt+Return", ID_WHISPER, true},
    {"Ctrl+Return", ID_ACTION, true},
}};

// Pairs a resource id with the Qt resource path (":/" prefix) of its SVG image.
struct IconEntry {
    int id;
    std::string_view path;
};

// IconResourcePath searches this table in order, so if an id appeared twice only its first entry
// would ever be found.
constexpr std::array<IconEntry, 22> kIcons = {{
    {ID_FILE_NEW, ":/icons/new.svg"},
    {ID_FILE_SAVE, ":/icons/save.svg"},
    {ID_EDIT_CUT, ":/icons/cut.svg"},
    {ID_EDIT_COPY, ":/icons/copy.svg"},
    {ID_EDIT_PASTE, ":/icons/paste.svg"},
    {ID_LOGIN, ":/icons/login.svg"},
    {ID_LOGOUT, ":/icons/logout.svg"},
    {ID_ROOM_ENTER, ":/icons/enter-room.svg"},
    {ID_ROOM_EXIT, ":/icons/exit-room.svg"},
    {ID_SCROLL_LOCK, ":/icons/scroll-lock.svg"},
    {ID_BEEPS, ":/icons/beeps.svg"},
    {ID_APP_ABOUT, ":/icons/about.svg"},
    {ID_SEND, ":/icons/send.svg"},
    {ID_WHISPER, ":/icons/whisper.svg"},
    {ID_ACTION, ":/icons/action.svg"},
    {IDR_MAINFRAME, ":/icons/parlevox.svg"},
    // Tab images 0..5: nothing new, private message, new text, whisper, action, room list.
    {154, ":/icons/tab-none.svg"},
    {148, ":/icons/tab-private.svg"},
    {144, ":/icons/tab-text.svg"},
    {146, ":/icons/tab-whisper.svg"},
    {147, ":/icons/tab-action.svg"},
    {143, ":/icons/tab-roomlist.svg"},
}};

// Bitmap 140, by index: speech balloon, gavel, eyeglasses, prohibition sign, coffee cup,
// framed window.
constexpr std::array<std::string_view, 6> kMemberImages = {
    ":/icons/member-speaker.svg", ":/icons/member-host.svg", ":/icons/member-observer.svg",
    ":/icons/member-ignored.svg", ":/icons/member-away.svg", ":/icons/member-window.svg"};

} // namespace

// The function-local static is built on the first call and lives for the rest of the run. C++
// initialises it once even under concurrent first calls, so the returned reference stays valid.
const MenuItemResource& MainMenuResource() {
    static const Item menu = BuildMainMenu();
    return menu;
}

// Built once on the first call, like the main menu; callers share this single tree.
const MenuItemResource& ContextMenuResource() {
    static const Item menu = BuildContextMenu();
    return menu;
}

// Only the main frame and send bar ids are known. Any other id returns an empty span, meaning no
// buttons.
std::span<const int> ToolbarResource(int toolbarId) {
    if (toolbarId == IDR_MAINFRAME)
        return kMainToolbar;
    if (toolbarId == IDR_SENDBAR)
        return kSendBar;
    return {};
}

// The span views the static table, so it stays valid for the whole run and needs no copy.
std::span<const AcceleratorResource> AcceleratorResourceTable() {
    return kAccelerators;
}

// For example, IconResourcePath(ID_SEND) gives ":/icons/send.svg". An id missing from the table
// gives an empty view, which callers must check before loading.
std::string_view IconResourcePath(int id) {
    const auto* it =
        std::find_if(kIcons.begin(), kIcons.end(), [id](const IconEntry& e) { return e.id == id; });
    return it == kIcons.end() ? std::string_view{} : it->path;
}

// Guards both ends: with six images, index 5 gives the framed window path, while -1 or 6 give an
// empty view.
std::string_view MemberImageResourcePath(int index) {
    if (index < 0 || index >= static_cast<int>(kMemberImages.size()))
        return {};
    return kMemberImages[static_cast<size_t>(index)];
}

// Registers the compiled "icons" resource collection so the ":/icons/..." paths above can be
// opened; call it before loading any of them.
void InitIconResources() {
    Q_INIT_RESOURCE(icons);
}
