#pragma once

#include <QWidget>

class CColorButton;
class CPreferenceSheet;
class QCheckBox;
class QComboBox;
class QSpinBox;

// The "Color/Style" page of the preferences (dialog 162): the eleven text styles and the four
// background colours of the working copy. Apply copies the whole working copy into the live
// settings and has the sheet push the new colours to the open panes.
class CPrefRoomSettings : public QWidget {
    Q_OBJECT

public:
    static constexpr int kIdd = 162;
    static constexpr int kMinSize = 10;
    static constexpr int kMaxSize = 72;
    // What the size shows when the first style is smaller than the range allows.
    static constexpr int kFallbackSize = 12;

    explicit CPrefRoomSettings(CPreferenceSheet& sheet);

    void Open();
    bool IsOpen() const { return opened; }
    void Apply();

    bool IsModified() const { return modified; }
    void ClearModified() { modified = false; }
    // The style whose size the spin box shows.
    int ShownStyle() const { return shownStyle; }

    QComboBox* StyleList() const { return styleList; }
    QComboBox* BackgroundList() const { return backgroundList; }
    CColorButton* TextColorButton() const { return textColor; }
    CColorButton* BackgroundColorButton() const { return backgroundColor; }
    QSpinBox* SizeSpin() const { return sizeSpin; }
    QCheckBox* BoldBox() const { return boldBox; }
    QCheckBox* ItalicBox() const { return italicBox; }
    QCheckBox* StripCodesBox() const { return stripCodesBox; }

signals:
    void Modified();

private:
    QWidget* BuildTextGroup();
    QWidget* BuildBackgroundGroup();
    QWidget* BuildColorCodesGroup();
    void StyleSelected();
    void BackgroundSelected();
    void ColorChanged(const CColorButton* button);
    void StyleFlagClicked(bool italic);
    void StoreShownSize();
    void MarkModified();

    CPreferenceSheet& sheet;
    int shownStyle = 0;
    bool opened = false;
    bool modified = false;
    // Set while the page itself moves the spin box, so only the user's changes mark the page.
    bool settingSize = false;
    QComboBox* styleList = nullptr;
    CColorButton* textColor = nullptr;
    QSpinBox* sizeSpin = nullptr;
    QCheckBox* boldBox = nullptr;
    QCheckBox* italicBox = nullptr;
    QComboBox* backgroundList = nullptr;
    CColorButton* backgroundColor = nullptr;
    QCheckBox* stripCodesBox = nullptr;
};
