/*
 * Shows and edits the highlighter's extra words as one line of text. The page keeps no modified
 * flag. IsModified compares the edit's text against the highlighter's current words, after the
 * text is parsed by CHighlighter::ParseWords and joined with single spaces. Apply hands the raw
 * text to the highlighter and shows a message under the field when the words could not be stored.
 */
#include "chat/PrefHighlights.h"

#include "chat/Highlighter.h"
#include "settings/Registry.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

CPrefHighlights::CPrefHighlights(CHighlighter& highlighter, QWidget* parent)
    : QWidget(parent), highlighter(highlighter) {
    setObjectName(QStringLiteral("highlightsPage"));
    setWindowTitle(QStringLiteral("Highlights"));
    auto* explanation = new QLabel(
        QStringLiteral("Lines that name you are highlighted and mark their tab. These words "
                       "do the same (separate them with spaces or commas; case is ignored):"),
        this);
    explanation->setWordWrap(true);
    wordsEdit = new QLineEdit(highlighter.WordsText(), this);
    wordsEdit->setObjectName(QStringLiteral("highlightWords"));
    // The registry keeps string values up to this length.
    wordsEdit->setMaxLength(int(kMaxStringValueLength));
    explanation->setBuddy(wordsEdit);
    problem = new QLabel(this);
    problem->setWordWrap(true);
    problem->hide();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(explanation);
    layout->addWidget(wordsEdit);
    layout->addWidget(problem);
    layout->addStretch();
    // Each edit is forwarded as Modified, so the sheet re-checks its Apply button on every
    // keystroke.
    connect(wordsEdit, &QLineEdit::textChanged, this, &CPrefHighlights::Modified);
}

bool CPrefHighlights::IsModified() const {
    // Because the text is normalized first, differences that ParseWords drops, such as extra
    // separators, do not count as a change.
    return CHighlighter::ParseWords(wordsEdit->text()).join(u' ') != highlighter.WordsText();
}

bool CPrefHighlights::Apply() {
    if (!IsModified())
        return true;
    // The highlighter receives the unparsed text; its return value decides whether the message is
    // shown.
    const bool stored = highlighter.SetWordsText(wordsEdit->text());
    problem->setText(stored ? QString()
                            : QStringLiteral("The words apply now but could not be stored."));
    problem->setVisible(!stored);
    // Emitted after storing, so the sheet re-checks Apply against the words now held.
    emit Modified();
    return stored;
}
