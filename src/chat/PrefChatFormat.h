#pragma once

#include <QWidget>

#include <array>
#include <cstdint>

class CPreferenceSheet;
class QCheckBox;
class QRadioButton;
class QVBoxLayout;

// The "Format" page of the preferences (dialog 400): how each conversation line is laid out.
// Every control works on the sheet's working copy at once; Apply copies the whole working copy
// into the live settings.
class CPrefChatFormat : public QWidget {
    Q_OBJECT

public:
    static constexpr int kIdd = 400;
    // The delimiter codes in the order in which the page looks for the one to show.
    static constexpr std::array<std::int32_t, 6> kShowOrder{2, 4, 8, 1, 16, 32};

    explicit CPrefChatFormat(CPreferenceSheet& sheet);

    // Shows the working copy; nothing done here marks the page modified.
    void Open();
    bool IsOpen() const { return opened; }
    // Copies the working copy into the live settings.
    void Apply();

    bool IsModified() const { return modified; }
    void ClearModified() { modified = false; }
    std::int32_t Delimiter() const { return delimiter; }

    QCheckBox* DateBox() const { return dateBox; }
    QCheckBox* TimeBox() const { return timeBox; }
    QCheckBox* RoomTextBox() const { return roomTextBox; }
    // Same Line, Wrap Right, Wrap Below.
    QRadioButton* WrapButton(int index) const { return wrapButtons[std::size_t(index)]; }
    // The delimiter button of a code (1, 2, 4, 8, 16 or 32); null for any other value.
    QRadioButton* DelimiterButton(std::int32_t code) const;

signals:
    void Modified();

private:
    void BuildInformationGroup(QVBoxLayout* layout);
    void BuildWrapGroup(QVBoxLayout* layout);
    void BuildDelimiterGroup(QVBoxLayout* layout);
    void BuildRoomTextGroup(QVBoxLayout* layout);
    // Sets or clears one bit of the working copy's flags word from a box.
    void FlagClicked(std::uint32_t bit, const QCheckBox* box);
    void WrapClicked(std::uint32_t bit);
    void DelimiterClicked(std::int32_t code);
    void MarkModified();

    CPreferenceSheet& sheet;
    std::int32_t delimiter = 0;
    bool opening = false;
    bool opened = false;
    bool modified = false;
    QCheckBox* dateBox = nullptr;
    QCheckBox* timeBox = nullptr;
    QCheckBox* roomTextBox = nullptr;
    std::array<QRadioButton*, 3> wrapButtons{};
    std::array<QRadioButton*, 6> delimiterButtons{};
};
