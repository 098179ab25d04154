#pragma once

#include <QTextEdit>

#include <string>
#include <vector>

namespace testsupport {

// The lines of a conversation pane, without the empty one after the last newline. Header-only:
// its users link the widgets library.
inline std::vector<std::string> PaneLines(const QTextEdit* pane) {
    std::vector<std::string> lines;
    for (const QString& line : pane->toPlainText().split(QLatin1Char('\n')))
        lines.push_back(line.toStdString());
    if (!lines.empty() && lines.back().empty())
        lines.pop_back();
    return lines;
}

} // namespace testsupport
