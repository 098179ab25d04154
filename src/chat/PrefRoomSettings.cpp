/*
 * Builds the Color/Style page. A text group picks one of the working copy's text styles and edits
 * its colour, size, bold and italic. A background group picks a background and its colour, and a
 * disabled box shows the strip-codes setting. Colour and bold/italic changes reach the working
 * copy as they happen. The size reaches it only through StoreShownSize, either when another style
 * is picked or when Apply runs; shownStyle records which style the spin box belongs to.
 */
#include "chat/PrefRoomSettings.h"

#include "chat/ColorButton.h"
#include "chat/PreferenceSheet.h"
#include "settings/ChatSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Builds object names; Id("spin", 1071) gives "spin1071".
QString Id(const char* kind, int id) {
    return QStringLiteral("%1%2").arg(QLatin1String(kind)).arg(id);
}

// fromStdString reads the bytes as UTF-8.
QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

CPrefRoomSettings::CPrefRoomSettings(CPreferenceSheet& sheet) : sheet(sheet) {
    setObjectName(Id("page", kIdd));
    setWindowTitle(QStringLiteral("Color/Style"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(BuildTextGroup());
    layout->addWidget(BuildBackgroundGroup());
    layout->addWidget(BuildColorCodesGroup());
    layout->addStretch(1);
}

QWidget* CPrefRoomSettings::BuildTextGroup() {
    auto* group = new QGroupBox(QStringLiteral("Text"), this);
    group->setObjectName(QStringLiteral("groupText"));
    styleList = new QComboBox(group);
    styleList->setObjectName(Id("combo", 1044));
    textColor = new CColorButton(group);
    textColor->setObjectName(Id("color", 1050));
    textColor->setAccessibleName(QStringLiteral("Text color"));
    sizeSpin = new QSpinBox(group);
    sizeSpin->setObjectName(Id("spin", 1071));
    // Values outside 10..72 are clamped by the spin box when set.
    sizeSpin->setRange(kMinSize, kMaxSize);
    sizeSpin->setAccelerated(true);
    boldBox = new QCheckBox(QStringLiteral("&Bold"), group);
    boldBox->setObjectName(Id("check", 1069));
    italicBox = new QCheckBox(QStringLiteral("&Italic"), group);
    italicBox->setObjectName(Id("check", 1068));

    auto* form = new QFormLayout(group);
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    form->addRow(QStringLiteral("I&tem:"), styleList);
    form->addRow(QStringLiteral("&Color:"), textColor);
    form->addRow(QStringLiteral("Si&ze:"), sizeSpin);
    auto* flags = new QHBoxLayout;
    flags->addWidget(boldBox);
    flags->addWidget(italicBox);
    flags->addStretch(1);
    form->addRow(QString(), flags);

    // currentIndexChanged fires for both programmatic and user changes. Open therefore blocks it
    // while filling the list, then calls StyleSelected once itself.
    connect(styleList, &QComboBox::currentIndexChanged, this, &CPrefRoomSettings::StyleSelected);
    connect(textColor, &CColorButton::ColorChanged, this, [this] { ColorChanged(textColor); });
    // Size edits only mark the page; the value is written by StoreShownSize.
    connect(sizeSpin, &QSpinBox::valueChanged, this, [this] {
        if (!settingSize)
            MarkModified();
    });
    // false selects the bold field in StyleFlagClicked, true the italic one.
    connect(boldBox, &QCheckBox::clicked, this, [this] { StyleFlagClicked(false); });
    connect(italicBox, &QCheckBox::clicked, this, [this] { StyleFlagClicked(true); });
    return group;
}

QWidget* CPrefRoomSettings::BuildBackgroundGroup() {
    auto* group = new QGroupBox(QStringLiteral("Background"), this);
    group->setObjectName(QStringLiteral("groupBackground"));
    backgroundList = new QComboBox(group);
    backgroundList->setObjectName(Id("combo", 1045));
    backgroundColor = new CColorButton(group);
    backgroundColor->setObjectName(Id("color", 1051));
    backgroundColor->setAccessibleName(QStringLiteral("Background color"));
    auto* form = new QFormLayout(group);
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    form->addRow(QStringLiteral("It&ems:"), backgroundList);
    form->addRow(QStringLiteral("C&olor:"), backgroundColor);
    connect(backgroundList, &QComboBox::currentIndexChanged, this,
            &CPrefRoomSettings::BackgroundSelected);
    connect(backgroundColor, &CColorButton::ColorChanged, this,
            [this] { ColorChanged(backgroundColor); });
    return group;
}

QWidget* CPrefRoomSettings::BuildColorCodesGroup() {
    auto* group = new QGroupBox(QStringLiteral("Color Codes"), this);
    group->setObjectName(QStringLiteral("groupColorCodes"));
    stripCodesBox = new QCheckBox(QStringLiteral("Strip Codes"), group);
    stripCodesBox->setObjectName(Id("check", 1082));
    // It only shows the setting.
    stripCodesBox->setEnabled(false);
    auto* box = new QVBoxLayout(group);
    box->addWidget(stripCodesBox);
    return group;
}

// The blockers keep clear, addItem and setCurrentIndex from running StyleSelected mid-fill.
// Otherwise StoreShownSize would write the spin's old value into whatever style shownStyle then
// named.
void CPrefRoomSettings::Open() {
    opened = true;
    CChatSettings& working = sheet.Working();
    {
        const QSignalBlocker blockStyles(styleList);
        const QSignalBlocker blockBackgrounds(backgroundList);
        styleList->clear();
        for (int i = 0; i < TextStyleCount; ++i)
            styleList->addItem(Q(working.textStyles[std::size_t(i)].displayName), i);
        backgroundList->clear();
        for (int i = 0; i < BackgroundCount; ++i)
            backgroundList->addItem(Q(working.backgrounds[std::size_t(i)].displayName), i);
        styleList->setCurrentIndex(0);
        backgroundList->setCurrentIndex(0);
    }
    // BackgroundSelected stays blocked during the fill, so the first background's colour is set
    // here; the text colour is set again by StyleSelected.
    textColor->SetColor(working.textStyles[0].color);
    backgroundColor->SetColor(working.backgrounds[0].color);
    // Any nonzero stripCodes shows as checked; the disabled box changes only here.
    stripCodesBox->setChecked(working.format.stripCodes != 0);
    const int size = working.textStyles[0].pointSize;
    settingSize = true;
    // Example: a first style of size 8 shows 12 here. StyleSelected then stores 12 into style 0
    // and reloads it, so 12 replaces 8 in the working copy without marking the page.
    sizeSpin->setValue(size < kMinSize ? kFallbackSize : size);
    settingSize = false;
    // Must precede StyleSelected so that its opening StoreShownSize writes to style 0, the style
    // the spin box now shows.
    shownStyle = 0;
    StyleSelected();
    styleList->setFocus();
}

void CPrefRoomSettings::Apply() {
    // Without this step, a size typed for the shown style would miss the copy to the live
    // settings.
    StoreShownSize();
    sheet.ApplyWorkingCopy();
    sheet.PushColors();
    modified = false;
}

void CPrefRoomSettings::StoreShownSize() {
    // Writes to the style last shown, not the one now selected, so it must run before shownStyle
    // changes.
    sheet.Working().textStyles[std::size_t(shownStyle)].pointSize = sizeSpin->value();
}

// The old style's size is stored before the new style is loaded. With an empty list (index -1),
// the method returns after storing. A style of size 8 shows as 10 because of the clamp, and
// leaving it stores 10.
void CPrefRoomSettings::StyleSelected() {
    StoreShownSize();
    const int index = styleList->currentIndex();
    if (index < 0)
        return;
    const CTextFormatData& style = sheet.Working().textStyles[std::size_t(index)];
    textColor->SetColor(style.color);
    boldBox->setChecked(style.bold != 0);
    italicBox->setChecked(style.italic != 0);
    // The flag keeps this programmatic change from marking the page.
    settingSize = true;
    sizeSpin->setValue(style.pointSize);
    settingSize = false;
    shownStyle = index;
}

// Only shows the colour; nothing is written to the working copy here.
void CPrefRoomSettings::BackgroundSelected() {
    const int index = backgroundList->currentIndex();
    if (index >= 0)
        backgroundColor->SetColor(sheet.Working().backgrounds[std::size_t(index)].color);
}

void CPrefRoomSettings::ColorChanged(const CColorButton* button) {
    // Only the button that was clicked counts: the other one may still carry the changed mark of
    // the colour it was last shown, which is no change of the user's.
    if (!button->Changed())
        return;
    CChatSettings& working = sheet.Working();
    // Which button fired picks the array; the entry written is the one selected in the matching
    // list.
    if (button == backgroundColor) {
        const int item = backgroundList->currentIndex();
        if (item < 0)
            return;
        working.backgrounds[std::size_t(item)].color = button->Color();
    } else {
        const int style = styleList->currentIndex();
        if (style < 0)
            return;
        working.textStyles[std::size_t(style)].color = button->Color();
    }
    MarkModified();
}

// Only the clicked flag of the selected style is written, as 1 or 0, from the box's state after
// the click.
void CPrefRoomSettings::StyleFlagClicked(bool italic) {
    const int index = styleList->currentIndex();
    if (index < 0)
        return;
    CTextFormatData& style = sheet.Working().textStyles[std::size_t(index)];
    if (italic)
        style.italic = italicBox->isChecked() ? 1 : 0;
    else
        style.bold = boldBox->isChecked() ? 1 : 0;
    MarkModified();
}

// The sheet connects Modified to UpdateApply.
void CPrefRoomSettings::MarkModified() {
    modified = true;
    emit Modified();
}
