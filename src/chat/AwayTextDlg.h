#pragma once

#include <QDialog>

#include <string>

class QLineEdit;
class QPushButton;

// Dialog 199 "Away Text": the reason the user gives for being away. OK is enabled only while
// the field holds at least one character. It opens with "Gone Fishing" every time.
class CAwayTextDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int kIdd = 199;
    static constexpr const char* kPreset = "Gone Fishing";
    // As much as the input pane takes: the reason goes to every open room.
    static constexpr int kMaxLength = 475;

    explicit CAwayTextDlg(QWidget* parent = nullptr);

    std::string AwayText() const;
    void SetAwayText(const std::string& text);

    QLineEdit* TextEdit() const { return textEdit; }
    QPushButton* OkButton() const { return okButton; }

private:
    void UpdateOk();

    QLineEdit* textEdit = nullptr;
    QPushButton* okButton = nullptr;
};
