/*
 * Checks outputcleaner::clean, which takes a source text and an engine's output for it and removes
 * blanks that the output gained: a blank before punctuation, a doubled blank after it, and a
 * leading blank, each only where the source had none. Blanks the source had, such as French
 * spacing before "!" and "?", stay as they are. The last test runs a phrase-table engine through
 * translateChatLine to show that the cleaning reaches each translated piece while the nickname and
 * address are left as they came.
 */
#include "server/OutputCleaner.h"

#include "server/ChatLineTranslator.h"
#include "server/PhraseTableEngine.h"

#include <gtest/gtest.h>
#include <ostream>

namespace {

// Real outputs of the Debian Apertium packages for the source text beside them.
struct CleanRow {
    const char* name;
    const char* source;
    // engineOutput is the raw output for source; cleaned is what clean must return for the two.
    const char* engineOutput;
    const char* cleaned;
};

void PrintTo(const CleanRow& row, std::ostream* os) {
    *os << row.name;
}

class OutputCleanerTest : public testing::TestWithParam<CleanRow> {};

// For example, the source "Sam. I" has no blank before the full stop, so "Sam .  Vivo" loses that
// blank and one of the two after it.
TEST_P(OutputCleanerTest, TakesAwayOnlyTheBlanksTheSourceDidNotHave) {
    const CleanRow& row = GetParam();
    EXPECT_EQ(outputcleaner::clean(row.source, row.engineOutput), row.cleaned);
}

INSTANTIATE_TEST_SUITE_P(
    ApertiumOutputs, OutputCleanerTest,
    testing::Values(CleanRow{"BlankBeforeFullStopAndTwoAfter", "my name is Sam. I live in Madrid.",
                             "Mi nombre es Sam .  Vivo en Madrid.",
                             "Mi nombre es Sam. Vivo en Madrid."},
                    CleanRow{"TwoBlanksAfterQuestionMark", "hello, how are you? I am fine!",
                             "hola, cómo eres?  Soy bien!", "hola, cómo eres? Soy bien!"},
                    CleanRow{"TwoBlanksAfterColon", "Really? Yes: it works; maybe.",
                             "Realmente? Sí:  obra; quizás.", "Realmente? Sí: obra; quizás."},
                    CleanRow{"LeadingBlankTheSourceLacked",
                             "I have three things: a cat, a dog and a fish.",
                             " Tengo tres cosas: un gato, un perro y un pez.",
                             "Tengo tres cosas: un gato, un perro y un pez."},
                    CleanRow{"FrenchPunctuationKeepsItsBlanks", "Bonjour ! Comment ça va ?",
                             "Saludo ! Cómo esto va ?", "Saludo ! Cómo esto va ?"},
                    CleanRow{"BlankBeforeCommaThatTheSourceHad", "ok , see you", "vale , verte",
                             "vale , verte"},
                    CleanRow{"DoubleBlankThatTheSourceHad", "¿Qué tal?  Bien.", "What such?  Well.",
                             "What such?  Well."},
                    CleanRow{"SpanishOpeningMarksAsGiven", "Hola Juan, ¿qué tal?",
                             "Ciao Juan, ¿che tale?", "Ciao Juan, ¿che tale?"},
                    CleanRow{"CleanOutputUntouched", "¿Cómo estás? ¡Muy bien!",
                             "How you are? Very well!", "How you are? Very well!"},
                    CleanRow{"Ellipsis", "wait... what?", "Espera... Qué?", "Espera... Qué?"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OutputCleaner, RunsOnEveryTranslatedPieceOfAChatLine) {
    std::string error;
    // Each table line holds a direction, the source and the output, split by tabs. The output
    // carries the stray blank before the full stop and the double blank after it, so the cleaned
    // text below shows that clean ran.
    auto engine = PhraseTableEngine::parse("en-es\tmy name is Sam. I live here.\t"
                                           "Mi nombre es Sam .  Vivo aquí.\n",
                                           error);
    ASSERT_TRUE(engine) << error;
    // Direction 0 matches the en-es row; the two blanks before the address come from the source
    // and so must stay.
    const EngineResult result =
        translateChatLine(*engine, 0, "bob: my name is Sam. I live here.  http://x.example/a");
    ASSERT_EQ(result.status, 0u);
    // The nickname, the address and the blanks around it are kept as they came.
    EXPECT_EQ(result.text, "bob: Mi nombre es Sam. Vivo aquí.  http://x.example/a");
}

} // namespace
