/*
 * Splits a typed line into a lower-cased command name, the raw text after it, and the
 * blank-separated words of that text. Only spaces and tabs count as blanks. Rest walks the raw
 * text again so that the spacing inside the remaining text is kept.
 */
#include "chat/TypedCommand.h"

#include <algorithm>
#include <cctype>

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// An all-blank or empty text gives an empty string.
std::string Trimmed(const std::string& text) {
    const auto first = std::find_if_not(text.begin(), text.end(), IsBlank);
    const auto last = std::find_if_not(text.rbegin(), text.rend(), IsBlank).base();
    return first < last ? std::string(first, last) : std::string();
}

} // namespace

// find_first_of returns npos when there is no blank; the min turns that into the line's length, so
// the whole line after the "/" is the name.
std::optional<CTypedCommand> CTypedCommand::Parse(const std::string& line) {
    if (line.size() < 2 || line[0] != '/' || line[1] == '/' || IsBlank(line[1]))
        return std::nullopt;
    CTypedCommand command;
    const std::size_t end = std::min(line.find_first_of(" \t"), line.size());
    command.name = line.substr(1, end - 1);
    std::transform(command.name.begin(), command.name.end(), command.name.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    // Only the one blank after the name is skipped. Further blanks are dropped by the word split
    // below and by Rest's trimming.
    command.arguments = end < line.size() ? line.substr(end + 1) : std::string();
    std::size_t at = 0;
    const std::string& args = command.arguments;
    while (at < args.size()) {
        while (at < args.size() && IsBlank(args[at]))
            ++at;
        std::size_t stop = at;
        while (stop < args.size() && !IsBlank(args[stop]))
            ++stop;
        if (stop > at)
            command.words.push_back(args.substr(at, stop - at));
        at = stop;
    }
    return command;
}

std::string CTypedCommand::Word(std::size_t index) const {
    return index < words.size() ? words[index] : std::string();
}

// Example: arguments "bob  hello  there ", Rest(1) skips "bob" and returns "hello  there".
// Skipping more words than exist gives an empty string.
std::string CTypedCommand::Rest(std::size_t skip) const {
    std::size_t at = 0;
    for (std::size_t i = 0; i < skip; ++i) {
        while (at < arguments.size() && IsBlank(arguments[at]))
            ++at;
        while (at < arguments.size() && !IsBlank(arguments[at]))
            ++at;
    }
    return Trimmed(arguments.substr(std::min(at, arguments.size())));
}
