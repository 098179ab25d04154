#pragma once

// Numbered ids shared by the resources and the code: commands, menus, toolbars, dialogs, icons
// and child windows. The numbers are part of the program's interface (prompt strings carry the
// same number as their command), so they stay numbers here.

#include <array>

// Commands of the framework's standard range.
constexpr int ID_FILE_NEW = 57600;
constexpr int ID_FILE_OPEN = 57601;
constexpr int ID_FILE_SAVE = 57603;
constexpr int ID_EDIT_COPY = 57634;
constexpr int ID_EDIT_CUT = 57635;
constexpr int ID_EDIT_PASTE = 57637;
constexpr int ID_EDIT_UNDO = 57643;
constexpr int ID_NEXT_PANE = 57680;
constexpr int ID_PREV_PANE = 57681;
constexpr int ID_APP_ABOUT = 57664;
constexpr int ID_APP_EXIT = 57665;
constexpr int ID_VIEW_TOOLBAR = 59392;
constexpr int ID_VIEW_STATUS_BAR = 59393;

// Commands of the chat view.
constexpr int ID_SEND = 32772;
constexpr int ID_WHISPER = 32775;
constexpr int ID_ROOM_CLEAR = 32780;
constexpr int ID_MEMBER_KICK = 32781;
constexpr int ID_MEMBER_KICKBAN = 32782;
constexpr int ID_ROOM_ENTER = 32783;
constexpr int ID_ROOM_EXIT = 32784;
constexpr int ID_THINK = 32790;
constexpr int ID_ACTION = 32791;
constexpr int ID_LIST_ROOMS = 32795;
constexpr int ID_ROOMLIST_ENTER = 32796;
constexpr int ID_LOGIN = 32797;
constexpr int ID_LOGOUT = 32798;
constexpr int ID_SERVER_BAN = 32799;
constexpr int ID_MEMBER_HOST = 32802;
constexpr int ID_MEMBER_PARTICIPANT = 32803;
constexpr int ID_INPUT_LANG_NONE = 32804; // 32804..32810, menu order None En Fr De It Pt Es
constexpr int ID_INPUT_LANG_LAST = 32810;
constexpr int ID_ROOM_LANG_NONE = 32811; // 32811..32817
constexpr int ID_ROOM_LANG_LAST = 32817;
constexpr int ID_VIEW_ROOM_TEXT = 32818;
constexpr int ID_HELP_CONTENTS = 32819;
constexpr int ID_HELP_SEARCH = 32820;
constexpr int ID_EDIT_NICKNAME = 32825;
constexpr int ID_EDIT_PREFERENCES = 32827;
constexpr int ID_ROOM_PROPERTIES = 32843;
constexpr int ID_MEMBER_INVITE = 32844;
constexpr int ID_MEMBER_IGNORE = 32852;
constexpr int ID_MEMBER_AWAY = 32854;
constexpr int ID_SCROLL_LOCK = 32863;
constexpr int ID_BEEPS = 32866;
constexpr int ID_READ_LANG_NONE = 32869; // 32869..32875
constexpr int ID_READ_LANG_LAST = 32875;
constexpr int ID_WHISPER_IN_FIRST = 32878; // 32878..32883, English..Spanish
constexpr int ID_WHISPER_IN_LAST = 32883;
// The items of the Language menu's three sub-menus in menu order, which is the order of the
// language codes (None, English, French, German, Italian, Portuguese, Spanish); the ids are not.
constexpr std::array<int, 7> kInputLanguageCommands = {32804, 32805, 32806, 32808,
                                                       32807, 32809, 32810};
constexpr std::array<int, 7> kReadLanguageCommands = {32869, 32870, 32871, 32872,
                                                      32873, 32874, 32875};
constexpr std::array<int, 7> kRoomLanguageCommands = {32811, 32812, 32813, 32814,
                                                      32815, 32817, 32816};
// Room Text Is, Detect: each incoming line is translated from the language it is detected in.
constexpr int ID_ROOM_LANG_DETECT = 32960;
// A translated line of a room's conversation: its original words, and a failed one again.
constexpr int ID_COPY_ORIGINAL = 32961;
constexpr int ID_RETRY_TRANSLATION = 32962;
// View, Translation Preview: what the room will read, under the input box while typing.
constexpr int ID_TRANSLATION_PREVIEW = 32963;
constexpr int ID_MEMBER_WHOIS = 32884;
constexpr int ID_MEMBER_RECOGNIZE = 32885;
constexpr int ID_MEMBER_SPEAKER = 32886;
constexpr int ID_MEMBER_OBSERVER = 32887;
constexpr int ID_WEB_IRC_INFO = 32888;
constexpr int ID_WEB_UPDATES = 32890;
constexpr int ID_WEB_FAQ = 32891;
constexpr int ID_WEB_HOME = 32892;
constexpr int ID_WEB_SUPPORT = 32893;
constexpr int ID_WEB_RELEASE_NOTES = 32894;

// Menus, accelerator tables and toolbars.
constexpr int IDR_MAINFRAME = 128; // main menu, accelerators, main toolbar, program icon
constexpr int IDR_SENDBAR = 130;
constexpr int IDR_CONTEXT = 134;

// Positions of the sub-menus of the context menu 134.
constexpr int POPUP_HISTORY = 0;
constexpr int POPUP_PARTLIST = 1;
constexpr int POPUP_INPUT = 2;
constexpr int POPUP_ROOM = 3;
constexpr int POPUP_ROOMHISTORY = 4;
constexpr int POPUP_ROOMLIST = 5;
constexpr int POPUP_COLOR = 6;

// Dialogs.
constexpr int IDD_ABOUTBOX = 100;

// Child windows of the chat view and the frame.
// Bitmap of the six member images.
constexpr int IDB_MEMBER_IMAGES = 140;

constexpr int IDC_CHATCONTROL = 2000;
constexpr int IDC_TABS = 5001;
constexpr int IDC_INPUT = 5002;
constexpr int IDC_HISTORY = 5005;
constexpr int IDC_ROOMLIST = 5006;
constexpr int IDC_MEMBERLIST = 5007;
constexpr int AFX_IDW_TOOLBAR = 59392;
constexpr int AFX_IDW_STATUS_BAR = 59393;

// Tab images 0..5 come from these icons, in this order.
constexpr int IDI_TAB_IMAGES[6] = {154, 148, 144, 146, 147, 143};

// Strings the shell itself uses.
constexpr int IDS_STATUS_INPUT = 20900; // + language code
constexpr int IDS_STATUS_READ = 20910;
constexpr int IDS_STATUS_ROOM = 20920;
constexpr int IDS_CONNECTION_STATE = 21000; // + connection state
constexpr int IDS_PROTOCOL_PREFIX = 21010;  // + server protocol, 21009 for -1
constexpr int IDS_CANCEL_LOGIN = 21100;
constexpr int IDS_LOGOUT = 21101;
constexpr int IDS_TAB_CHATROOM = 32776;
constexpr int IDS_TAB_ROOMS = 32777;
constexpr int IDS_TAB_SERVER = 32778;
constexpr int IDS_NO_CONTROL = 33000;
constexpr int IDS_REGISTRY_ROOT = 33008;
constexpr int IDS_APP_TITLE = 57344;
