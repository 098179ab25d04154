#pragma once

#include "support/TempConfigHome.h"
#include "support/WaitFor.h"

#include "app/GabbexView.h"
#include "app/MainFrame.h"
#include "chat/ChatRoom.h"
#include "chat/CommandTable.h"
#include "settings/ChatSettings.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>

// A main frame with a real view and its real control, as the program makes them, with every
// prompt answered by `answer` and recorded.
class ViewFixture : public ::testing::Test {
protected:
    void SetUp() override {
        frame = std::make_unique<CMainFrame>();
        ASSERT_TRUE(frame->Create());
        view = new CGabbexView(settings, frame->Commands(), frame.get());
        frame->SetView(view);
        view->Prompter().SetScript([this](CPrompt& prompt) { return answer(prompt); });
        view->SetUrlOpener([this](const QUrl& url) {
            opened.push_back(url);
            return true;
        });
        ASSERT_TRUE(view->Create());
    }

    CCommandTable& Commands() { return frame->Commands(); }

    CChatRoom* AddRoom() {
        EXPECT_TRUE(view->NewRoomTab());
        return view->State().RoomAt(view->State().LastTab());
    }

    testsupport::TempConfigHome home;
    CChatSettings settings;
    std::unique_ptr<CMainFrame> frame;
    CGabbexView* view = nullptr;
    // Dialogs are cancelled (the logon dialog then neither connects nor ends the process),
    // message boxes are answered with OK.
    std::function<int(CPrompt&)> answer = [](CPrompt& prompt) {
        return prompt.kind == CPrompt::Kind::Dialog ? int(QDialog::Rejected) : int(IDOK);
    };
    std::vector<QUrl> opened;
};
