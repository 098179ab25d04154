#pragma once

#include <QWidget>

class CHighlighter;
class QLabel;
class QLineEdit;

// The "Highlights" page of the Preferences sheet: the words that highlight a line besides the
// user's nickname. They are kept apart from the settings the other pages edit and are stored
// when applied.
class CPrefHighlights : public QWidget {
    Q_OBJECT

public:
    CPrefHighlights(CHighlighter& highlighter, QWidget* parent = nullptr);

    QLineEdit* WordsEdit() const { return wordsEdit; }
    bool IsModified() const;
    // Keeps the words; false (and the user is told on the page) when they could not be stored.
    bool Apply();

signals:
    void Modified();

private:
    CHighlighter& highlighter;
    QLineEdit* wordsEdit = nullptr;
    QLabel* problem = nullptr;
};
