/*
 * Holds prompt strings for command ids that the string table does not cover. Each entry's text is
 * the status-bar prompt, a newline, then the tool tip; some entries have no tool-tip part.
 */
#include "StandardPrompts.h"

#include <array>

namespace {

struct Prompt {
    int id;
    const char* text;
};

// The array size must match the number of entries listed; ids are looked up in table order.
constexpr std::array<Prompt, 20> kPrompts = {{
    {57601, "Open an existing document\nOpen"},
    {57634, "Copy the selection and put it on the Clipboard\nCopy"},
    {57635, "Cut the selection and put it on the Clipboard\nCut"},
    {57637, "Insert Clipboard contents\nPaste"},
    {57643, "Undo the last action\nUndo"},
    {57664, "Display program information, version number and copyright\nAbout"},
    {57665, "Quit the application\nExit"},
    {57680, "Switch to the next window pane\nNext Pane"},
    {57681, "Switch back to the previous window pane\nPrevious Pane"},
    {59392, "Show or hide the toolbar\nToggle ToolBar"},
    {59393, "Show or hide the status bar\nToggle StatusBar"},
    {32798, "Log out and disconnect from the server\nLog Out"},
    {32819, "List the help topics\nHelp Contents"},
    {32820, "Search the help for a topic\nHelp Search"},
    {32888, "Open the IRC server information page in the browser"},
    {32890, "Look for a newer version of Parlevox on the web"},
    {32891, "Open the frequently asked questions in the browser"},
    {32892, "Open the Brevanto home page in the browser"},
    {32893, "Open the Brevanto support page in the browser"},
    {32894, "Open the release notes in the browser"},
}};

} // namespace

// Linear search; the first entry with the id wins. An id not in the table gives an empty QString.
QString StandardPrompt(int id) {
    for (const Prompt& prompt : kPrompts)
        if (prompt.id == id)
            return QString::fromUtf8(prompt.text);
    return QString();
}
