#pragma once

#include "chat/RoomPropertyChange.h"

#include <QWidget>

#include <cstdint>
#include <string>

class QComboBox;
class QLineEdit;

// The IRCX page of the room properties, dialog 182: the owner and host keywords, the join and
// parting messages and the room's base language. Only IRCX servers keep these, so the sheet has
// this page only there.
class CRoomPropConnect : public QWidget {
    Q_OBJECT

public:
    static constexpr int kIdd = 182;

    explicit CRoomPropConnect(QWidget* parent = nullptr);

    // Fills the page: the keys empty, the messages and the language index (a LanguageCode; one
    // out of range counts as none). Clears every change mark.
    void Load(const std::string& joinMessage, const std::string& partingMessage,
              std::int32_t language);
    // The changed properties in the order they are sent.
    RoomPropertyChanges Changes() const;
    // The chosen LanguageCode.
    std::int32_t Language() const;

    bool joinChanged = false;
    bool partingChanged = false;
    bool ownerKeyChanged = false;
    bool hostKeyChanged = false;
    bool languageChanged = false;

    QLineEdit* HostKeyEdit() const { return hostKeyEdit; }
    QLineEdit* OwnerKeyEdit() const { return ownerKeyEdit; }
    QLineEdit* JoinEdit() const { return joinEdit; }
    QLineEdit* PartingEdit() const { return partingEdit; }
    QComboBox* LanguageList() const { return languageList; }

private:
    QWidget* MakePasswordsGroup();
    QWidget* MakeSalutationsGroup();
    QWidget* MakeLanguageGroup();

    QLineEdit* hostKeyEdit = nullptr;
    QLineEdit* ownerKeyEdit = nullptr;
    QLineEdit* joinEdit = nullptr;
    QLineEdit* partingEdit = nullptr;
    QComboBox* languageList = nullptr;
};
