#pragma once

#include <span>
#include <string_view>
#include <vector>

// The menu, toolbar and accelerator resources of the program, as data. The window side builds
// its menus and bars from these tables and binds each id to one command; nothing here knows
// about handlers.

// One item of a menu: a command (id > 0), a separator (id 0) or a sub-menu (id -1 with items).
// The text is the item's own text; the same command may read differently in different menus.
struct MenuItemResource {
    int id = 0;
    std::string_view text;
    std::vector<MenuItemResource> items;

    bool IsSeparator() const { return id == 0; }
    bool IsPopup() const { return id < 0; }
};

// Menu 128: the eight pull-down menus of the main window, in order.
const MenuItemResource& MainMenuResource();
// Menu 134: the seven context sub-menus, by position (History, PartList, Input, Room,
// RoomHistory, RoomList, COLOR).
const MenuItemResource& ContextMenuResource();

// The buttons of toolbar 128 or 130 in order; 0 stands for a separator. Empty for another id.
std::span<const int> ToolbarResource(int toolbarId);

// One entry of accelerator table 128: a key in QKeySequence's portable form and its command.
// The Enter keys act in the input box only, where they would otherwise become text.
struct AcceleratorResource {
    std::string_view keys;
    int id;
    bool inputBoxOnly = false;
};
std::span<const AcceleratorResource> AcceleratorResourceTable();

// Path in the Qt resource system of the image of a command's button, or of an icon id
// (tab images, member images, the program icon); empty when there is none.
std::string_view IconResourcePath(int id);

// Path of member image `index` (0..5) of bitmap 140; empty outside that range.
std::string_view MemberImageResourcePath(int index);

// Makes the compiled-in icons reachable; call once before the first icon is loaded.
void InitIconResources();
