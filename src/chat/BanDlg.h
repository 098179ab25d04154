#pragma once

#include <QDialog>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

class CPrompter;
class QLineEdit;
class QRadioButton;

// Dialog 157: banning users from the server, or lifting a ban: which property of the users
// (IP address, nickname or user name) is compared with a value and how, for how many minutes
// and why. The minutes must be a whole number from 1 to 2147483647 before OK closes it.
class CBanDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int kIdd = 157;
    static constexpr std::int32_t kMinMinutes = 1;
    static constexpr std::int32_t kMaxMinutes = 2147483647;

    // The prompter shows the validation messages; it must outlive the dialog.
    explicit CBanDlg(CPrompter& prompter, QWidget* parent = nullptr);

    // Puts the fields into the controls (the dialog opens with ban 1, property 0, operation 0,
    // minutes 1 and empty texts).
    void LoadFields();
    // The OK step: checks the minutes and reads the fields, or keeps the dialog open.
    void accept() override;

    // 0 un-ban, 1 ban.
    std::int32_t ban = 1;
    // 0 IP address, 1 nickname, 2 user name.
    std::int32_t property = 0;
    // 0 equal to, 1 contains, 2 starts with, 3 ends with.
    std::int32_t operation = 0;
    std::string value;
    std::int32_t minutes = 1;
    std::string reason;

    QRadioButton* BanButton(int which) const { return banButtons.at(std::size_t(which)); }
    QRadioButton* PropertyButton(int which) const { return propertyButtons.at(std::size_t(which)); }
    QRadioButton* OperationButton(int which) const {
        return operationButtons.at(std::size_t(which));
    }
    QLineEdit* ValueEdit() const { return valueEdit; }
    QLineEdit* MinutesEdit() const { return minutesEdit; }
    QLineEdit* ReasonEdit() const { return reasonEdit; }

    // The minutes a text gives, or the message that refuses it.
    struct MinutesCheck {
        std::optional<std::int32_t> minutes;
        QString message;
    };
    static MinutesCheck CheckMinutes(const QString& text);

private:
    QWidget* MakeGroups();
    QWidget* MakeEdits();
    static int Checked(const QRadioButton* const* buttons, int count);

    CPrompter& prompter;
    // In the order of their values.
    std::array<QRadioButton*, 2> banButtons{};
    std::array<QRadioButton*, 3> propertyButtons{};
    std::array<QRadioButton*, 4> operationButtons{};
    QLineEdit* valueEdit = nullptr;
    QLineEdit* minutesEdit = nullptr;
    QLineEdit* reasonEdit = nullptr;
};
