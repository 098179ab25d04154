#include "MainFrame.h"

#include "CurrentView.h"
#include "FlatToolbar.h"
#include "GabbexView.h"
#include "IdleUpdate.h"

#include "resources/MenuResources.h"
#include "resources/ResourceIds.h"
#include "resources/StringTable.h"

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QStatusTipEvent>

#include <algorithm>

namespace {

// Ids of the strings that size panes 0 to 3.
constexpr std::array<int, 4> kPaneIds = {IDS_STATUS_INPUT, IDS_STATUS_READ, IDS_STATUS_ROOM,
                                         IDS_CONNECTION_STATE};

// Where the frame starts, in screen pixels.
constexpr QRect kInitialGeometry(40, 40, 650, 400);

// The width a status pane needs to show `text` whole: the text, its frame and margins.
int PaneWidthFor(const QLabel* pane, const QString& text) {
    return pane->fontMetrics().horizontalAdvance(text) + 2 * pane->frameWidth() +
           2 * pane->margin() + 4;
}

} // namespace

CMainFrame::CMainFrame(QWidget* parent) : QMainWindow(parent), commands(this) {
    InitIconResources();
    setObjectName(QStringLiteral("mainFrame"));
    setWindowIcon(QIcon(QString::fromUtf8(IconResourcePath(IDR_MAINFRAME).data())));
    // The document "Parlevox" and the window title of the template, as a single-document frame
    // shows them.
    setWindowTitle(QStringLiteral("Parlevox - Translating Chat"));
}

CMainFrame::~CMainFrame() {
    delete idle;
    idle = nullptr;
    // The view goes first: while it is destroyed it still runs commands of the frame's table.
    delete takeCentralWidget();
    view = nullptr;
}

bool CMainFrame::Create() {
    CreateMenus();
    CreateToolBar();
    CreateStatusBar();
    InstallFrameCommands();
    // Every action is the frame's too, so its keys work wherever the focus is in the window.
    for (int id : commands.Ids())
        addAction(commands.Action(id));
    setGeometry(kInitialGeometry);
    idle = new CIdleUpdate([this] { UpdateCommandUI(); });
    return true;
}

void CMainFrame::CreateMenus() {
    QMenuBar* bar = menuBar();
    for (const MenuItemResource& popup : MainMenuResource().items)
        bar->addMenu(commands.BuildMenu(popup, bar));
}

void CMainFrame::CreateToolBar() {
    toolBar = new CFlatToolbar(IDR_MAINFRAME, commands, this);
    toolBar->setObjectName(QStringLiteral("toolBar"));
    toolBar->setProperty("windowId", AFX_IDW_TOOLBAR);
    toolBar->setWindowTitle(QStringLiteral("Toolbar"));
    toolBar->setAllowedAreas(Qt::AllToolBarAreas);
    toolBar->setMovable(true);
    toolBar->setFloatable(true);
    setDockNestingEnabled(true);
    addToolBar(Qt::TopToolBarArea, toolBar);
}

void CMainFrame::CreateStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("statusBar"));
    bar->setProperty("windowId", AFX_IDW_STATUS_BAR);
    bar->setSizeGripEnabled(false);
    for (size_t i = 0; i < kPaneIds.size(); ++i) {
        // A pane is as wide as its own id's string; later texts are clipped to that.
        const QString sizing = LoadQString(kPaneIds[i]);
        auto* pane = new QLabel(sizing, bar);
        pane->setObjectName(QStringLiteral("pane%1").arg(i));
        pane->setFrameShape(QFrame::Panel);
        pane->setFrameShadow(QFrame::Sunken);
        pane->setTextFormat(Qt::PlainText);
        pane->setFixedWidth(PaneWidthFor(pane, sizing));
        panes[i] = pane;
        bar->addWidget(pane);
    }
    connectionPaneWidth = panes[3]->width();
    auto* prompt = new QLabel(bar);
    prompt->setObjectName(QStringLiteral("pane4"));
    prompt->setTextFormat(Qt::PlainText);
    const QScreen* screen = QGuiApplication::primaryScreen();
    prompt->setFixedWidth(screen ? screen->geometry().width() / 4 : 160);
    panes[kPromptPane] = prompt;
    bar->addWidget(prompt);
}

void CMainFrame::InstallFrameCommands() {
    commands.SetHandler(ID_APP_EXIT, [this] { close(); });
    commands.SetUpdateRule(ID_APP_EXIT, [](CCmdUI& ui) { ui.Enable(true); });
    commands.SetHandler(ID_VIEW_TOOLBAR, [this] { toolBar->setVisible(!toolBar->isVisible()); });
    commands.SetUpdateRule(ID_VIEW_TOOLBAR, [this](CCmdUI& ui) {
        ui.Enable(true);
        ui.SetCheck(!toolBar->isHidden());
    });
    commands.SetHandler(ID_VIEW_STATUS_BAR,
                        [this] { statusBar()->setVisible(statusBar()->isHidden()); });
    commands.SetUpdateRule(ID_VIEW_STATUS_BAR, [this](CCmdUI& ui) {
        ui.Enable(true);
        ui.SetCheck(!statusBar()->isHidden());
    });
}

void CMainFrame::SetView(CGabbexView* newView) {
    view = newView;
    setCentralWidget(view);
    currentView = view;
}

QLabel* CMainFrame::StatusPane(int index) const {
    if (index < 0 || index >= kStatusPaneCount)
        return nullptr;
    return panes[size_t(index)];
}

void CMainFrame::UpdateCommandUI() {
    commands.UpdateAll();
    UpdateStatusPanes();
}

void CMainFrame::UpdateStatusPanes() {
    if (!view || !panes[0])
        return;
    currentView = view;
    const CViewState& state = view->State();
    const CChatRoom* room = state.CurrentRoom();
    const int languages[3] = {room ? room->inputLanguage : 0, room ? room->readLanguage : 0,
                              room ? room->roomLanguage : 0};
    for (int i = 0; i < 3; ++i) {
        const QString text = LoadQString(kPaneIds[size_t(i)] + languages[i]);
        if (panes[size_t(i)]->text() != text)
            panes[size_t(i)]->setText(text);
    }
    const QString connection =
        state.ReconnectPending()
            ? QString::fromStdString(state.ReconnectText())
            : LoadQString(IDS_PROTOCOL_PREFIX + state.ServerProtocol()) +
                  LoadQString(IDS_CONNECTION_STATE + ToInt(state.Connection()));
    if (panes[3]->text() != connection) {
        panes[3]->setText(connection);
        FitConnectionPane(state.ReconnectPending());
    }
}

void CMainFrame::FitConnectionPane(bool countdown) {
    // The connection pane keeps its own string's width (longer states are clipped to it), and
    // widens only while a countdown to reconnecting is shown in it.
    QLabel* pane = panes[3];
    pane->setFixedWidth(countdown ? std::max(connectionPaneWidth, PaneWidthFor(pane, pane->text()))
                                  : connectionPaneWidth);
}

bool CMainFrame::event(QEvent* event) {
    // Prompts go to their own pane instead of covering the others.
    if (event->type() == QEvent::StatusTip) {
        if (panes[kPromptPane])
            panes[kPromptPane]->setText(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}
