/*
 * Builds one test user and owns, in one place, everything it needs: its settings, command table,
 * translation client and view. The view gets a translation hook that records each calling thread
 * before forwarding to the client, and tests later read that record. Call LogOn before Enter, and
 * Enter before Say or Settled on that room.
 */
#pragma once

// One Parlevox user for the integration tests: a real view with its real control, the room and
// conversation parts, and a real translation client bound to a translation server on loopback.

#include "support/PaneLines.h"
#include "support/WaitFor.h"

#include "app/GabbexView.h"
#include "chat/ChatParts.h"
#include "chat/ChatRoom.h"
#include "chat/CommandTable.h"
#include "chat/MemberListCtrl.h"
#include "chat/RoomTabs.h"
#include "chat/SendReceive.h"
#include "control/MsChatPr.h"
#include "display/History.h"
#include "display/InputREdit.h"
#include "resources/ResourceIds.h"
#include "settings/ChatSettings.h"
#include "translation/TranslationClient.h"

#include <QStringList>

#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

class ConversationClient {
public:
    // translationPort 0 leaves the client unbound (every call fails).
    ConversationClient(const std::string& nickname, quint16 translationPort) : nickname(nickname) {
        rpc::RpcOptions options;
        options.connectTimeout = std::chrono::milliseconds(3000);
        options.replyTimeout = std::chrono::milliseconds(20000);
        translation = std::make_unique<CTranslationClient>(options);
        // Only the port varies, and port 0 is passed through as is.
        const std::string host = "127.0.0.1[" + std::to_string(translationPort) + "]";
        // The lookup callback always succeeds and hands back the fixed loopback host; the second
        // member is left empty.
        translation->BindTranslationServer({[host](std::string& value) {
                                                value = host;
                                                return true;
                                            },
                                            {}});
        // The control factory raises floodBurst to 100000, far above the default, so test lines
        // are not kept waiting by pacing.
        view = std::make_unique<CGabbexView>(settings, commands, nullptr, [](QObject* owner) {
            CControlOptions control;
            control.floodBurst = 100000;
            return CMsChatPr::Create(owner, control);
        });
        // Every prompt is answered at once: dialogs are rejected and all other prompts get IDOK,
        // so no prompt waits for a person.
        view->Prompter().SetScript([](CPrompt& prompt) {
            return prompt.kind == CPrompt::Kind::Dialog ? int(QDialog::Rejected) : int(IDOK);
        });
        // The hook may run on worker threads, so the thread set is guarded by threadsMutex.
        view->SetTranslation([this](std::int32_t direction, const std::string& text) {
            {
                std::lock_guard lock(threadsMutex);
                callingThreads.insert(std::this_thread::get_id());
            }
            return translation->GetTranslation(direction, text);
        });
        // On failure, conversation stays nullptr and the view is not resized.
        if (!view->Create())
            return;
        conversation = &view->Chat().Conversation();
        view->resize(640, 400);
    }

    // The private mutex and thread set are declared last, so by default they would be destroyed
    // before the view. Resetting the view first keeps them alive while its hook can still run.
    ~ConversationClient() { view.reset(); }

    bool LogOn(quint16 ircPort) {
        view->State().SetOwnNickname(nickname);
        view->Control()->ConnectAndLogOn("127.0.0.1:" + std::to_string(ircPort), nickname,
                                         CVariant::String(nickname), CVariant::String(nickname),
                                         CVariant());
        return testsupport::WaitFor(
            [this] { return view->State().IsConnection(ConnectionState::LoggedOn); }, 10000);
    }

    // Enters a room and waits until the user is listed and the room's properties are in; the
    // conversation then starts empty (without the room mode line).
    CChatRoom* Enter(const std::string& room) {
        view->Chat().RoomTabs().EnterRoomByName(room, "");
        // Takes the room in the last tab, which is the one just entered.
        CChatRoom* record = view->State().RoomAt(view->State().LastTab());
        const bool inside = testsupport::WaitFor(
            [&] {
                return record->memberList->FindRow(nickname) >= 0 &&
                       record->history->toPlainText().contains(QLatin1String("sets room mode"));
            },
            10000);
        if (!inside)
            return nullptr;
        // Clearing here drops the join and room mode lines, so the pane holds only what comes
        // later.
        record->history->Clear();
        return record;
    }

    void Say(const std::string& text) {
        view->Input()->setPlainText(QString::fromStdString(text));
        commands.Run(ID_SEND);
    }

    bool Settled(int timeoutMs = 20000) {
        return testsupport::WaitFor([this] { return conversation->Queue().PendingCount() == 0; },
                                    timeoutMs);
    }

    // True only if the calling thread has ever run the hook; tests call this from the window's
    // thread.
    bool TranslatedOnWindowThread() {
        std::lock_guard lock(threadsMutex);
        return callingThreads.count(std::this_thread::get_id()) != 0;
    }
    std::size_t CallingThreads() {
        std::lock_guard lock(threadsMutex);
        return callingThreads.size();
    }

    std::string nickname;
    CChatSettings settings;
    CCommandTable commands;
    std::unique_ptr<CTranslationClient> translation;
    std::unique_ptr<CGabbexView> view;
    // Not owned; points into the view and is set only after Create succeeds.
    CSendReceive* conversation = nullptr;

private:
    std::mutex threadsMutex;
    std::set<std::thread::id> callingThreads;
};
