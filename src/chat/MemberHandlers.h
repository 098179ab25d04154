#pragma once

#include "control/ItemBag.h"
#include "control/Variant.h"

#include <QObject>

#include <string>

class CChatRoom;
class CGabbexView;
class CRoomObject;

// Routes the control's member events to the room record they belong to; events for a room
// the client holds no record of are ignored.
class CMemberHandlers : public QObject {
    Q_OBJECT

public:
    explicit CMemberHandlers(CGabbexView& view);

    void MemberListBegin(const CRoomObject& room);
    void MemberListEnd(const CRoomObject& room);
    void MemberJoined(const CRoomObject& room, const std::string& nickname, const CItemBag& member);
    void MemberLeft(const CRoomObject& room, const std::string& nickname);
    void MemberPropertyChanged(const CRoomObject& room, const std::string& nickname,
                               const std::string& changedBy, const std::string& propertyName,
                               const CVariant& oldValue, const CVariant& newValue);
    void MemberKicked(const CRoomObject& room, const std::string& nickname,
                      const std::string& reason);

private:
    CGabbexView& view;
};
