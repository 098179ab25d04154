#pragma once

#include "app/FlatToolbar.h"

// The view's send bar (window 130): Send, Whisper and Action, usable whatever the view's
// command state, in the column below the member list.
class CSendBar : public CFlatToolbar {
    Q_OBJECT
public:
    explicit CSendBar(CCommandTable& commands, QWidget* parent = nullptr);
};
