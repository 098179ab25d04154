#pragma once

#include "chat/RoomPropertyChange.h"

#include <QWidget>

#include <cstdint>
#include <string>

class CLimitEdit;
class QCheckBox;
class QLineEdit;

// The IRC page of the room properties, dialog 184: topic, keyword, member limit and the six
// room modes. It is filled from the room record; only the user's own edits mark a property as
// changed, and only changed properties are sent.
class CRoomPropInfo : public QWidget {
    Q_OBJECT

public:
    static constexpr int kIdd = 184;
    // The room mode bits that have a box here; the other bits stay as the server reported them.
    static constexpr std::int32_t kPageModes = 0x01 | 0x02 | 0x04 | 0x08 | 0x20 | 0x40;

    explicit CRoomPropInfo(QWidget* parent = nullptr);

    // Fills the page: the mode boxes from roomModes, the topic, the limit; the two use boxes
    // off and the keyword empty. Clears every change mark.
    void Load(const std::string& topic, std::int32_t maxMemberCount, std::int32_t roomModes);
    // Whether the limit can be taken; false when it is in use and is no whole number.
    bool LimitValid() const;
    // The changed properties in the order they are sent, given the room modes read when the
    // page was filled.
    RoomPropertyChanges Changes(std::int32_t roomModesAtOpen) const;
    // The room modes the boxes give over the other bits of roomModes.
    std::int32_t Modes(std::int32_t roomModes) const;

    bool modesChanged = false;
    bool topicChanged = false;
    bool keywordChanged = false;
    bool limitChanged = false;

    QLineEdit* TopicEdit() const { return topicEdit; }
    QCheckBox* KeywordBox() const { return keywordBox; }
    QLineEdit* KeywordEdit() const { return keywordEdit; }
    QCheckBox* LimitBox() const { return limitBox; }
    CLimitEdit* LimitEdit() const { return limitEdit; }
    // The box of one room mode bit, null for a bit without one.
    QCheckBox* ModeBox(std::int32_t bit) const;

private:
    struct ModeBoxEntry {
        std::int32_t bit;
        QCheckBox* box;
    };

    QWidget* MakePropertiesGroup();
    QWidget* MakeModesGroup();
    QCheckBox* AddModeBox(std::int32_t bit, int id, const QString& text);
    void ModeClicked(std::int32_t bit, bool checked);
    void UpdateEditsEnabled();

    QLineEdit* topicEdit = nullptr;
    QCheckBox* keywordBox = nullptr;
    QLineEdit* keywordEdit = nullptr;
    QCheckBox* limitBox = nullptr;
    CLimitEdit* limitEdit = nullptr;
    std::vector<ModeBoxEntry> modeBoxes;
};
