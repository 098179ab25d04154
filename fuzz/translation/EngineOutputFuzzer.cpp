// What the server makes of an engine's output: the input is "request text NUL engine output".
// The chat line is cut into pieces, every piece for the engine gets the output back, and the
// pieces are put together again; the Apertium stream text of the output is read back to plain
// text; and plain text survives the trip into stream text and back.
#include "server/ApertiumFormat.h"
#include "server/ChatLineTranslator.h"
#include "server/TranslationEngine.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

class ScriptedEngine : public TranslationEngine {
public:
    explicit ScriptedEngine(std::string output) : output(std::move(output)) {}
    std::string name() const override { return "scripted"; }
    bool serves(int32_t) const override { return true; }
    EngineResult translate(int32_t, const std::string&) override {
        return EngineResult::success(output);
    }

private:
    std::string output;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const size_t split = bytes.find('\0');
    const std::string_view request = bytes.substr(0, split);
    const std::string_view output =
        split == std::string_view::npos ? std::string_view() : bytes.substr(split + 1);

    ScriptedEngine engine{std::string(output)};
    (void)translateChatLine(engine, 0, request);
    (void)apertiumformat::reformat(output);
    // The engine never sees a NUL (it ends a chunk), so the trip is checked on what it gets.
    if (request.find('\0') == std::string_view::npos) {
        const std::string stream = apertiumformat::deformat(request);
        if (stream.find('\0') != std::string::npos || apertiumformat::reformat(stream) != request)
            std::abort();
    }
    return 0;
}
