/*
 * Builds the kick dialog: a labelled reason edit above OK and Cancel. Reason() reads back the
 * typed text as UTF-8, untrimmed and unchecked.
 */
#include "chat/KickDlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

CKickDlg::CKickDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Parlevox - Kick"));
    setObjectName(QStringLiteral("kickDlg%1").arg(kIdd));
    auto* label = new QLabel(QStringLiteral("Reason:"), this);
    reasonEdit = new QLineEdit(this);
    reasonEdit->setObjectName(QStringLiteral("edit1005"));
    // Room for a whole reason at the default font.
    reasonEdit->setMinimumWidth(reasonEdit->fontMetrics().averageCharWidth() * 40);
    // Makes the edit the label's buddy, the widget that a mnemonic in the label's text would
    // focus.
    label->setBuddy(reasonEdit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(reasonEdit);
    layout->addWidget(buttons);
    // The reason is what there is to type.
    reasonEdit->setFocus();
}

// Returns the reason exactly as typed, converted to UTF-8, and empty when the user typed nothing.
std::string CKickDlg::Reason() const {
    return reasonEdit->text().toStdString();
}
