/*
 * Hosts the preference pages as tabs above OK, Cancel and Apply. It also owns the working copy of
 * the chat settings that the Format and Color/Style pages edit. The working copy starts as a copy
 * of the live settings; ApplyWorkingCopy writes it back, and PushColors runs the callback given at
 * construction. Each page is opened the first time its tab is shown. Every page's Modified signal
 * re-checks whether Apply is enabled.
 */
#include "chat/PreferenceSheet.h"

#include "chat/PrefChatFormat.h"
#include "chat/PrefHighlights.h"
#include "chat/PrefLogs.h"
#include "chat/PrefRoomSettings.h"
#include "resources/StringTable.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

CPreferenceSheet::CPreferenceSheet(CChatSettings& live, std::function<void()> pushColors,
                                   QWidget* parent)
    : QDialog(parent), live(live), pushColors(std::move(pushColors)) {
    // Edits go to working only, so the live settings change only when ApplyWorkingCopy runs.
    working = live;
    setObjectName(QStringLiteral("preferenceSheet"));
    setWindowTitle(LoadQString(kCaption));
    pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("pages"));
    // Tab order gives Format index 0, Color/Style 1 and Logs 2, which is what OpenPage tests.
    formatPage = new CPrefChatFormat(*this);
    colorPage = new CPrefRoomSettings(*this);
    pages->addTab(formatPage, formatPage->windowTitle());
    pages->addTab(colorPage, colorPage->windowTitle());
    logsPage = new CPrefLogs(this);
    pages->addTab(logsPage, logsPage->windowTitle());
    buttons = new QDialogButtonBox(
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply, this);
    buttons->setObjectName(QStringLiteral("buttons"));
    OkButton()->setDefault(true);
    // Stays disabled until UpdateApply finds a page marked modified.
    ApplyButton()->setEnabled(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages);
    layout->addWidget(buttons);

    // OK applies every page before closing. Cancel only rejects, so the live settings keep
    // whatever the last Apply gave them.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        Apply();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(ApplyButton(), &QPushButton::clicked, this, &CPreferenceSheet::Apply);
    connect(pages, &QTabWidget::currentChanged, this, &CPreferenceSheet::OpenPage);
    connect(formatPage, &CPrefChatFormat::Modified, this, &CPreferenceSheet::UpdateApply);
    connect(colorPage, &CPrefRoomSettings::Modified, this, &CPreferenceSheet::UpdateApply);
    connect(logsPage, &CPrefLogs::Modified, this, &CPreferenceSheet::UpdateApply);
}

CPreferenceSheet::~CPreferenceSheet() = default;

QPushButton* CPreferenceSheet::OkButton() const {
    return buttons->button(QDialogButtonBox::Ok);
}

QPushButton* CPreferenceSheet::CancelButton() const {
    return buttons->button(QDialogButtonBox::Cancel);
}

QPushButton* CPreferenceSheet::ApplyButton() const {
    return buttons->button(QDialogButtonBox::Apply);
}

void CPreferenceSheet::ApplyWorkingCopy() {
    live = working;
}

// An empty callback is skipped.
void CPreferenceSheet::PushColors() {
    if (pushColors)
        pushColors();
}

// Format and Color/Style apply only once opened; the logs page makes that check itself.
// UpdateApply runs last, so the button reflects the marks each Apply cleared or kept.
void CPreferenceSheet::Apply() {
    if (formatPage->IsOpen())
        formatPage->Apply();
    if (colorPage->IsOpen())
        colorPage->Apply();
    if (highlightsPage)
        highlightsPage->Apply();
    logsPage->Apply();
    UpdateApply();
}

// At most one highlights page is added; a later call returns. It becomes tab 3, which OpenPage
// does not handle, because the page reads its words when it is built.
void CPreferenceSheet::AddHighlightsPage(CHighlighter& highlighter) {
    if (highlightsPage)
        return;
    highlightsPage = new CPrefHighlights(highlighter, this);
    pages->addTab(highlightsPage, highlightsPage->windowTitle());
    connect(highlightsPage, &CPrefHighlights::Modified, this, &CPreferenceSheet::UpdateApply);
}

// OpenPage is called directly because setCurrentIndex emits currentChanged only when the index
// actually changes.
void CPreferenceSheet::SetActivePage(int index) {
    pages->setCurrentIndex(index);
    OpenPage(index);
}

// Opens whichever tab is current when the sheet appears; repeated shows are harmless because
// OpenPage checks IsOpen.
void CPreferenceSheet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    OpenPage(pages->currentIndex());
}

void CPreferenceSheet::OpenPage(int index) {
    // A page shows the working copy the first time it is shown, as it is then.
    if (index == 0 && !formatPage->IsOpen())
        formatPage->Open();
    else if (index == 1 && !colorPage->IsOpen())
        colorPage->Open();
    else if (index == 2 && !logsPage->IsOpen())
        logsPage->Open();
}

// The highlights page is optional, so it is tested for null before being asked.
void CPreferenceSheet::UpdateApply() {
    ApplyButton()->setEnabled(formatPage->IsModified() || colorPage->IsModified() ||
                              logsPage->IsModified() ||
                              (highlightsPage && highlightsPage->IsModified()));
}
