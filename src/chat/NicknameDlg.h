#pragma once

#include <QDialog>

#include <string>

class CPrompter;
class QLineEdit;

// Dialog 160: the user's new nickname. The field holds no white space: typing or pasting any
// is answered with a message and an empty field. Empty when it opens, with the focus in it.
class CNicknameDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int kIdd = 160;
    static constexpr const char* kNoSpaces = "Spaces are not allowed in IRC nicknames ! ";

    // The prompter shows the message about white space; it must outlive the dialog.
    explicit CNicknameDlg(CPrompter& prompter, QWidget* parent = nullptr);

    std::string Nickname() const;

    QLineEdit* NicknameEdit() const { return nicknameEdit; }

    // Blank, tab, line breaks, vertical tab and form feed: what ends a word on the wire.
    static bool HasWhiteSpace(const QString& text);

private:
    void TextChanged(const QString& text);

    CPrompter& prompter;
    QLineEdit* nicknameEdit = nullptr;
};
