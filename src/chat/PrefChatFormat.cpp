/*
 * Builds the Format preferences page and keeps its controls in step with the sheet's working copy
 * of the format settings. The constructor lays out four groups, the wrap and delimiter groups from
 * the tables below. Each control's click handler writes the working copy's flags word or delimiter
 * at once, then marks the page modified, which emits Modified for the sheet. Open loads the
 * controls from the working copy, and the opening flag keeps that load from counting as a change.
 * Apply copies the whole working copy into the live settings and clears the mark.
 */
#include "chat/PrefChatFormat.h"

#include "chat/PreferenceSheet.h"
#include "settings/ChatSettings.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// One row of the message-format group: the flag bit its radio button sets, the numeric suffixes of
// the button's and icon's object names, the label and the icon resource path.
struct WrapMode {
    std::uint32_t bit;
    int id;
    int iconId;
    const char* text;
    const char* icon;
};
// Row order is the order of wrapButtons and the order Open scans, so when several wrap bits are
// set the earliest row wins. For example, flags holding both FormatWrapRight and FormatWrapBelow
// show Wrap Right.
constexpr WrapMode kWrapModes[] = {
    {FormatSameLine, 406, 409,
     "&Same Line (message appears on the same line as the information display)",
     ":/icons/wrap-same-line.svg"},
    {FormatWrapRight, 407, 410, "Wrap &Right (message appears next to information display)",
     ":/icons/wrap-right.svg"},
    {FormatWrapBelow, 408, 411, "Wrap &Below (message appears below information display)",
     ":/icons/wrap-below.svg"},
};

// Laid out in two columns, left column first; the six act as one group.
struct DelimiterChoice {
    // The value written to the working copy's delimiter and tested bitwise in Open.
    std::int32_t code;
    int id;
    const char* text;
};
// DelimiterButton and DelimiterClicked match codes against this table, so a code not listed here
// finds no button.
constexpr DelimiterChoice kDelimiters[] = {
    {DelimiterParentheses, 1061, "Parens (  )"},
    {DelimiterAngleBrackets, 1062, "Angle  <  >"},
    {DelimiterSquareBrackets, 1064, "Square [  ]"},
    {DelimiterCurlyBraces, 1063, "Curly {  }"},
    {DelimiterColon, 1065, "Colon :"},
    {DelimiterArrow, 1066, "Arrow ->"},
};

// Joins a kind and a number into an object name; Id("check", 403) gives "check403".
QString Id(const char* kind, int id) {
    return QStringLiteral("%1%2").arg(QLatin1String(kind)).arg(id);
}

} // namespace

// Groups stack top to bottom in call order; the closing stretch keeps them at the top when the
// page is taller than they need.
CPrefChatFormat::CPrefChatFormat(CPreferenceSheet& sheet) : sheet(sheet) {
    setObjectName(Id("page", kIdd));
    setWindowTitle(QStringLiteral("Format"));
    auto* layout = new QVBoxLayout(this);
    BuildInformationGroup(layout);
    BuildWrapGroup(layout);
    BuildDelimiterGroup(layout);
    BuildRoomTextGroup(layout);
    layout->addStretch(1);
}

void CPrefChatFormat::BuildInformationGroup(QVBoxLayout* layout) {
    auto* group = new QGroupBox(QStringLiteral("Information display"), this);
    group->setObjectName(Id("group", 401));
    dateBox = new QCheckBox(QStringLiteral("&Date"), group);
    dateBox->setObjectName(Id("check", 403));
    timeBox = new QCheckBox(QStringLiteral("&Time"), group);
    timeBox->setObjectName(Id("check", 404));
    auto* row = new QHBoxLayout(group);
    row->addWidget(dateBox);
    row->addWidget(timeBox);
    row->addStretch(1);
    // clicked is emitted only for user clicks, not for setChecked, so Open's loading never reaches
    // FlagClicked. The handler reads the box's state after the click.
    connect(dateBox, &QCheckBox::clicked, this, [this] { FlagClicked(FormatShowDate, dateBox); });
    connect(timeBox, &QCheckBox::clicked, this, [this] { FlagClicked(FormatShowTime, timeBox); });
    layout->addWidget(group);
}

void CPrefChatFormat::BuildWrapGroup(QVBoxLayout* layout) {
    auto* group = new QGroupBox(QStringLiteral("Message format"), this);
    group->setObjectName(Id("group", 405));
    auto* grid = new QGridLayout(group);
    // The same index fills wrapButtons and reads the table, which keeps WrapButton(index) aligned
    // with kWrapModes.
    for (std::size_t i = 0; i < std::size(kWrapModes); ++i) {
        const WrapMode& mode = kWrapModes[i];
        auto* icon = new QLabel(group);
        icon->setObjectName(Id("icon", mode.iconId));
        // The icon resource is rendered as a 32 by 32 pixmap.
        icon->setPixmap(QIcon(QString::fromLatin1(mode.icon)).pixmap(QSize(32, 32)));
        auto* button = new QRadioButton(QString::fromLatin1(mode.text), group);
        button->setObjectName(Id("radio", mode.id));
        wrapButtons[i] = button;
        grid->addWidget(icon, int(i), 0);
        grid->addWidget(button, int(i), 1);
        // The bit is captured by value, so each button keeps its own row's bit after the loop
        // ends.
        connect(button, &QRadioButton::clicked, this, [this, bit = mode.bit] { WrapClicked(bit); });
    }
    grid->setColumnStretch(1, 1);
    layout->addWidget(group);
}

