/*
 * Serves translation directions through Apertium pipelines built from mode files. The constructor
 * resolves each direction to one mode, or to two modes through the pivot language, reads each mode
 * file's first non-empty line, adds -z to every stage and joins everything with pipes into one
 * command that backs a pipeline pool. translate and begin turn plain text into stream text before
 * the pool and back into plain text after it; begin leaves that second step to
 * StartedApertium::finish. A direction that got no command has no pool and is reported as not
 * served.
 */
#include "ApertiumEngine.h"

#include "ApertiumFormat.h"
#include "Directions.h"
#include "ServerStatus.h"

#include <QFile>
#include <QString>

#include <filesystem>
#include <sstream>

namespace {

// Strips leading and trailing spaces, tabs, CR and LF; text that is all blank gives an empty
// string.
std::string trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// Splits at each '|' outside single or double quotes, keeping the quote characters in the stage.
// Example: "a 'x|y' | b" gives "a 'x|y'" and "b". A trailing '|' or an empty input yields an empty
// stage, which nullFlushCommand rejects.
std::vector<std::string> splitStages(const std::string& pipeline) {
    std::vector<std::string> stages;
    std::string current;
    char quote = 0;
    for (char c : pipeline) {
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '|') {
            stages.push_back(trim(current));
            current.clear();
            continue;
        }
        current += c;
    }
    stages.push_back(trim(current));
    return stages;
}

// Wraps a pool call so its output is turned back from stream text into plain text, but only when
// the status is 0.
class StartedApertium : public StartedTranslation {
public:
    explicit StartedApertium(ApertiumPipelinePool::Call call) : call(std::move(call)) {}
    EngineResult finish() override {
        EngineResult result = call.finish();
        if (result.status == 0)
            result.text = apertiumformat::reformat(result.text);
        return result;
    }

private:
    ApertiumPipelinePool::Call call;
};

} // namespace

std::string ApertiumEngine::nullFlushCommand(const std::string& modeFileText) {
    // A mode file may hold several lines; the pipeline is the first one that is not empty.
    std::istringstream lines(modeFileText);
    std::string line;
    while (std::getline(lines, line) && trim(line).empty()) {
    }
    line = trim(line);
    // A file with no content gives an empty command, which the constructor treats as an unusable
    // mode.
    if (line.empty())
        return {};
    std::string joined;
    for (const std::string& stage : splitStages(line)) {
        if (stage.empty())
            return {};
        // The program is the text before the first space; the rest keeps its leading space and
        // follows the inserted flag. Example: "lt-proc -w en-es.bin" becomes "lt-proc -z -w
        // en-es.bin".
        const auto space = stage.find(' ');
        const std::string program = stage.substr(0, space);
        const std::string rest = space == std::string::npos ? std::string() : stage.substr(space);
        // Every stage, lt-proc too, flushes its output at the NUL that ends a chunk, given the
        // blank that each chunk ends in (ApertiumFormat.h): an unbuffered lt-proc would write
        // its output a character at a time, a wake-up of the next stage for each.
        if (!joined.empty())
            joined += " | ";
        joined += program + " -z" + rest;
    }
    return joined;
}

ApertiumEngine::ApertiumEngine(ApertiumOptions options) : options(std::move(options)) {
    for (int32_t direction = 0; direction < directions::count; ++direction) {
        const std::string from(directions::source(direction));
        const std::string to(directions::target(direction));
        Route& route = routes[size_t(direction)];
        // A direct mode wins; a pivot route is tried only when neither end is the pivot, and it
        // needs both halves.
        if (std::string direct = findMode(from, to); !direct.empty()) {
            route.modes = {direct};
        } else if (from != this->options.pivot && to != this->options.pivot) {
            const std::string first = findMode(from, this->options.pivot);
            const std::string second = findMode(this->options.pivot, to);
            if (!first.empty() && !second.empty())
                route.modes = {first, second};
        }
        // If any mode yields no command, the whole direction is dropped and its modes are cleared,
        // so serves returns false for it.
        std::string command;
        for (const std::string& mode : route.modes) {
            const std::string stages = modeCommand(mode);
            if (stages.empty()) {
                command.clear();
                break;
            }
            command += command.empty() ? stages : " | " + stages;
        }
        if (command.empty()) {
            route.modes.clear();
            continue;
        }
        route.command = command;
        route.pipeline = std::make_unique<ApertiumPipelinePool>(command, this->options.timeout,
                                                                this->options.pipelinesPerDirection,
                                                                this->options.patience);
    }
}

