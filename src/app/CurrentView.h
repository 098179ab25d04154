#pragma once

class CGabbexView;

// The process-wide reference to the chat view: the frame's status panes set it whenever they
// update, and the few commands that need the view from outside reach it here. Null while there
// is no view.
extern CGabbexView* currentView;