void CPrefChatFormat::BuildDelimiterGroup(QVBoxLayout* layout) {
    auto* group = new QGroupBox(QStringLiteral("Nickname Delimeters"), this);
    group->setObjectName(QStringLiteral("groupDelimiters"));
    auto* grid = new QGridLayout(group);
    for (std::size_t i = 0; i < std::size(kDelimiters); ++i) {
        const DelimiterChoice& choice = kDelimiters[i];
        auto* button = new QRadioButton(QString::fromLatin1(choice.text), group);
        button->setObjectName(Id("radio", choice.id));
        delimiterButtons[i] = button;
        // Two columns, filled down the first one, so Tab and the arrows run top to bottom.
        grid->addWidget(button, int(i % 3), int(i / 3));
        connect(button, &QRadioButton::clicked, this,
                [this, code = choice.code] { DelimiterClicked(code); });
    }
    layout->addWidget(group);
}

void CPrefChatFormat::BuildRoomTextGroup(QVBoxLayout* layout) {
    auto* group = new QGroupBox(QStringLiteral("Room Translation Display"), this);
    group->setObjectName(QStringLiteral("groupRoomText"));
    roomTextBox = new QCheckBox(QStringLiteral("\"Room Text\" on the View menu is on by default "
                                               "(translated text being sent to the room is "
                                               "displayed by default)"),
                                group);
    roomTextBox->setObjectName(Id("check", 1106));
    auto* box = new QVBoxLayout(group);
    box->addWidget(roomTextBox);
    connect(roomTextBox, &QCheckBox::clicked, this,
            [this] { FlagClicked(FormatRoomTextDefault, roomTextBox); });
    layout->addWidget(group);
}

// Linear search of the six entries. Zero or a multi-bit value such as 3 matches no entry and
// returns null.
QRadioButton* CPrefChatFormat::DelimiterButton(std::int32_t code) const {
    for (std::size_t i = 0; i < std::size(kDelimiters); ++i)
        if (kDelimiters[i].code == code)
            return delimiterButtons[i];
    return nullptr;
}

// The check boxes and the wrap button are loaded with setChecked, which emits no clicked, so
// nothing here writes back. If no wrap bit is set, no wrap button is checked.
void CPrefChatFormat::Open() {
    opening = true;
    opened = true;
    const CFormatData& format = sheet.Working().format;
    const std::uint32_t flags = format.FormatFlags();
    dateBox->setChecked((flags & FormatShowDate) != 0);
    timeBox->setChecked((flags & FormatShowTime) != 0);
    roomTextBox->setChecked((flags & FormatRoomTextDefault) != 0);
    for (std::size_t i = 0; i < std::size(kWrapModes); ++i) {
        if (flags & kWrapModes[i].bit) {
            wrapButtons[i]->setChecked(true);
            break;
        }
    }
    // The bits are tested in kShowOrder's order. A stored 3 holds bits 1 and 2; 2 is tested first,
    // so the button for 2 is checked. DelimiterClicked also rewrites the working copy's delimiter
    // from 3 to 2.
    for (std::int32_t code : kShowOrder) {
        if (format.delimiter & code) {
            DelimiterClicked(code);
            break;
        }
    }
    // A stored delimiter without any known bit shows no button checked.
    opening = false;
}

// ApplyWorkingCopy copies the whole working copy, so edits made on the sheet's other pages go live
// too. Only this page's mark is cleared.
void CPrefChatFormat::Apply() {
    sheet.ApplyWorkingCopy();
    modified = false;
}

void CPrefChatFormat::FlagClicked(std::uint32_t bit, const QCheckBox* box) {
    CFormatData& format = sheet.Working().format;
    std::uint32_t flags = format.FormatFlags();
    // Example: flags 0x5 with bit 0x4 and the box now unchecked gives 0x5 & ~0x4 = 0x1; all other
    // bits stay as they were.
    flags = box->isChecked() ? (flags | bit) : (flags & ~bit);
    format.SetFormatFlags(flags);
    MarkModified();
}

void CPrefChatFormat::WrapClicked(std::uint32_t bit) {
    CFormatData& format = sheet.Working().format;
    // Afterwards only the clicked bit is set among the three wrap bits. Flags outside those three
    // are kept.
    const std::uint32_t others = (FormatSameLine | FormatWrapRight | FormatWrapBelow) & ~bit;
    format.SetFormatFlags((format.FormatFlags() & ~others) | bit);
    MarkModified();
}

void CPrefChatFormat::DelimiterClicked(std::int32_t code) {
    // Every button's state is set explicitly, so only the matching button stays checked; a code
    // missing from the table unchecks them all.
    delimiter = code;
    for (std::size_t i = 0; i < std::size(kDelimiters); ++i)
        delimiterButtons[i]->setChecked(kDelimiters[i].code == code);
    // A single code replaces the stored value, including any value that held several bits.
    sheet.Working().format.delimiter = code;
    // While Open runs, the rewrite comes from loading, not from the user, so the page stays
    // unmarked.
    if (!opening)
        MarkModified();
}

// The sheet connects Modified to UpdateApply, which enables its Apply button.
void CPrefChatFormat::MarkModified() {
    modified = true;
    emit Modified();
}
