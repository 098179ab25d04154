#pragma once

#include <QToolBar>

class CCommandTable;

// A toolbar of flat 16x16 buttons built from a toolbar resource: one button per command, with
// the command's tool tip, and its prompt in the status bar while the pointer is over it.
class CFlatToolbar : public QToolBar {
    Q_OBJECT
public:
    CFlatToolbar(int resourceId, CCommandTable& commands, QWidget* parent = nullptr);

    int ResourceId() const { return resourceId; }

private:
    int resourceId;
};
