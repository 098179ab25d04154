/*
 * Keeps one QAction per command id named by the menu, toolbar and accelerator resources, plus
 * Think, with its text, tips, icon and shortcuts. The chat parts attach a handler and, optionally,
 * an update rule to each id; Query asks the rule for the command's state. Triggering an action
 * runs the command through Run, which refuses disabled commands, and then puts the new state back
 * on the action. Menus built from the resources share these actions, put their own item texts on
 * them when shown and refresh them through Apply.
 */
#include "CommandTable.h"

#include "ChatLog.h"
#include "DeferredIcon.h"
#include "StandardPrompts.h"

#include "resources/MenuResources.h"
#include "resources/StringTable.h"

#include <QAction>
#include <QIcon>
#include <QKeySequence>
#include <QMenu>

#include <utility>

namespace {

// Items with an id of zero or less are not listed, but their children are still walked.
void CollectMenuIds(const MenuItemResource& item, std::vector<std::pair<int, QString>>& out) {
    if (item.id > 0)
        out.emplace_back(item.id, QString::fromUtf8(item.text.data(), qsizetype(item.text.size())));
    for (const MenuItemResource& child : item.items)
        CollectMenuIds(child, out);
}

// Every command the resources name, with the text of its first menu item (main menu first).
std::vector<std::pair<int, QString>> AllCommands() {
    std::vector<std::pair<int, QString>> ids;
    CollectMenuIds(MainMenuResource(), ids);
    CollectMenuIds(ContextMenuResource(), ids);
    // Toolbar ids and accelerators bring no text. An id may appear several times; AddCommand keeps
    // the first entry and only fills in a missing text.
    for (int toolbar : {128, 130})
        for (int id : ToolbarResource(toolbar))
            if (id > 0)
                ids.emplace_back(id, QString());
    for (const AcceleratorResource& accel : AcceleratorResourceTable())
        ids.emplace_back(accel.id, QString());
    return ids;
}

QString ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace

CCommandTable::CCommandTable(QObject* parent) : QObject(parent) {
    for (const auto& [id, text] : AllCommands())
        AddCommand(id, text);
    // Think has no menu item, key or button; it is reached through Run only.
    AddCommand(32790, QString());
    // Every accelerator id already has an action from the loop above, so Action is not null here.
    // Keys are appended, so an id with several accelerators gets all of them. Accelerators marked
    // inputBoxOnly get no shortcut here.
    for (const AcceleratorResource& accel : AcceleratorResourceTable()) {
        if (accel.inputBoxOnly)
            continue;
        QAction* action = Action(accel.id);
        QList<QKeySequence> keys = action->shortcuts();
        keys.append(QKeySequence(ToQString(accel.keys), QKeySequence::PortableText));
        action->setShortcuts(keys);
    }
}

CCommandTable::~CCommandTable() = default;

void CCommandTable::AddCommand(int id, const QString& text) {
    // A repeated id only fills in a missing text; the action, tips and icon made the first time
    // stay.
    if (Entry* existing = Find(id)) {
        if (existing->defaultText.isEmpty() && !text.isEmpty()) {
            existing->defaultText = text;
            existing->action->setText(text);
        }
        return;
    }
    // The prompt string comes from the string table, or else from a standard prompt. For "Save the
    // file\nSave", the status tip is "Save the file" and the tool tip is "Save".
    QString promptString = LoadQString(id);
    if (promptString.isEmpty())
        promptString = StandardPrompt(id);
    Entry entry;
    entry.action = new QAction(this);
    // Without a menu text, the tool-tip part becomes the action's text.
    entry.defaultText = text.isEmpty() ? ToolTipOf(promptString) : text;
    entry.action->setText(entry.defaultText);
    entry.action->setStatusTip(PromptOf(promptString));
    const QString tip = ToolTipOf(promptString);
    entry.action->setToolTip(tip.isEmpty() ? PromptOf(promptString) : tip);
    // The id in the action's data lets UpdateMenu map menu actions back to their entries.
    entry.action->setData(id);
    entry.action->setShortcutContext(Qt::WindowShortcut);
    const std::string_view iconPath = IconResourcePath(id);
    if (!iconPath.empty())
        entry.action->setIcon(CDeferredIcon::FromFile(ToQString(iconPath)));
    // Every trigger goes through Triggered, which runs the command and then reapplies its state.
    connect(entry.action, &QAction::triggered, this, [this, id] { Triggered(id); });
    entries.emplace(id, std::move(entry));
}

CCommandTable::Entry* CCommandTable::Find(int id) {
    auto it = entries.find(id);
    return it == entries.end() ? nullptr : &it->second;
}

const CCommandTable::Entry* CCommandTable::Find(int id) const {
    auto it = entries.find(id);
    return it == entries.end() ? nullptr : &it->second;
}

QAction* CCommandTable::Action(int id) const {
    const Entry* entry = Find(id);
    return entry ? entry->action : nullptr;
}

std::vector<int> CCommandTable::Ids() const {
    std::vector<int> ids;
    ids.reserve(entries.size());
    for (const auto& [id, entry] : entries)
        ids.push_back(id);
    return ids;
}

// An unknown id keeps nothing and only logs a warning.
void CCommandTable::SetHandler(int id, Handler handler) {
    if (Entry* entry = Find(id))
        entry->handler = std::move(handler);
    else
        qCWarning(lcChat) << "no command" << id << "to attach a handler to";
}

void CCommandTable::SetUpdateRule(int id, UpdateRule rule) {
    if (Entry* entry = Find(id))
        entry->update = std::move(rule);
    else
        qCWarning(lcChat) << "no command" << id << "to attach an update rule to";
}

bool CCommandTable::HasHandler(int id) const {
    const Entry* entry = Find(id);
    return entry && entry->handler;
}

// An unknown id is reported as disabled.
CCmdUI CCommandTable::Query(int id) const {
    CCmdUI state(id);
    const Entry* entry = Find(id);
    if (!entry) {
        state.Enable(false);
        return state;
    }
    // A command without a rule is enabled exactly when something handles it.
    if (entry->update)
        entry->update(state);
    else
        state.Enable(bool(entry->handler));
    return state;
}

// A command enabled by its rule but without a handler logs a debug message and then returns false
// from Invoke.
bool CCommandTable::Run(int id) {
    Entry* entry = Find(id);
    if (!entry || !Query(id).enabled)
        return false;
    if (!entry->handler)
        qCDebug(lcChat) << "command" << id << "has no handler yet";
    return Invoke(id);
}

// Invoke does not check the enabled state; only Run does.
bool CCommandTable::Invoke(int id) {
    const Entry* entry = Find(id);
    if (!entry || !entry->handler)
        return false;
    // Copy first: a handler may replace itself or the table's entries while it runs.
    Handler handler = entry->handler;
    handler();
    return true;
}

// After Detach the entry has no rule and no handler, so Query reports it disabled.
void CCommandTable::Detach(int id) {
    if (Entry* entry = Find(id)) {
        entry->handler = nullptr;
        entry->update = nullptr;
    }
}

void CCommandTable::Triggered(int id) {
    Run(id);
    // The action toggled itself when it is checkable; the rule decides the check mark.
    if (Entry* entry = Find(id))
        Apply(id, *entry);
}

// Each property is set only when it differs from the action's current value.
void CCommandTable::Apply(int id, Entry& entry) {
    const CCmdUI state = Query(id);
    QAction* action = entry.action;
    if (action->isEnabled() != state.enabled)
        action->setEnabled(state.enabled);
    if (state.checked) {
        if (!action->isCheckable())
            action->setCheckable(true);
        if (action->isChecked() != *state.checked)
            action->setChecked(*state.checked);
    } else if (action->isCheckable() && action->isChecked() && !entry.update) {
        action->setChecked(false);
    }
    if (state.text && action->text() != *state.text)
        action->setText(*state.text);
}

void CCommandTable::UpdateAll() {
    for (auto& [id, entry] : entries)
        Apply(id, entry);
}

void CCommandTable::UpdateMenu(QMenu* menu) {
    for (QAction* action : menu->actions()) {
        bool ok = false;
        const int id = action->data().toInt(&ok);
        // Actions not owned by the table, or another action carrying the same id, are left alone.
        if (Entry* entry = ok ? Find(id) : nullptr; entry && entry->action == action)
            Apply(id, *entry);
    }
}

QMenu* CCommandTable::BuildMenu(const MenuItemResource& resource, QWidget* parent) {
    auto* menu = new QMenu(ToQString(resource.text), parent);
    FillMenu(menu, resource);
    return menu;
}

void CCommandTable::FillMenu(QMenu* menu, const MenuItemResource& resource) {
    std::vector<std::pair<QAction*, QString>> texts;
    // Items whose id has no action are left out of the menu without a warning.
    for (const MenuItemResource& item : resource.items) {
        if (item.IsSeparator()) {
            menu->addSeparator();
        } else if (item.IsPopup()) {
            menu->addMenu(BuildMenu(item, menu));
        } else if (QAction* action = Action(item.id)) {
            menu->addAction(action);
            texts.emplace_back(action, ToQString(item.text));
        }
    }
    // The same command can read differently in different menus: each menu puts its own texts
    // on the shared actions while it is open, then the rules run (a rule's text wins).
    connect(menu, &QMenu::aboutToShow, this, [this, menu, texts] {
        for (const auto& [action, text] : texts)
            action->setText(text);
        UpdateMenu(menu);
    });
}

QString CCommandTable::PromptOf(const QString& promptString) {
    // Field 0 is everything before the first newline, or the whole string when there is none.
    return promptString.section(QLatin1Char('\n'), 0, 0);
}

QString CCommandTable::ToolTipOf(const QString& promptString) {
    // Without a newline, there is no tool-tip part at all.
    if (!promptString.contains(QLatin1Char('\n')))
        return QString();
    // Field 1 onward keeps everything after the first newline, later newlines included.
    QString tip = promptString.section(QLatin1Char('\n'), 1);
    // Tool tips show a doubled ampersand as one.
    tip.replace(QStringLiteral("&&"), QStringLiteral("&"));
    return tip;
}
