#include "InputREdit.h"

#include "DisplayFormats.h"

#include "settings/TextFormatData.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTextCursor>

#include <algorithm>

namespace {

bool IsEnter(const QKeyEvent* key) {
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

// Enter in any of the forms the window turns into Send, Whisper or Action.
bool IsCommandEnter(const QKeyEvent* key) {
    if (!IsEnter(key))
        return false;
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    return mods == Qt::NoModifier || mods == Qt::ControlModifier || mods == Qt::AltModifier;
}

// Whether a key's text puts characters into the pane (as opposed to Backspace, Delete, Escape).
bool InsertsText(const QString& text) {
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.isPrint() || c == QLatin1Char('\t'); });
}

} // namespace

CInputREdit::CInputREdit(const CChatSettings& settings, QWidget* parent)
    : CREdit(settings, parent) {
    setContextMenuPolicy(Qt::PreventContextMenu);
    UseInputStyle();
}

std::string CInputREdit::Text() const {
    return toPlainText().toStdString();
}

void CInputREdit::SetTextLimit(int limit) {
    textLimit = std::max(0, limit);
}

int CInputREdit::Room() const {
    const QTextCursor cursor = textCursor();
    const int selected = cursor.selectionEnd() - cursor.selectionStart();
    return std::max(0, textLimit - (TextLength() - selected));
}

void CInputREdit::UseInputStyle() {
    mergeCurrentCharFormat(CDisplayFormats::Shared().CharFormat(StyleInput));
}

void CInputREdit::ApplyInputStyle(int from, int to) {
    QTextCursor cursor(document());
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    cursor.mergeCharFormat(CDisplayFormats::Shared().CharFormat(StyleInput));
}

void CInputREdit::Paste() {
    const int start = textCursor().selectionStart();
    paste();
    ApplyInputStyle(start, textCursor().position());
}

void CInputREdit::Restyle(ColorRef background) {
    CDisplayFormats::Shared().RebuildCharFormats(Settings());
    SetBackgroundColor(background);
    UseInputStyle();
    // Restyling works on its own cursor, so the caret and the selection stay as they are.
    ApplyInputStyle(0, TextLength());
}

bool CInputREdit::event(QEvent* event) {
    // The text control claims Enter for itself; the window's accelerators must get it instead.
    if (event->type() == QEvent::ShortcutOverride &&
        IsCommandEnter(static_cast<QKeyEvent*>(event))) {
        event->ignore();
        return true;
    }
    return CREdit::event(event);
}

void CInputREdit::keyPressEvent(QKeyEvent* event) {
    // A message is one line: no form of Enter becomes a line break in it.
    if (IsEnter(event)) {
        event->ignore();
        return;
    }
    if (InsertsText(event->text()) && event->text().size() > Room()) {
        QApplication::beep();
        event->accept();
        return;
    }
    UseInputStyle();
    CREdit::keyPressEvent(event);
}

void CInputREdit::inputMethodEvent(QInputMethodEvent* event) {
    const int room = Room() + std::max(0, event->replacementLength());
    if (event->commitString().size() <= room) {
        UseInputStyle();
        CREdit::inputMethodEvent(event);
        return;
    }
    QInputMethodEvent fitted(event->preeditString(), event->attributes());
    fitted.setCommitString(event->commitString().left(room), event->replacementStart(),
                           event->replacementLength());
    UseInputStyle();
    CREdit::inputMethodEvent(&fitted);
}

void CInputREdit::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        setFocus(Qt::MouseFocusReason);
        emit ContextMenuRequested(kInputPopup,
                                  viewport()->mapToGlobal(event->position().toPoint()));
    }
    CREdit::mousePressEvent(event);
}

bool CInputREdit::canInsertFromMimeData(const QMimeData* source) const {
    return source && source->hasText();
}

void CInputREdit::insertFromMimeData(const QMimeData* source) {
    if (!source || !source->hasText())
        return;
    // Only the plain text comes in, cut to what still fits, in the input style.
    const QString text = source->text().left(Room());
    QTextCursor cursor = textCursor();
    cursor.insertText(text, CDisplayFormats::Shared().CharFormat(StyleInput));
    setTextCursor(cursor);
}
