/*
 * Builds the room-key dialog: one masked line edit in a form above OK and Cancel. Key and SetKey
 * convert between that edit's text and a std::string, so the key lives only in the edit.
 */
#include "chat/PasswordDlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

CPasswordDlg::CPasswordDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Parlevox - Password"));
    // The dialog number is appended to the name, giving "passwordDlg142".
    setObjectName(QStringLiteral("passwordDlg%1").arg(kIdd));
    keyEdit = new QLineEdit(this);
    keyEdit->setObjectName(QStringLiteral("edit1001"));
    // Password echo mode masks what is shown only; Key still returns the plain text.
    keyEdit->setEchoMode(QLineEdit::Password);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Password: "), keyEdit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

std::string CPasswordDlg::Key() const {
    return keyEdit->text().toStdString();
}

void CPasswordDlg::SetKey(const std::string& key) {
    keyEdit->setText(QString::fromStdString(key));
}
