#pragma once

#include <QDialog>

#include <string>

class QLineEdit;

// Dialog 191: the nickname of a user to invite into the current room. Empty when it opens;
// whatever is typed is what is sent.
class CInviteDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int kIdd = 191;

    explicit CInviteDlg(QWidget* parent = nullptr);

    std::string Nickname() const;

    QLineEdit* NicknameEdit() const { return nicknameEdit; }

private:
    QLineEdit* nicknameEdit = nullptr;
};
