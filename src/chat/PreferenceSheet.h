#pragma once

#include "settings/ChatSettings.h"

#include <QDialog>

#include <functional>

class CHighlighter;
class CPrefChatFormat;
class CPrefHighlights;
class CPrefLogs;
class CPrefRoomSettings;
class QDialogButtonBox;
class QPushButton;
class QTabWidget;

// The modal Preferences sheet: the "Format" and "Color/Style" pages over a working copy of the
// live settings. Apply and OK copy the whole working copy into the live settings; Cancel drops
// it, keeping what an earlier Apply copied. The settings are stored when the program ends; only
// the Logs page's own setting, which lives apart from them, is stored by its Apply.
class CPreferenceSheet : public QDialog {
    Q_OBJECT

public:
    static constexpr int kCaption = 61208;

    // pushColors recolours the open panes from the live settings.
    CPreferenceSheet(CChatSettings& live, std::function<void()> pushColors,
                     QWidget* parent = nullptr);
    ~CPreferenceSheet() override;

    CChatSettings& Working() { return working; }
    const CChatSettings& Live() const { return live; }

    // Copies the whole working copy into the live settings.
    void ApplyWorkingCopy();
    // Recolours the open panes from the live settings.
    void PushColors();

    // Runs the Apply of every page that has been shown, as the Apply button does.
    void Apply();
    void SetActivePage(int index);
    // Adds the Highlights page, which edits the highlighter's words (kept outside the settings).
    void AddHighlightsPage(CHighlighter& highlighter);

    CPrefChatFormat* FormatPage() const { return formatPage; }
    CPrefRoomSettings* ColorPage() const { return colorPage; }
    CPrefHighlights* HighlightsPage() const { return highlightsPage; }
    CPrefLogs* LogsPage() const { return logsPage; }
    QTabWidget* Pages() const { return pages; }
    QPushButton* OkButton() const;
    QPushButton* CancelButton() const;
    QPushButton* ApplyButton() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OpenPage(int index);
    void UpdateApply();

    CChatSettings& live;
    std::function<void()> pushColors;
    CChatSettings working;
    QTabWidget* pages = nullptr;
    CPrefChatFormat* formatPage = nullptr;
    CPrefRoomSettings* colorPage = nullptr;
    CPrefHighlights* highlightsPage = nullptr;
    CPrefLogs* logsPage = nullptr;
    QDialogButtonBox* buttons = nullptr;
};
