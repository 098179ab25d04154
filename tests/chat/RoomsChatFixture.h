#pragma once

#include "support/TempConfigHome.h"

#include "app/GabbexView.h"
#include "chat/ChatParts.h"
#include "chat/CommandTable.h"
#include "settings/ChatSettings.h"
#include "settings/Registry.h"

#include <QDialog>

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// A view with its chat parts (as Create makes them), its own settings store, and every message
// box and dialog answered by the test: message texts are collected and answered OK, dialogs go to
// answerDialog (Cancel unless a test says otherwise).
class RoomsChatFixture : public ::testing::Test {
protected:
    testsupport::TempConfigHome home;
    CChatSettings settings;
    CCommandTable commands;
    std::unique_ptr<CGabbexView> view;
    std::vector<QString> messages;
    std::function<int(QDialog&)> answerDialog = [](QDialog&) { return int(QDialog::Rejected); };

    void SetUp() override {
        ASSERT_TRUE(WriteStringValue(CRegistryStore(), HKEY_CURRENT_USER, ApplicationKey(),
                                     "DisplayHelp", "false"));
        view = std::make_unique<CGabbexView>(settings, commands);
        view->Prompter().SetScript([this](CPrompt& prompt) {
            if (prompt.kind == CPrompt::Kind::Dialog)
                return answerDialog(*prompt.dialog);
            messages.push_back(prompt.text);
            return int(IDOK);
        });
        ASSERT_TRUE(view->Create());
    }
};
