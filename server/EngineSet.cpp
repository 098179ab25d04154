/*
 * Turns the per-direction engine names of the configuration into engine objects. Each kind is
 * created at most once per build and shared by every direction that names it. owned keeps each
 * created engine alive, while byDirection holds raw pointers into those objects, set to null where
 * the engine says it cannot serve the direction. use installs an engine from outside for listed
 * directions, and engine and the two summaries read only byDirection.
 */
#include "EngineSet.h"

#include "ApertiumEngine.h"
#include "Directions.h"
#include "LibreTranslateEngine.h"
#include "PhraseTableEngine.h"

#include <cstdlib>

bool EngineSet::build(const ServerConfig& config, std::string& error) {
    std::shared_ptr<TranslationEngine> apertium, phrases, libre;
    for (int32_t direction = 0; direction < directions::count; ++direction) {
        const std::string& name = config.engines[size_t(direction)];
        // Points at the shared variable for the named kind. It stays null for any other name, and
        // that direction's entry is then left as it was (null when nothing was set before).
        std::shared_ptr<TranslationEngine>* slot = nullptr;
        if (name == "apertium") {
            if (!apertium)
                apertium = std::make_shared<ApertiumEngine>(config.apertium);
            slot = &apertium;
        } else if (name == "phrasetable") {
            if (!phrases) {
                if (config.phraseTableFile.empty()) {
                    error = "the phrase table engine needs [phrasetable] file";
                    return false;
                }
                // load writes its own reason into error, so a failure returns at once with that
                // reason.
                phrases = PhraseTableEngine::load(config.phraseTableFile, error);
                if (!phrases)
                    return false;
            }
            slot = &phrases;
        } else if (name == "libretranslate") {
            if (!libre) {
                LibreTranslateOptions options = config.libreTranslate;
                // A key in the configuration wins; the environment variable is read only when that
                // key is empty.
                if (options.apiKey.empty())
                    if (const char* key = std::getenv(LibreTranslateEngine::apiKeyVariable))
                        options.apiKey = key;
                if (!options.url.isValid() || options.url.isEmpty()) {
                    error = "the libretranslate engine needs [libretranslate] url";
                    return false;
                }
                libre = std::make_shared<LibreTranslateEngine>(options);
            }
            slot = &libre;
        }
        if (slot) {
            // Directions that share one engine must not add it again: the first apertium direction
            // adds it, and the later ones find it already there.
            if (std::find(owned.begin(), owned.end(), *slot) == owned.end())
                owned.push_back(*slot);
            byDirection[size_t(direction)] = (*slot)->serves(direction) ? slot->get() : nullptr;
        }
    }
    return true;
}

void EngineSet::use(std::shared_ptr<TranslationEngine> engine, const std::vector<int32_t>& list) {
    for (int32_t direction : list)
        if (directions::isValid(direction))
            byDirection[size_t(direction)] = engine->serves(direction) ? engine.get() : nullptr;
    // The engine is kept even when no listed direction was valid or served, and it is not checked
    // against engines already owned.
    owned.push_back(std::move(engine));
}

TranslationEngine* EngineSet::engine(int32_t direction) const {
    return directions::isValid(direction) ? byDirection[size_t(direction)] : nullptr;
}

std::string EngineSet::servedSummary() const {
    std::string out;
    for (int32_t direction = 0; direction < directions::count; ++direction) {
        if (!byDirection[size_t(direction)])
            continue;
        // Each served direction adds its name and its engine's name, with ", " before all but the
        // first, for example "en-es apertium, es-en apertium".
        out += (out.empty() ? "" : ", ") + directions::name(direction) + " " +
               byDirection[size_t(direction)]->name();
    }
    return out.empty() ? "none" : out;
}

std::string EngineSet::unservedSummary() const {
    std::string out;
    for (int32_t direction = 0; direction < directions::count; ++direction)
        if (!byDirection[size_t(direction)])
            out += (out.empty() ? "" : ", ") + directions::name(direction);
    return out.empty() ? "none" : out;
}
