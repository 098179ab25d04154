#pragma once

#include "REdit.h"

// The pane in which the user types. Everything in it is in the input text style; Enter,
// Ctrl+Enter and Alt+Enter never become text but go to the window's Send, Action and Whisper
// commands.
class CInputREdit : public CREdit {
    Q_OBJECT

public:
    static constexpr int kInputPopup = 2;
    static constexpr int kDefaultTextLimit = 475;

    explicit CInputREdit(const CChatSettings& settings, QWidget* parent = nullptr);

    // Pastes the clipboard's text at the selection in the input style.
    void Paste();
    // Rebuilds the character formats from the live settings, sets the background and puts all
    // text in the input style, keeping the caret where it is.
    void Restyle(ColorRef background);

    // The most characters the user can put into the pane by typing or pasting.
    int TextLimit() const { return textLimit; }
    void SetTextLimit(int limit);

    // The pane's text as the user typed it.
    std::string Text() const;

signals:
    void ContextMenuRequested(int popupIndex, const QPoint& globalPos);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    // How many characters can still go in when the selection is replaced.
    int Room() const;
    void UseInputStyle();
    void ApplyInputStyle(int from, int to);

    int textLimit = kDefaultTextLimit;
};
