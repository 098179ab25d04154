/*
 * Builds a one-field dialog whose OK button follows whether the field is empty; the preset text
 * starts fully selected.
 */
#include "chat/AwayTextDlg.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CAwayTextDlg::CAwayTextDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Away Text"));
    setObjectName(QStringLiteral("awayTextDlg%1").arg(kIdd));
    textEdit = new QLineEdit(this);
    textEdit->setObjectName(QStringLiteral("edit%1").arg(kIdd));
    // Input beyond the length limit is refused by the field itself, so AwayText never returns more
    // than kMaxLength characters.
    textEdit->setMaxLength(kMaxLength);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    okButton = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Every text change re-evaluates OK, including the change SetAwayText makes.
    connect(textEdit, &QLineEdit::textChanged, this, &CAwayTextDlg::UpdateOk);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(textEdit);
    layout->addWidget(buttons);
    SetAwayText(kPreset);
    // Sets OK's starting state explicitly once the preset is in place.
    UpdateOk();
}

std::string CAwayTextDlg::AwayText() const {
    // toStdString converts the text to UTF-8.
    return textEdit->text().toStdString();
}

void CAwayTextDlg::SetAwayText(const std::string& text) {
    textEdit->setText(QString::fromStdString(text));
    // With everything selected, the first keystroke replaces the preset.
    textEdit->selectAll();
}

void CAwayTextDlg::UpdateOk() {
    okButton->setEnabled(!textEdit->text().isEmpty());
}
