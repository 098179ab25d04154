/*
 * Builds the invite dialog: a labelled nickname edit above OK and Cancel. Nickname() reads back
 * whatever was typed as UTF-8, with no trimming or checking here.
 */
#include "chat/InviteDlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

CInviteDlg::CInviteDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Invite user"));
    setObjectName(QStringLiteral("inviteDlg%1").arg(kIdd));
    auto* label = new QLabel(QStringLiteral("Nickname"), this);
    nicknameEdit = new QLineEdit(this);
    nicknameEdit->setObjectName(QStringLiteral("edit1085"));
    // Room for a whole nickname at the default font.
    nicknameEdit->setMinimumWidth(nicknameEdit->fontMetrics().averageCharWidth() * 30);
    // Makes the edit the label's buddy, the widget that a mnemonic in the label's text would
    // focus.
    label->setBuddy(nicknameEdit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(nicknameEdit);
    layout->addWidget(buttons);
    // The edit gets the focus, since the nickname is the only thing to type.
    nicknameEdit->setFocus();
}

// Returns the text exactly as typed, converted to UTF-8, and empty when nothing was typed.
std::string CInviteDlg::Nickname() const {
    return nicknameEdit->text().toStdString();
}
