#pragma once

#include "chat/CommandTable.h"

#include <QMainWindow>

#include <array>

class CFlatToolbar;
class CGabbexView;
class CIdleUpdate;
class QLabel;

// The one top-level window: main menu 128, the accelerators, the dockable main toolbar, the
// status bar with its five panes, and the chat view filling the client area. The frame owns the
// command table that the menus, bars and the view share.
class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int kStatusPaneCount = 5;
    static constexpr int kPromptPane = 4;

    explicit CMainFrame(QWidget* parent = nullptr);
    ~CMainFrame() override;

    // Builds the menus, the toolbar and the status bar and places the window; false on failure.
    bool Create();
    // Puts the view into the client area; the frame owns it from then on.
    void SetView(CGabbexView* view);
    CGabbexView* ActiveView() const { return view; }

    CCommandTable& Commands() { return commands; }
    CFlatToolbar* ToolBar() const { return toolBar; }
    QLabel* StatusPane(int index) const;

    // The idle pass: every command's update rule and the status panes.
    void UpdateCommandUI();
    void UpdateStatusPanes();

protected:
    bool event(QEvent* event) override;

private:
    void CreateMenus();
    void CreateToolBar();
    void CreateStatusBar();
    void InstallFrameCommands();
    void FitConnectionPane(bool countdown);

    CCommandTable commands;
    CGabbexView* view = nullptr;
    CFlatToolbar* toolBar = nullptr;
    std::array<QLabel*, kStatusPaneCount> panes{};
    int connectionPaneWidth = 0;
    CIdleUpdate* idle = nullptr;
};
