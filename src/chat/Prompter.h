#pragma once

#include "resources/StringTable.h"

#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QString>

#include <functional>
#include <vector>

// Result codes and styles of message boxes, as the commands test them.
enum PromptResult { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };
enum PromptStyle {
    MB_OK = 0x00,
    MB_OKCANCEL = 0x01,
    MB_YESNO = 0x04,
    MB_ICONSTOP = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONEXCLAMATION = 0x30,
    MB_ICONINFORMATION = 0x40,
};

// One thing shown to the user and waited for: a message box, a modal dialog or a file dialog.
struct CPrompt {
    enum class Kind { Message, Dialog, SaveFile, OpenFile };
    Kind kind = Kind::Message;
    QString caption;
    QString text;              // message text, or the file dialog's filter
    int style = MB_OK;         // message boxes
    QDialog* dialog = nullptr; // dialogs: the live dialog, for a script to fill and accept
    QString answerText;        // file dialogs: the chosen file name (empty: cancelled)
};

// The one way in which the program shows a message box or a modal dialog. Normally it shows
// the real thing; with a script set, the script answers instead and every prompt is recorded,
// so tests drive the commands that ask the user. Outside text is always shown as plain text.
//
// The whole seam lives in this header so that any library that shows windows can use it.
class CPrompter {
public:
    // Answers one prompt: a PromptResult for messages, a QDialog::DialogCode (or the dialog's
    // own result, see kUseDialogResult) for dialogs, anything for file dialogs (set answerText).
    using Script = std::function<int(CPrompt&)>;
    static constexpr int kUseDialogResult = -1;

    explicit CPrompter(QWidget* owner = nullptr) : owner(owner) {}

    void SetOwner(QWidget* window) { owner = window; }
    void SetScript(Script answer) { script = std::move(answer); }
    bool IsScripted() const { return bool(script); }
    const std::vector<CPrompt>& Shown() const { return shown; }
    void ClearShown() { shown.clear(); }

    // A message box with the application title as caption unless one is given.
    int MessageBox(const QString& text, int style = MB_OK, const QString& caption = QString()) {
        CPrompt prompt;
        prompt.kind = CPrompt::Kind::Message;
        prompt.caption = caption.isEmpty() ? DefaultCaption() : caption;
        prompt.text = text;
        prompt.style = style;
        if (script)
            return Answer(prompt);
        return ShowMessage(prompt);
    }

    // Runs a dialog modally; returns its result (QDialog::Accepted or Rejected, or done()'s code).
    int DoModal(QDialog& dialog) {
        CPrompt prompt;
        prompt.kind = CPrompt::Kind::Dialog;
        prompt.caption = dialog.windowTitle();
        prompt.dialog = &dialog;
        if (!script)
            return dialog.exec();
        dialog.setResult(QDialog::Rejected);
        const int answer = script(prompt);
        prompt.dialog = nullptr;
        shown.push_back(prompt);
        return answer == kUseDialogResult ? dialog.result() : answer;
    }

    // The Save As dialog; an empty name means the user cancelled.
    QString GetSaveFileName(const QString& caption, const QString& initialName,
                            const QString& filter) {
        CPrompt prompt;
        prompt.kind = CPrompt::Kind::SaveFile;
        prompt.caption = caption;
        prompt.text = filter;
        if (script) {
            Answer(prompt);
            return shown.back().answerText;
        }
        return QFileDialog::getSaveFileName(owner, caption, initialName, filter);
    }

    QString GetOpenFileName(const QString& caption, const QString& filter) {
        CPrompt prompt;
        prompt.kind = CPrompt::Kind::OpenFile;
        prompt.caption = caption;
        prompt.text = filter;
        if (script) {
            Answer(prompt);
            return shown.back().answerText;
        }
        return QFileDialog::getOpenFileName(owner, caption, QString(), filter);
    }

private:
    static QString DefaultCaption() {
        return LoadQString(57344); // the application title
    }

    int Answer(CPrompt& prompt) {
        const int answer = script(prompt);
        shown.push_back(prompt);
        return answer;
    }

    int ShowMessage(const CPrompt& prompt) {
        QMessageBox box(owner);
        box.setWindowTitle(prompt.caption);
        box.setTextFormat(Qt::PlainText);
        box.setText(prompt.text);
        switch (prompt.style & 0xF0) {
        case MB_ICONSTOP:
            box.setIcon(QMessageBox::Critical);
            break;
        case MB_ICONQUESTION:
            box.setIcon(QMessageBox::Question);
            break;
        case MB_ICONEXCLAMATION:
            box.setIcon(QMessageBox::Warning);
            break;
        case MB_ICONINFORMATION:
            box.setIcon(QMessageBox::Information);
            break;
        default:
            break;
        }
        switch (prompt.style & 0x0F) {
        case MB_OKCANCEL:
            box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
            break;
        case MB_YESNO:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            break;
        default:
            box.setStandardButtons(QMessageBox::Ok);
            break;
        }
        switch (box.exec()) {
        case QMessageBox::Cancel:
            return IDCANCEL;
        case QMessageBox::Yes:
            return IDYES;
        case QMessageBox::No:
            return IDNO;
        default:
            return IDOK;
        }
    }

    QWidget* owner = nullptr;
    Script script;
    std::vector<CPrompt> shown;
};
