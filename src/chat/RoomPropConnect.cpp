/*
 * Builds the IRCX room properties page from three group boxes, fills it with Load, and reports
 * through Changes only the fields the user touched. Each edit's textEdited signal and the combo's
 * activated signal set a change mark. Both fire on user action, not on setText or setCurrentIndex,
 * so Load can fill the controls and then clear the marks. Changes turns the marked fields into
 * name and value pairs in a fixed order.
 */
#include "chat/RoomPropConnect.h"

#include "translation/Languages.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// IRCX: keys are at most 31 characters, the join and parting messages at most 255.
constexpr int kKeyLength = 31;
constexpr int kMessageLength = 255;

// Builds an object name from a numeric id: 1106 becomes "control1106".
QString ControlName(int id) {
    return QStringLiteral("control%1").arg(id);
}

// Each label is made the buddy of its edit, so the '&' letter in the label text moves focus to the
// edit. maxLength caps what can be typed.
QLineEdit* AddLabelledEdit(QGroupBox* group, QVBoxLayout* layout, const QString& label, int id,
                           int maxLength) {
    auto* text = new QLabel(label, group);
    auto* edit = new QLineEdit(group);
    edit->setObjectName(ControlName(id));
    edit->setMaxLength(maxLength);
    text->setBuddy(edit);
    layout->addWidget(text);
    layout->addWidget(edit);
    return edit;
}

} // namespace

CRoomPropConnect::CRoomPropConnect(QWidget* parent) : QWidget(parent) {
    // The object name carries kIdd, giving "roomPropConnect182".
    setObjectName(QStringLiteral("roomPropConnect%1").arg(kIdd));
    setWindowTitle(QStringLiteral("IRCX - Room Properties"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(MakePasswordsGroup());
    layout->addWidget(MakeSalutationsGroup());
    layout->addWidget(MakeLanguageGroup());
    // The stretch keeps the three boxes at the top when the page is taller than they need.
    layout->addStretch(1);
}

QWidget* CRoomPropConnect::MakePasswordsGroup() {
    auto* group = new QGroupBox(QStringLiteral("IRCX Passwords"), this);
    auto* layout = new QVBoxLayout(group);
    hostKeyEdit = AddLabelledEdit(group, layout, QStringLiteral("Host Ke&yword"), 1106, kKeyLength);
    ownerKeyEdit =
        AddLabelledEdit(group, layout, QStringLiteral("O&wner Keyword"), 1105, kKeyLength);
    // A key counts as changed once edited, even if the user types it back to what it was. Clearing
    // it sends an empty value.
    connect(hostKeyEdit, &QLineEdit::textEdited, this, [this] { hostKeyChanged = true; });
    connect(ownerKeyEdit, &QLineEdit::textEdited, this, [this] { ownerKeyChanged = true; });
    return group;
}

QWidget* CRoomPropConnect::MakeSalutationsGroup() {
    auto* group = new QGroupBox(QStringLiteral("IRCX Salutations"), this);
    auto* layout = new QVBoxLayout(group);
    joinEdit =
        AddLabelledEdit(group, layout, QStringLiteral("&Join message"), 1056, kMessageLength);
    partingEdit =
        AddLabelledEdit(group, layout, QStringLiteral("P&arting message"), 1057, kMessageLength);
    connect(joinEdit, &QLineEdit::textEdited, this, [this] { joinChanged = true; });
    connect(partingEdit, &QLineEdit::textEdited, this, [this] { partingChanged = true; });
    return group;
}

QWidget* CRoomPropConnect::MakeLanguageGroup() {
    auto* group = new QGroupBox(QStringLiteral("IRCX Language"), this);
    auto* layout = new QVBoxLayout(group);
    auto* label = new QLabel(QStringLiteral("&Base language for the room"), group);
    languageList = new QComboBox(group);
    languageList->setObjectName(ControlName(1078));
    // The index of an entry is its LanguageCode.
    languageList->addItem(QStringLiteral("<None>"));
    // "<None>" followed by the codes from LanguageEnglish to LanguageSpanish makes each combo
    // index equal its code. This holds while those codes are consecutive and "<None>" is at index
    // 0.
    for (std::int32_t code = LanguageEnglish; code <= LanguageSpanish; ++code) {
        const std::string_view name = LanguageName(code);
        // The length is passed explicitly, since a string_view need not end in NUL.
        languageList->addItem(QString::fromLatin1(name.data(), qsizetype(name.size())));
    }
    label->setBuddy(languageList);
    layout->addWidget(label);
    layout->addWidget(languageList);
    // activated fires when the user picks an entry, even the one already shown, and that still
    // marks the language changed.
    connect(languageList, &QComboBox::activated, this, [this] { languageChanged = true; });
    return group;
}

void CRoomPropConnect::Load(const std::string& joinMessage, const std::string& partingMessage,
                            std::int32_t language) {
    // The keys are never shown back; Load always starts them empty.
    hostKeyEdit->clear();
    ownerKeyEdit->clear();
    joinEdit->setText(QString::fromStdString(joinMessage));
    // setText leaves the cursor at the end; moving it to 0 shows the start of a long message.
    joinEdit->setCursorPosition(0);
    partingEdit->setText(QString::fromStdString(partingMessage));
    partingEdit->setCursorPosition(0);
    // A language of -3, or one past LanguageSpanish, selects "<None>".
    const bool known = language >= LanguageNone && language <= LanguageSpanish;
    languageList->setCurrentIndex(known ? language : LanguageNone);
    joinChanged = partingChanged = ownerKeyChanged = hostKeyChanged = languageChanged = false;
}

std::int32_t CRoomPropConnect::Language() const {
    // currentIndex is -1 when no entry is current; max turns that into 0, the "<None>" entry.
    return std::max(languageList->currentIndex(), 0);
}

RoomPropertyChanges CRoomPropConnect::Changes() const {
    const auto text = [](const QLineEdit* edit) {
        return CVariant::String(edit->text().toStdString());
    };
    RoomPropertyChanges changes;
    // The order is fixed whatever the user edited first: join, parting, owner key, host key,
    // language.
    if (joinChanged)
        changes.push_back({"OnJoin", text(joinEdit)});
    if (partingChanged)
        changes.push_back({"OnPart", text(partingEdit)});
    if (ownerKeyChanged)
        changes.push_back({"OwnerKey", text(ownerKeyEdit)});
    if (hostKeyChanged)
        changes.push_back({"HostKey", text(hostKeyEdit)});
    if (languageChanged) {
        const std::int32_t language = Language();
        // "<None>" is sent as an empty string; any other entry sends the language's name, not its
        // code.
        changes.push_back(
            {"Language",
             CVariant::String(language == LanguageNone ? std::string()
                                                       : std::string(LanguageName(language)))});
    }
    return changes;
}
