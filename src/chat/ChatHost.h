#pragma once

class CChatSettings;
class CCommandTable;
class CPrompter;
class CViewState;
class IChatPanes;

// What the chat parts work with, all of it owned by the view: its shared state, its panes, the
// command table, the prompter and the live settings.
struct CChatHost {
    CViewState& state;
    IChatPanes& panes;
    CCommandTable& commands;
    CPrompter& prompter;
    CChatSettings& settings;
};
