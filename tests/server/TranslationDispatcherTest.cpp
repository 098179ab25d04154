#include "server/TranslationDispatcher.h"

#include "server/ApertiumEngine.h"
#include "server/Directions.h"
#include "server/EngineSet.h"
#include "server/ServerStatus.h"

#include <QTemporaryDir>

#include <chrono>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

struct Step {
    const char* direction;
    std::vector<std::string> texts; // submitted at once
    uint32_t status;
    const char* translation;
};

// Stand-in stages from ordinary tools: sed answers each chunk but stalls on "stall" past the
// engine's time-out, false dies at once. A step on a running, idle pipeline is begun on the
// submitting side and finished by the worker; a first step, or one after a failure, starts the
// pipeline on the worker instead.
const std::vector<Step> kSteps = {
    {"fr-en", {"Bonjour"}, 0, "Hello"},
    {"fr-en", {"Bonjour"}, 0, "Hello"},
    {"fr-en", {"Bonjour", "Bonjour", "Bonjour"}, 0, "Hello"},
    {"fr-en", {"stall"}, serverstatus::engineTimeout, ""},
    {"fr-en", {"Bonjour"}, 0, "Hello"},
    {"fr-en", {"stall", "Bonjour"}, serverstatus::engineTimeout, ""},
    {"en-fr", {"hi"}, serverstatus::engineFailed, ""},
    {"en-fr", {"hi", "hi"}, serverstatus::engineFailed, ""},
};

class Dispatcher : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ApertiumOptions options;
        for (const auto& [mode, pipeline] :
             {std::pair{"fr-en", "sed -u -e '/stall/e sleep 3' -e s/Bonjour/Hello/g"},
              std::pair{"en-fr", "false"}}) {
            std::ofstream(dir.filePath(QString(mode) + ".mode").toStdString()) << pipeline << "\n";
            served.push_back(directions::parse(mode).value());
        }
        options.modesDirectory = dir.path().toStdString();
        options.timeout = 500ms;
        engines.use(std::make_shared<ApertiumEngine>(options), served);
    }

    // Submits the texts at once and returns their results in submission order; a result that
    // never comes fails the test instead of hanging it.
    std::vector<EngineResult> run(TranslationDispatcher& dispatcher, int32_t direction,
                                  const std::vector<std::string>& texts) {
        // As a client's next request comes a round trip after its reply: the worker is idle by
        // then, so the call is begun on the submitting side rather than left to the worker.
        std::this_thread::sleep_for(20ms);
        std::vector<std::future<EngineResult>> answers;
        for (const std::string& text : texts) {
            auto promise = std::make_shared<std::promise<EngineResult>>();
            answers.push_back(promise->get_future());
            dispatcher.submit(direction, text,
                              [promise](EngineResult result) { promise->set_value(result); });
        }
        std::vector<EngineResult> results;
        for (auto& answer : answers) {
            if (answer.wait_for(20s) != std::future_status::ready) {
                ADD_FAILURE() << "a call never ended";
                results.push_back(EngineResult::failure(~0u, "never ended"));
                continue;
            }
            results.push_back(answer.get());
        }
        return results;
    }

    QTemporaryDir dir;
    std::vector<int32_t> served;
    EngineSet engines;
};

// A call that reaches an idle direction is begun at once and finished by its worker: it ends as
// a direct engine call would, with the answer, the engine's time-out or its failure, alone or
// with calls queued behind it (the first result of a step is checked against the row, the rest
// answer as their own texts do).
TEST_F(Dispatcher, BegunCallsEndWithTheirAnswerTimeOutOrFailure) {
    TranslationDispatcher dispatcher(engines, 16, false);
    for (const Step& step : kSteps) {
        const std::vector<EngineResult> results =
            run(dispatcher, directions::parse(step.direction).value(), step.texts);
        for (size_t i = 0; i < results.size(); ++i) {
            const bool first = i == 0 || step.texts[i] == step.texts[0];
            const uint32_t status = first ? step.status : 0;
            EXPECT_EQ(results[i].status, status) << step.direction << " " << step.texts[i];
            if (status == 0) {
                EXPECT_EQ(results[i].text, first ? step.translation : "Hello") << step.texts[i];
            }
        }
    }
}

// Stopping with a begun call out that will not answer for seconds does not hang (a stop that
// hung would run into the test's time-out).
TEST_F(Dispatcher, StopsWithABegunCallOut) {
    TranslationDispatcher dispatcher(engines, 16, false);
    const int32_t frEn = directions::parse("fr-en").value();
    ASSERT_EQ(run(dispatcher, frEn, {"Bonjour"}).front().text, "Hello");
    dispatcher.submit(frEn, "stall", [](EngineResult) {});
    dispatcher.stop();
}

} // namespace
