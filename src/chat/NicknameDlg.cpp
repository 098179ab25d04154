/*
 * A modal dialog that asks for a new nickname in one line edit with OK and Cancel. Each edit is
 * checked for white space. When any is found, the user is told and the whole field is emptied;
 * Nickname returns whatever the field holds when read.
 */
#include "chat/NicknameDlg.h"

#include "chat/Prompter.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

CNicknameDlg::CNicknameDlg(CPrompter& prompter, QWidget* parent)
    : QDialog(parent), prompter(prompter) {
    setWindowTitle(QStringLiteral("Change Nickname"));
    // Named after the dialog's kIdd; the edit keeps a fixed object name too.
    setObjectName(QStringLiteral("nicknameDlg%1").arg(kIdd));
    auto* label = new QLabel(QStringLiteral("New Nickname"), this);
    nicknameEdit = new QLineEdit(this);
    nicknameEdit->setObjectName(QStringLiteral("edit1036"));
    // Room for a whole nickname at the default font.
    nicknameEdit->setMinimumWidth(nicknameEdit->fontMetrics().averageCharWidth() * 30);
    label->setBuddy(nicknameEdit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(nicknameEdit, &QLineEdit::textChanged, this, &CNicknameDlg::TextChanged);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(nicknameEdit);
    layout->addWidget(buttons);
    nicknameEdit->setFocus();
}

std::string CNicknameDlg::Nickname() const {
    return nicknameEdit->text().toStdString();
}

// Checks only the six ASCII white-space characters; other Unicode spaces pass.
bool CNicknameDlg::HasWhiteSpace(const QString& text) {
    for (const QChar c : text) {
        switch (c.unicode()) {
        case ' ':
        case '\t':
        case '\n':
        case '\v':
        case '\f':
        case '\r':
            return true;
        default:
            break;
        }
    }
    return false;
}

void CNicknameDlg::TextChanged(const QString& text) {
    if (!HasWhiteSpace(text))
        return;
    // The whole text is cleared, not just the space typed.
    prompter.MessageBox(QString::fromLatin1(kNoSpaces));
    // Clearing changes the text again, to one without white space.
    nicknameEdit->selectAll();
    // Deleting the selection fires textChanged again with empty text, which has no white space, so
    // the handler returns at once.
    nicknameEdit->del();
    nicknameEdit->setFocus();
}
