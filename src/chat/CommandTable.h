#pragma once

#include "chat/CmdUI.h"

#include <QObject>

#include <functional>
#include <map>
#include <vector>

class QAction;
class QMenu;
class QWidget;
struct MenuItemResource;

// The one table of numbered commands. Every id of the menus, toolbars and accelerator table has
// exactly one QAction, shared by every menu and bar that shows the command; its prompt string
// (status tip before the newline, tool tip after it) comes from the string table. Handlers and
// update rules are attached by the objects that own the commands (view, frame, application).
class CCommandTable : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void()>;
    using UpdateRule = std::function<void(CCmdUI&)>;

    explicit CCommandTable(QObject* parent = nullptr);
    ~CCommandTable() override;

    // The action of a command, nullptr for an id that is not in the table.
    QAction* Action(int id) const;
    std::vector<int> Ids() const;

    void SetHandler(int id, Handler handler);
    void SetUpdateRule(int id, UpdateRule rule);
    bool HasHandler(int id) const;

    // Runs a command as if the user chose it: the update rule decides first, and a disabled
    // command does nothing. Returns whether the handler ran.
    bool Run(int id);
    // Runs a command's handler whatever its rule says (the view's own logoff on the way out).
    bool Invoke(int id);
    // Removes a command's handler and rule (their owner is going away).
    void Detach(int id);
    // The state the update rule gives now (all fields default when there is no rule).
    CCmdUI Query(int id) const;

    // The idle pass: every rule runs and its result is applied to the action.
    void UpdateAll();
    // Applies the rules of the commands of one menu (run when the menu is about to show).
    void UpdateMenu(QMenu* menu);

    // Builds a menu from a menu resource; items show their own texts while their menu is open.
    QMenu* BuildMenu(const MenuItemResource& resource, QWidget* parent);
    // Fills an existing menu (the menu bar's pull-downs use this).
    void FillMenu(QMenu* menu, const MenuItemResource& resource);

    // The status-bar prompt and the tool tip of a command's string.
    static QString PromptOf(const QString& promptString);
    static QString ToolTipOf(const QString& promptString);

private:
    struct Entry {
        QAction* action = nullptr;
        Handler handler;
        UpdateRule update;
        QString defaultText;
    };
    Entry* Find(int id);
    const Entry* Find(int id) const;
    void AddCommand(int id, const QString& text);
    void Apply(int id, Entry& entry);
    void Triggered(int id);

    std::map<int, Entry> entries;
};
