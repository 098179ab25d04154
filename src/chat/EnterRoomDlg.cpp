/*
 * Builds the room dialog as a form of two line edits, the second masked, over OK and Cancel.
 * Prepare fills the fields before the dialog shows, and accept copies them into roomName and
 * password before it closes.
 */
#include "chat/EnterRoomDlg.h"

#include "resources/StringTable.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
constexpr int IDS_EXAMPLE_ROOM = 33002;
constexpr int IDS_ROOM_NAME_BEGIN = 62324;
constexpr int IDS_ROOM_NAME_BLANK = 62325;
} // namespace

CEnterRoomDlg::CEnterRoomDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Parlevox - Enter Room"));
    setObjectName(QStringLiteral("enterRoomDlg%1").arg(kIdd));
    nameEdit = new QLineEdit(this);
    nameEdit->setObjectName(QStringLiteral("edit1000"));
    passwordEdit = new QLineEdit(this);
    passwordEdit->setObjectName(QStringLiteral("edit1002"));
    passwordEdit->setEchoMode(QLineEdit::Password);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Room"), nameEdit);
    form->addRow(QStringLiteral("Password"), passwordEdit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

void CEnterRoomDlg::Prepare() {
    // A non-empty remembered name makes the field show the string table's example name instead; an
    // empty one leaves the field blank.
    if (!roomName.empty())
        nameEdit->setText(LoadQString(IDS_EXAMPLE_ROOM));
    else
        nameEdit->clear();
    passwordEdit->setText(QString::fromStdString(password));
}

void CEnterRoomDlg::TakeFields() {
    roomName = nameEdit->text().toStdString();
    password = passwordEdit->text().toStdString();
}

void CEnterRoomDlg::accept() {
    // The fields are read first, so roomName and password hold the typed text when exec returns
    // Accepted; Cancel leaves them unchanged.
    TakeFields();
    QDialog::accept();
}

int RoomNameProblem(const std::string& name) {
    // "#a" passes; "%#" alone or "room" gives IDS_ROOM_NAME_BEGIN; "#a b" gives
    // IDS_ROOM_NAME_BLANK.
    const bool plain = name.size() >= 2 && name[0] == '#';
    const bool extended = name.size() >= 3 && name.compare(0, 2, "%#") == 0;
    if (!plain && !extended)
        return IDS_ROOM_NAME_BEGIN;
    if (name.find(' ') != std::string::npos)
        return IDS_ROOM_NAME_BLANK;
    return 0;
}
