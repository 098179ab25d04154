#pragma once

#include <QString>

#include <optional>

// What one update rule decides about its command: enabled or not, and, where the rule says so,
// checked or not and a new menu text. A rule that leaves a field alone leaves the item as it is.
class CCmdUI {
public:
    explicit CCmdUI(int id) : id(id) {}

    void Enable(bool on = true) { enabled = on; }
    void SetCheck(bool on = true) { checked = on; }
    void SetText(const QString& newText) { text = newText; }

    int id;
    bool enabled = true;
    std::optional<bool> checked;
    std::optional<QString> text;
};
