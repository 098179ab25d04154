/*
 * Builds the IRC page of the room properties: a group with the topic, keyword and limit edits, and
 * a group of mode boxes, each box kept in modeBoxes with its room mode bit. Load fills the widgets
 * and clears the four change marks. After that, only user-driven signals (textEdited, clicked,
 * LimitEdited) set the marks, because Qt's setText and setChecked emit neither textEdited nor
 * clicked. Changes reads the marks and widgets to build the list to send, and Modes lays the boxes
 * over the mode bits the page does not own. UpdateEditsEnabled has to run after every change of
 * the two use boxes so the edits follow them.
 */
#include "chat/RoomPropInfo.h"

#include "chat/LimitEdit.h"
#include "chattypes/ChatModes.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// Set by MODE +k: as long as servers take a key.
constexpr int kKeywordLength = 64;

// Gives each widget a findable object name, so id 1057 becomes "control1057".
QString ControlName(int id) {
    return QStringLiteral("control%1").arg(id);
}

// Private, secret and hidden rooms exclude one another.
constexpr std::int32_t kVisibilityModes = RoomMode::Private | RoomMode::Secret | RoomMode::Hidden;

} // namespace

CRoomPropInfo::CRoomPropInfo(QWidget* parent) : QWidget(parent) {
    // With kIdd at 184 the page is named "roomPropInfo184".
    setObjectName(QStringLiteral("roomPropInfo%1").arg(kIdd));
    setWindowTitle(QStringLiteral("IRC - Room Properties"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(MakePropertiesGroup());
    layout->addWidget(MakeModesGroup());
    layout->addStretch(1);
    // The use boxes start unchecked, so this leaves the keyword and limit edits disabled until
    // Load or a click turns them on.
    UpdateEditsEnabled();
}

QWidget* CRoomPropInfo::MakePropertiesGroup() {
    auto* group = new QGroupBox(QStringLiteral("IRC properties"), this);
    auto* grid = new QGridLayout(group);
    auto* topicLabel = new QLabel(QStringLiteral("Room &Topic"), group);
    topicEdit = new QLineEdit(group);
    topicEdit->setObjectName(ControlName(1057));
    topicLabel->setBuddy(topicEdit);
    keywordBox = new QCheckBox(QStringLiteral("Optional &Keyword"), group);
    keywordBox->setObjectName(ControlName(1095));
    keywordEdit = new QLineEdit(group);
    keywordEdit->setObjectName(ControlName(1056));
    keywordEdit->setEchoMode(QLineEdit::Password);
    keywordEdit->setMaxLength(kKeywordLength);
    limitBox = new QCheckBox(QStringLiteral("Set &Maximum Users"), group);
    limitBox->setObjectName(ControlName(1096));
    limitEdit = new CLimitEdit(group);
    limitEdit->setObjectName(ControlName(1097));
    grid->addWidget(topicLabel, 0, 0, 1, 2);
    grid->addWidget(topicEdit, 1, 0, 1, 2);
    grid->addWidget(keywordBox, 2, 0);
    grid->addWidget(keywordEdit, 2, 1);
    grid->addWidget(limitBox, 3, 0);
    grid->addWidget(limitEdit, 3, 1);
    grid->setColumnStretch(1, 1);

    // textEdited fires only for typing, not for the setText in Load, so loading a topic never
    // counts as a change.
    connect(topicEdit, &QLineEdit::textEdited, this, [this] { topicChanged = true; });
    connect(keywordEdit, &QLineEdit::textEdited, this, [this] { keywordChanged = true; });
    connect(limitEdit, &CLimitEdit::LimitEdited, this, [this] { limitChanged = true; });
    // Turning the keyword on or off changes the room's modes as well as its key.
    connect(keywordBox, &QCheckBox::clicked, this, [this] {
        modesChanged = true;
        keywordChanged = true;
        UpdateEditsEnabled();
    });
    // Turning the limit off also counts as a change, so Changes then sends a limit of 0.
    connect(limitBox, &QCheckBox::clicked, this, [this] {
        limitChanged = true;
        UpdateEditsEnabled();
    });
    return group;
}

QWidget* CRoomPropInfo::MakeModesGroup() {
    auto* group = new QGroupBox(QStringLiteral("IRC Modes"), this);
    auto* grid = new QGridLayout(group);
    // Each AddModeBox appends to modeBoxes, so the order of these calls is the order ModeBox,
    // ModeClicked, Load and Modes walk the boxes.
    grid->addWidget(AddModeBox(RoomMode::Private, 1100, QStringLiteral("&Private channel")), 0, 0);
    grid->addWidget(AddModeBox(RoomMode::Secret, 1103, QStringLiteral("&Secret channel")), 1, 0);
    grid->addWidget(AddModeBox(RoomMode::Hidden, 1104, QStringLiteral("&Hidden channel")), 2, 0);
    grid->addWidget(AddModeBox(RoomMode::Moderated, 1099, QStringLiteral("M&oderated channel")), 0,
                    1);
    grid->addWidget(
        AddModeBox(RoomMode::TopicByHostOnly, 1101, QStringLiteral("Topic settable by host o&nly")),
        1, 1);
    grid->addWidget(AddModeBox(RoomMode::InviteOnly, 1102, QStringLiteral("&Invite Only")), 2, 1);
    return group;
}

QCheckBox* CRoomPropInfo::AddModeBox(std::int32_t bit, int id, const QString& text) {
    auto* box = new QCheckBox(text, this);
    box->setObjectName(ControlName(id));
    modeBoxes.push_back({bit, box});
    // The bit is captured by value, so each box reports its own mode bit to ModeClicked.
    connect(box, &QCheckBox::clicked, this,
            [this, bit](bool checked) { ModeClicked(bit, checked); });
    return box;
}

// Linear search over the registered boxes; the first entry with an equal bit wins.
QCheckBox* CRoomPropInfo::ModeBox(std::int32_t bit) const {
    for (const ModeBoxEntry& entry : modeBoxes) {
        if (entry.bit == bit)
            return entry.box;
    }
    return nullptr;
}

void CRoomPropInfo::ModeClicked(std::int32_t bit, bool checked) {
    // Checking one visibility box unchecks the other visibility boxes, so checking Secret while
    // Private is on clears Private and Hidden. setChecked emits no clicked, so this does not
    // re-enter ModeClicked. Unchecking touches nothing else, so all three may end up off.
    if (checked && (bit & kVisibilityModes)) {
        for (const ModeBoxEntry& entry : modeBoxes) {
            if (entry.bit != bit && (entry.bit & kVisibilityModes))
                entry.box->setChecked(false);
        }
    }
    // Set on every click, including one that only unchecks a box.
    modesChanged = true;
}

void CRoomPropInfo::UpdateEditsEnabled() {
    keywordEdit->setEnabled(keywordBox->isChecked());
    limitEdit->setEnabled(limitBox->isChecked());
}

// Every setter here is programmatic and the marks are cleared at the end, so a freshly loaded page
// reports no changes.
void CRoomPropInfo::Load(const std::string& topic, std::int32_t maxMemberCount,
                         std::int32_t roomModes) {
    topicEdit->setText(QString::fromStdString(topic));
    // Puts the cursor at the start so a long topic shows its beginning.
    topicEdit->setCursorPosition(0);
    keywordBox->setChecked(false);
    keywordEdit->clear();
    limitBox->setChecked(false);
    // The server's limit is shown even though its use box starts off.
    limitEdit->SetLimit(maxMemberCount);
    for (const ModeBoxEntry& entry : modeBoxes)
        entry.box->setChecked((roomModes & entry.bit) != 0);
    modesChanged = topicChanged = keywordChanged = limitChanged = false;
    UpdateEditsEnabled();
}

bool CRoomPropInfo::LimitValid() const {
    // A limit that is not in use is always valid; one in use needs a value from the edit.
    return !limitBox->isChecked() || limitEdit->Limit().has_value();
}

std::int32_t CRoomPropInfo::Modes(std::int32_t roomModes) const {
    // Keeps the bits this page does not own and drops its own bits, then adds the bit of each
    // checked box. For example, roomModes 0x93 keeps 0x90 and drops 0x03 before the boxes' bits
    // are ORed in.
    std::int32_t modes = roomModes & ~kPageModes;
    for (const ModeBoxEntry& entry : modeBoxes) {
        if (entry.box->isChecked())
            modes |= entry.bit;
    }
    return modes;
}

RoomPropertyChanges CRoomPropInfo::Changes(std::int32_t roomModesAtOpen) const {
    RoomPropertyChanges changes;
    // The push order (Modes, Topic, Keyword, MaxMemberCount) is the order the properties are sent
    // in.
    if (modesChanged)
        changes.push_back({"Modes", CVariant::Long(Modes(roomModesAtOpen))});
    if (topicChanged)
        changes.push_back({"Topic", CVariant::String(topicEdit->text().toStdString())});
    // A keyword goes out only while its box is on. Turning the box off sends no Keyword item, only
    // the Modes item marked by the same click.
    if (keywordChanged && keywordBox->isChecked())
        changes.push_back({"Keyword", CVariant::String(keywordEdit->text().toStdString())});
    if (limitChanged) {
        // The limit is 0 when the box is off, and also when the edit holds no value; value_or
        // supplies that 0.
        const std::int32_t limit = limitBox->isChecked() ? limitEdit->Limit().value_or(0) : 0;
        changes.push_back({"MaxMemberCount", CVariant::Long(limit)});
    }
    return changes;
}