ApertiumEngine::~ApertiumEngine() = default;

// Tries the codes as given and their threeLetterCode forms in four pairings, returning the first
// name with a regular .mode file; a filesystem error counts as absent.
std::string ApertiumEngine::findMode(const std::string& from, const std::string& to) const {
    const std::string from3(directions::threeLetterCode(from));
    const std::string to3(directions::threeLetterCode(to));
    for (const std::string& name :
         {from + "-" + to, from3 + "-" + to3, from + "-" + to3, from3 + "-" + to}) {
        const auto path = std::filesystem::path(options.modesDirectory) / (name + ".mode");
        std::error_code error;
        if (std::filesystem::is_regular_file(path, error))
            return name;
    }
    return {};
}

std::string ApertiumEngine::modeCommand(const std::string& mode) const {
    QFile file(QString::fromStdString(
        (std::filesystem::path(options.modesDirectory) / (mode + ".mode")).string()));
    // A file that cannot be opened or is larger than 1 << 20 bytes gives an empty command.
    if (!file.open(QIODevice::ReadOnly) || file.size() > 1 << 20)
        return {};
    return nullFlushCommand(file.readAll().toStdString());
}

bool ApertiumEngine::serves(int32_t direction) const {
    // True only for a valid direction whose route got a pool in the constructor.
    return directions::isValid(direction) && routes[size_t(direction)].pipeline != nullptr;
}

std::vector<std::string> ApertiumEngine::modes(int32_t direction) const {
    return directions::isValid(direction) ? routes[size_t(direction)].modes
                                          : std::vector<std::string>{};
}

std::string ApertiumEngine::pipelineCommand(int32_t direction) const {
    return directions::isValid(direction) ? routes[size_t(direction)].command : std::string{};
}

int ApertiumEngine::pipelineStarts(int32_t direction) const {
    return serves(direction) ? routes[size_t(direction)].pipeline->starts() : 0;
}

int ApertiumEngine::pipelineCount(int32_t direction) const {
    return serves(direction) ? routes[size_t(direction)].pipeline->size() : 0;
}

EngineResult ApertiumEngine::translate(int32_t direction, const std::string& utf8) {
    if (!serves(direction))
        return EngineResult::failure(serverstatus::notServed, "no Apertium pair installed");
    // The pool receives stream text; reformat runs only on success, so a failure's text comes back
    // unchanged.
    EngineResult result = routes[size_t(direction)].pipeline->run(apertiumformat::deformat(utf8));
    if (result.status == 0)
        result.text = apertiumformat::reformat(result.text);
    return result;
}

std::unique_ptr<StartedTranslation> ApertiumEngine::begin(int32_t direction,
                                                          const std::string& utf8) {
    // Returns null when the direction is not served or the pool hands out no call.
    if (!serves(direction))
        return nullptr;
    auto call = routes[size_t(direction)].pipeline->begin(apertiumformat::deformat(utf8));
    if (!call)
        return nullptr;
    return std::make_unique<StartedApertium>(std::move(*call));
}

void ApertiumEngine::warmUp(int32_t direction) {
    // Runs empty text through the pool and discards the result.
    if (serves(direction))
        routes[size_t(direction)].pipeline->run(apertiumformat::deformat(""));
}
