#pragma once

#include "TranslationEngine.h"

#include <QUrl>

#include <chrono>
#include <string>

struct LibreTranslateOptions {
    QUrl url;           // the service's base address; requests go to <url>/translate
    std::string apiKey; // sent with every request when not empty; never logged
    std::chrono::milliseconds timeout{15'000};
};

// A client of a LibreTranslate-compatible HTTP service: POST /translate with a JSON body
// {"q", "source", "target", "format": "text", "api_key"} answered by {"translatedText"}.
// Each call waits for its answer on the calling thread.
class LibreTranslateEngine : public TranslationEngine {
public:
    explicit LibreTranslateEngine(LibreTranslateOptions options);

    std::string name() const override { return "libretranslate"; }
    bool serves(int32_t direction) const override;
    EngineResult translate(int32_t direction, const std::string& utf8) override;

    // The environment variable that supplies the key when the configuration has none.
    static constexpr const char* apiKeyVariable = "PARLEVOX_LIBRETRANSLATE_API_KEY";
    static constexpr qint64 maxAnswerSize = 1 << 20;

private:
    const LibreTranslateOptions options;
};
