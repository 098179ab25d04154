/*
 * Builds the ban dialog from three radio groups and three labelled fields, and fills them from the
 * public members. On OK the choices are copied back only after the minutes field passes
 * CheckMinutes. Radio choices are stored as indexes within each group, in the order of their
 * texts. A rejected minutes value keeps the dialog open with a message and leaves every member
 * untouched.
 */
#include "chat/BanDlg.h"

#include "chat/Prompter.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <initializer_list>

namespace {

// Control ids of the radio buttons, in the order of the values they stand for.
constexpr int kBanIds[] = {1017, 1016};
// Each id array must have as many entries as its group has texts.
constexpr int kPropertyIds[] = {1007, 1006, 1008};
constexpr int kOperationIds[] = {1013, 1010, 1012, 1011};

// texts must hold exactly N entries, because buttons[i] and ids[i] are indexed without checks.
template <std::size_t N>
QGroupBox* RadioGroup(const QString& title, std::initializer_list<const char*> texts,
                      const int (&ids)[N], std::array<QRadioButton*, N>& buttons, QWidget* parent) {
    auto* group = new QGroupBox(title, parent);
    auto* layout = new QVBoxLayout(group);
    std::size_t i = 0;
    for (const char* text : texts) {
        buttons[i] = new QRadioButton(QString::fromLatin1(text), group);
        buttons[i]->setObjectName(QStringLiteral("radio%1").arg(ids[i]));
        layout->addWidget(buttons[i]);
        ++i;
    }
    return group;
}

QLineEdit* LabelledEdit(QGridLayout* grid, int row, const QString& label, int id, QWidget* parent) {
    auto* text = new QLabel(label, parent);
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QStringLiteral("edit%1").arg(id));
    text->setBuddy(edit);
    // Each field takes two grid rows, the label above the edit: field 1 uses rows 2 and 3.
    grid->addWidget(text, row * 2, 0);
    grid->addWidget(edit, row * 2 + 1, 0);
    return edit;
}

} // namespace

CBanDlg::CBanDlg(CPrompter& prompter, QWidget* parent) : QDialog(parent), prompter(prompter) {
    setWindowTitle(QStringLiteral("Parlevox - Ban & Un-Ban"));
    setObjectName(QStringLiteral("banDlg%1").arg(kIdd));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(MakeGroups());
    layout->addWidget(MakeEdits());
    layout->addWidget(buttons);
    // Runs after every group and edit exists, since it touches all of them.
    LoadFields();
    // The value is what the user has to type; the choices above keep their defaults.
    valueEdit->setFocus();
}

QWidget* CBanDlg::MakeGroups() {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(
        RadioGroup(QStringLiteral("What !!"), {"&Un-Ban", "&Ban"}, kBanIds, banButtons, row), 0,
        Qt::AlignTop);
    layout->addWidget(RadioGroup(QStringLiteral("Property"),
                                 {"&IP Address", "&Nickname", "&User Name"}, kPropertyIds,
                                 propertyButtons, row),
                      0, Qt::AlignTop);
    layout->addWidget(RadioGroup(QStringLiteral("Operation"),
                                 {"E&qual to", "&Contains", "&Starts With", "&Ends With"},
                                 kOperationIds, operationButtons, row),
                      0, Qt::AlignTop);
    return row;
}

QWidget* CBanDlg::MakeEdits() {
    auto* box = new QWidget(this);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    valueEdit = LabelledEdit(grid, 0, QStringLiteral("Value:"), 1009, box);
    minutesEdit = LabelledEdit(grid, 1, QStringLiteral("For How Many Minutes ?"), 1014, box);
    reasonEdit = LabelledEdit(grid, 2, QStringLiteral("Reason ?"), 1005, box);
    return box;
}

void CBanDlg::LoadFields() {
    // at() throws std::out_of_range when a stored index falls outside its group.
    banButtons.at(std::size_t(ban))->setChecked(true);
    propertyButtons.at(std::size_t(property))->setChecked(true);
    operationButtons.at(std::size_t(operation))->setChecked(true);
    valueEdit->setText(QString::fromStdString(value));
    minutesEdit->setText(QString::number(minutes));
    reasonEdit->setText(QString::fromStdString(reason));
}

// Returns the index of the first checked button, or 0 when none is checked.
int CBanDlg::Checked(const QRadioButton* const* buttons, int count) {
    for (int i = 0; i < count; ++i) {
        if (buttons[i]->isChecked())
            return i;
    }
    return 0;
}

CBanDlg::MinutesCheck CBanDlg::CheckMinutes(const QString& text) {
    // After trimming, only an optional sign followed by digits passes: "  +15 " passes, while
    // "1.5" or an empty field get the integer message.
    static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]+$"));
    const QString number = text.trimmed();
    if (!integer.match(number).hasMatch())
        return {std::nullopt, QStringLiteral("Please enter an integer.")};
    // Too many digits for any integer is a number out of range all the same.
    bool fits = false;
    // toLongLong fails on values beyond 64 bits, and these then get the range message, not the
    // integer one.
    const qlonglong parsed = number.toLongLong(&fits);
    // Both bounds are inclusive.
    if (fits && parsed >= kMinMinutes && parsed <= kMaxMinutes)
        return {std::int32_t(parsed), QString()};
    return {std::nullopt, QStringLiteral("Please enter an integer between %1 and %2.")
                              .arg(kMinMinutes)
                              .arg(kMaxMinutes)};
}

void CBanDlg::accept() {
    const MinutesCheck check = CheckMinutes(minutesEdit->text());
    // On failure nothing is stored and the dialog stays open with the minutes field selected.
    if (!check.minutes) {
        prompter.MessageBox(check.message, MB_OK | MB_ICONEXCLAMATION);
        minutesEdit->setFocus();
        minutesEdit->selectAll();
        return;
    }
    ban = Checked(banButtons.data(), int(banButtons.size()));
    property = Checked(propertyButtons.data(), int(propertyButtons.size()));
    operation = Checked(operationButtons.data(), int(operationButtons.size()));
    value = valueEdit->text().toStdString();
    minutes = *check.minutes;
    reason = reasonEdit->text().toStdString();
    // The dialog closes only after every member has been set.
    QDialog::accept();
}
