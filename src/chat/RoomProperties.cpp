/*
 * Wires the room properties command to the sheet: PropertiesCommand loads the current room's
 * record into the sheet, runs it modally, and passes the accepted changes to SendChanges.
 * SendChanges queues them on the conversation. The control's room property reports are matched to
 * a room record by room object and handed to RoomPropEvents; reports for rooms without a record
 * change nothing. ReadGreetings supplies the join and parting messages for the IRCX page.
 */
#include "chat/RoomProperties.h"

#include "chat/ChatLog.h"
#include "chat/ChatPanes.h"
#include "chat/ChatRoom.h"
#include "chat/CommandTable.h"
#include "chat/Prompter.h"
#include "chat/RoomPropConnect.h"
#include "chat/RoomPropEvents.h"
#include "chat/RoomPropInfo.h"
#include "chat/RoomPropSheet.h"
#include "chat/SendReceive.h"
#include "chat/ViewState.h"
#include "control/DispatchException.h"
#include "control/MsChatPr.h"
#include "resources/ResourceIds.h"
#include "translation/Languages.h"

CRoomProperties::CRoomProperties(const CChatHost& host, CSendReceive& conversation)
    : host(host), conversation(conversation) {
    // The handler captures this, so this object must outlive any call of the command.
    host.commands.SetHandler(ID_ROOM_PROPERTIES, [this] { PropertiesCommand(); });
}

void CRoomProperties::ReadGreetings(const CRoomObject& room, std::string& join,
                                    std::string& parting) {
    // Reads each item separately, so a failure on one still lets the other be read. An absent item
    // leaves its text as passed in.
    const auto read = [](const CItemBag& bag, const char* name, std::string& text) {
        try {
            if (bag.HasItem(name))
                text = bag.Item(name).Deref().ToString();
        } catch (const CDispatchException& error) {
            qCDebug(lcChat) << "room property" << name << error.what();
        }
    };
    CItemBag bag;
    try {
        // The first question only makes the control look the properties up.
        room.RoomPropertyBag("OnJoin");
        // Only the bag from this second call is read, for both items.
        bag = room.RoomPropertyBag("OnPart");
    } catch (const CDispatchException& error) {
        qCDebug(lcChat) << "join and parting messages:" << error.what();
        return;
    }
    // A null bag means there are no messages, and both outputs stay as passed in.
    if (bag.IsNull())
        return;
    read(bag, "OnJoin", join);
    read(bag, "OnPart", parting);
}

void CRoomProperties::PropertiesCommand() {
    const CChatRoom* room = host.state.CurrentRoom();
    if (!room)
        return;
    // The room object and the modes are copied now because the record may be gone once the modal
    // sheet returns.
    const CRoomObject object = room->roomObject;
    const std::int32_t modesAtOpen = room->roomModes;
    const CMsChatPr* control = host.panes.Control();
    // A ServerProtocol of 1 adds the IRCX page; with no control, only the IRC page is shown.
    const bool ircx = control && control->ServerProtocol() == 1;
    CRoomPropSheet sheet(host.prompter, ircx, host.panes.DialogParent());
    sheet.InfoPage().Load(room->topic, room->maxMemberCount, room->roomModes);
    if (CRoomPropConnect* page = sheet.ConnectPage()) {
        std::string join;
        std::string parting;
        ReadGreetings(object, join, parting);
        // A language not reported by the server is shown as LanguageNone.
        page->Load(join, parting, room->languageFromServer ? room->roomLanguage : LanguageNone);
    }
    // Events go on while the sheet is open and may take the room away: look it up again after.
    room = nullptr;
    if (host.prompter.DoModal(sheet) != QDialog::Accepted)
        return;
    // Changes are sent through the copied object even if the record has gone; SendChanges reports
    // a failure.
    SendChanges(object, sheet.Changes(modesAtOpen));
    const CRoomPropConnect* page = sheet.ConnectPage();
    if (!page || !page->languageChanged)
        return;
    // The language is stored only if the record is still there. languageFromServer becomes 1 for
    // any language other than LanguageNone and 0 otherwise.
    if (CChatRoom* still = host.state.RoomRecord(object)) {
        still->roomLanguage = page->Language();
        still->languageFromServer = still->roomLanguage != LanguageNone ? 1 : 0;
    }
}

void CRoomProperties::SendChanges(const CRoomObject& room, RoomPropertyChanges changes) {
    // An empty list posts nothing to the conversation.
    if (changes.empty())
        return;
    // The lambda runs later on the conversation, so it carries its own copy of the room object,
    // the moved list and a pointer to the prompter.
    CPrompter* prompter = &host.prompter;
    conversation.PostSend(
        [target = CRoomObject(room), changes = std::move(changes), prompter]() mutable {
            // The room closed meanwhile, or this server has no such property: the others still go,
            // and the user hears of the first failure.
            QString failure;
            // Every change is tried even after a failure; only the first failure's description is
            // kept and shown.
            for (const RoomPropertyChange& change : changes) {
                try {
                    target.ChangeRoomProperty(change.name, change.value);
                } catch (const CDispatchException& error) {
                    if (failure.isEmpty())
                        failure = QString::fromStdString(error.description());
                }
            }
            if (!failure.isEmpty())
                prompter->MessageBox(failure, MB_OK | MB_ICONEXCLAMATION);
        });
}

void CRoomProperties::RoomPropertiesReceived(const CRoomObject& room, const CItemBag& properties) {
    // A null room object is skipped before any record lookup.
    if (room.IsNull())
        return;
    if (CChatRoom* record = host.state.RoomRecord(room))
        RoomPropEvents::Received(*record, properties);
}

void CRoomProperties::RoomPropertyChanged(const CRoomObject& room, const std::string& changedBy,
                                          const std::string& propertyName, const CVariant& oldValue,
                                          const CVariant& newValue) {
    if (CChatRoom* record = host.state.RoomRecord(room))
        RoomPropEvents::Changed(*record, changedBy, propertyName, oldValue, newValue);
}
