#pragma once

#include <QDialog>

#include <string>

class QLineEdit;

// Dialog 130: the name of a room to enter and its optional key.
class CEnterRoomDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int kIdd = 130;

    explicit CEnterRoomDlg(QWidget* parent = nullptr);

    // Puts the remembered name into the field before the dialog is shown: a dialog shown again
    // after a refused name offers the example name instead of the refused one.
    void Prepare();

    // Reads the fields into roomName and password (the OK step's data exchange).
    void TakeFields();

    std::string roomName;
    std::string password;

    QLineEdit* NameEdit() const { return nameEdit; }
    QLineEdit* PasswordEdit() const { return passwordEdit; }

    void accept() override;

private:
    QLineEdit* nameEdit = nullptr;
    QLineEdit* passwordEdit = nullptr;
};

// Checks a room name typed by the user: 0 when it is accepted, otherwise the number of the
// message that refuses it (62324 bad beginning, 62325 a blank in the name).
int RoomNameProblem(const std::string& name);
