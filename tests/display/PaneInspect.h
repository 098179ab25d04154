#pragma once

// Reads back what a pane shows: its text cut into runs of one text style, and its paragraphs
// with their hanging indents, so that tests compare whole values.

#include "settings/ChatSettings.h"

#include <ostream>
#include <string>
#include <vector>

class QTextDocument;

namespace displaytest {

// Settings whose eleven text styles differ in colour, size, weight and slant, so that every
// character's style can be told from its format.
CChatSettings DistinctStyles();

struct StyleRun {
    std::string text;
    int style; // -1: the format matches no text style
    bool operator==(const StyleRun&) const = default;
};

struct Paragraph {
    std::string text;
    int hangingTwips;
    bool operator==(const Paragraph&) const = default;
};

// Paragraph breaks read as "\n".
std::vector<StyleRun> StyleRuns(const QTextDocument& doc, const CChatSettings& settings);
// Every paragraph but the empty one after the last line break.
std::vector<Paragraph> Paragraphs(const QTextDocument& doc);

void PrintTo(const StyleRun& run, std::ostream* os);
void PrintTo(const Paragraph& paragraph, std::ostream* os);

} // namespace displaytest
