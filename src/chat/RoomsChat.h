#pragma once

#include "settings/RegistryStore.h"

#include <QObject>

class CGabbexView;

// Attaches logon, rooms, members and the message alert to a view: call once the view's control
// exists and before the view runs its first Log in command. The parts live as children of the
// view and are found again with CLogon::Of, CRoomTabs::Of and CMessageAlert::Of.
class CRoomsChat : public QObject {
    Q_OBJECT

public:
    static CRoomsChat* Install(CGabbexView& view, CRegistryStore store = CRegistryStore());

private:
    CRoomsChat(CGabbexView& view, CRegistryStore store);
    CRegistryStore store;
};
