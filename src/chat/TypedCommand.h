#pragma once

#include <optional>
#include <string>
#include <vector>

// A line typed in the input box read as a command: "/name word word rest of the line". Only the
// reading; what the command does is CSlashCommands'.
class CTypedCommand {
public:
    // The command of a typed line; none for text to send (no leading "/", or "//").
    static std::optional<CTypedCommand> Parse(const std::string& line);

    // The name without its "/", in lower case.
    const std::string& Name() const { return name; }
    // The words after the name, split at spaces and tabs.
    const std::vector<std::string>& Words() const { return words; }
    std::string Word(std::size_t index) const;
    // The text after the first `skip` words, as typed (inner spaces kept), without the spaces
    // that lead and trail it.
    std::string Rest(std::size_t skip) const;

private:
    std::string name;
    std::string arguments;
    std::vector<std::string> words;
};
