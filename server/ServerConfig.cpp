/*
 * Reads INI-style settings text line by line into a ServerConfig. Each line is trimmed, then taken
 * as a blank or comment line, a [section] header, or key = value. In [engines], keys other than
 * warm_up name directions and are handled inline; every other key is looked up as "section.key" in
 * a table of setters that parse and store the value. The first bad line stops parsing with
 * "<line>: <reason>", and settings from earlier lines stay applied.
 */
#include "ServerConfig.h"

#include "Directions.h"

#include <QFile>
#include <QString>
#include <QUrl>

#include <charconv>
#include <functional>
#include <map>
#include <sstream>

namespace {

std::string trim(const std::string& text) {
    // Only spaces, tabs and carriage returns count as blanks, so lines of CRLF files lose their
    // trailing \r; an all-blank line becomes empty.
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

template <typename T> bool parseNumber(const std::string& text, T low, T high, T& out) {
    T value{};
    // from_chars takes no leading blanks or '+', so " 5" and "+5" are refused; the end check also
    // refuses trailing characters such as "5s", and out-of-range input fails through ec. out is
    // written only on success.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high)
        return false;
    out = value;
    return true;
}

bool parseBool(const std::string& text, bool& out) {
    // Matching is exact and case-sensitive: "True" or "YES" is an error.
    if (text == "true" || text == "yes" || text == "on" || text == "1")
        out = true;
    else if (text == "false" || text == "no" || text == "off" || text == "0")
        out = false;
    else
        return false;
    return true;
}

bool isEngineName(const std::string& name) {
    return name == "apertium" || name == "phrasetable" || name == "libretranslate" ||
           name == "none";
}

using Setter = std::function<std::string(ServerConfig&, const std::string&)>;

// Each setter gives an empty string when the value is good, else what is wrong with it.
template <typename T> Setter number(T ServerConfig::*member, T low, T high) {
    // The range appears in the error text, e.g. server.port gives "expected a number from 0 to
    // 65535".
    return [=](ServerConfig& config, const std::string& value) -> std::string {
        if (parseNumber(value, low, high, config.*member))
            return {};
        return "expected a number from " + std::to_string(low) + " to " + std::to_string(high);
    };
}

// The file gives whole seconds from 1 to 3600; field picks which millisecond member receives them,
// so 30 becomes 30000 ms.
Setter milliseconds(std::chrono::milliseconds& (*field)(ServerConfig&)) {
    return [=](ServerConfig& config, const std::string& value) -> std::string {
        int seconds = 0;
        if (!parseNumber(value, 1, 3600, seconds))
            return "expected seconds from 1 to 3600";
        field(config) = std::chrono::seconds(seconds);
        return {};
    };
}

const std::map<std::string, Setter>& settings() {
    // Built once, on the first call; keys are "section.key".
    static const std::map<std::string, Setter> table = {
        {"server.listen",
         [](ServerConfig& c, const std::string& v) -> std::string {
             // The value is stored even when empty; the empty case then fails the parse.
             c.listenAddress = v;
             return v.empty() ? "expected an address or \"any\"" : "";
         }},
        {"server.port", number<uint16_t>(&ServerConfig::port, 0, 65535)},
        {"server.mapper_port", number<uint16_t>(&ServerConfig::mapperPort, 0, 65535)},
        {"server.max_connections", number<size_t>(&ServerConfig::maxConnections, 1, 100000)},
        {"server.max_connections_per_address",
         number<size_t>(&ServerConfig::maxConnectionsPerAddress, 1, 100000)},
        {"server.max_request_size", number<size_t>(&ServerConfig::maxRequestSize, 256, 16 << 20)},
        {"server.queue_limit", number<size_t>(&ServerConfig::queueLimit, 1, 100000)},
        {"server.idle_timeout",
         [](ServerConfig& c, const std::string& v) -> std::string {
             int seconds = 0;
             // The idle timeout allows up to a day, unlike the engine timeouts' 3600 seconds.
             if (!parseNumber(v, 1, 86400, seconds))
                 return "expected seconds from 1 to 86400";
             c.idleTimeout = std::chrono::seconds(seconds);
             return {};
         }},
        {"server.log_texts",
         [](ServerConfig& c, const std::string& v) -> std::string {
             return parseBool(v, c.logTexts) ? "" : "expected true or false";
         }},
        {"engines.warm_up",
         [](ServerConfig& c, const std::string& v) -> std::string {
             return parseBool(v, c.warmUp) ? "" : "expected true or false";
         }},
        {"apertium.modes",
         [](ServerConfig& c, const std::string& v) -> std::string {
             c.apertium.modesDirectory = v;
             return {};
         }},
        {"apertium.pivot",
         [](ServerConfig& c, const std::string& v) -> std::string {
             c.apertium.pivot = v;
             // Accepted only when directions::threeLetterCode finds a code for it; the value stays
             // stored either way.
             return directions::threeLetterCode(v).empty() ? "expected a language code" : "";
         }},
        {"apertium.timeout", milliseconds([](ServerConfig& c) -> std::chrono::milliseconds& {
             return c.apertium.timeout;
         })},
        {"phrasetable.file",
         [](ServerConfig& c, const std::string& v) -> std::string {
             c.phraseTableFile = v;
             return {};
         }},
        {"libretranslate.url",
         [](ServerConfig& c, const std::string& v) -> std::string {
             // With StrictMode, malformed input leaves the URL invalid; of valid URLs, only http
             // and https schemes are accepted.
             c.libreTranslate.url = QUrl(QString::fromStdString(v), QUrl::StrictMode);
             const QString scheme = c.libreTranslate.url.scheme();
             return c.libreTranslate.url.isValid() && (scheme == "http" || scheme == "https")
                        ? ""
                        : "expected an http:// or https:// address";
         }},
        {"libretranslate.api_key",
         [](ServerConfig& c, const std::string& v) -> std::string {
             c.libreTranslate.apiKey = v;
             return {};
         }},
        {"libretranslate.timeout", milliseconds([](ServerConfig& c) -> std::chrono::milliseconds& {
             return c.libreTranslate.timeout;
         })},
    };
    return table;
}

} // namespace

ServerConfig::ServerConfig() {
    // Every direction defaults to apertium until the [engines] section says otherwise.
    engines.fill("apertium");
}

bool ServerConfig::load(const std::string& path, ServerConfig& config, std::string& error) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        error = path + ": " + file.errorString().toStdString();
        return false;
    }
    // The size limit is checked after opening, so a missing file reports the open error first.
    if (file.size() > (1 << 20)) {
        error = path + ": larger than 1 MiB";
        return false;
    }
    if (!parse(file.readAll().toStdString(), config, error)) {
        // parse gives "<line>: <reason>", so the result reads "<path>:<line>: <reason>".
        error = path + ":" + error;
        return false;
    }
    return true;
}

bool ServerConfig::parse(const std::string& content, ServerConfig& config, std::string& error) {
    std::istringstream lines(content);
    std::string line;
    std::string section;
    // chosen[d] marks directions set by their own key, and "default" fills only the others,
    // whichever order the two appear in. E.g. "en-es = none" and "default = phrasetable", in
    // either order, leave en-es at none.
    std::array<bool, 10> chosen{}; // directions named one by one win over "default"
    for (int number = 1; std::getline(lines, line); ++number) {
        line = trim(line);
        auto fail = [&](const std::string& reason) {
            error = std::to_string(number) + ": " + reason;
            return false;
        };
        // A comment must start the line; a '#' after a value is part of the value.
        if (line.empty() || line[0] == '#' || line[0] == ';')
            continue;
        if (line.front() == '[') {
            // A lone "[" fails here, and "[]" becomes the unknown empty section.
            if (line.back() != ']')
                return fail("a section name ends with ]");
            section = trim(line.substr(1, line.size() - 2));
            if (section != "server" && section != "engines" && section != "apertium" &&
                section != "phrasetable" && section != "libretranslate")
                return fail("unknown section [" + section + "]");
            continue;
        }
        const auto equals = line.find('=');
        if (equals == std::string::npos)
            return fail("expected key = value");
        const std::string key = trim(line.substr(0, equals));
        const std::string value = trim(line.substr(equals + 1));
        if (section.empty())
            return fail("\"" + key + "\" comes before any [section]");
        // warm_up is the one ordinary setting in [engines]; it goes through the table below.
        if (section == "engines" && key != "warm_up") {
            const auto direction = directions::parse(key);
            if (!direction && key != "default")
                return fail("unknown direction \"" + key + "\" (expected en-es, es-en, ...)");
            if (!isEngineName(value))
                return fail(key + ": expected apertium, phrasetable, libretranslate or none");
            for (size_t d = 0; d < config.engines.size(); ++d) {
                // A named direction sets just its slot; "default" sets every slot that no named
                // key has claimed.
                if (direction ? d == size_t(*direction) : !chosen[d])
                    config.engines[d] = value;
            }
            if (direction)
                chosen[size_t(*direction)] = true;
            continue;
        }
        // Keys are looked up by exact, case-sensitive name.
        const auto setting = settings().find(section + "." + key);
        if (setting == settings().end())
            return fail("unknown setting \"" + key + "\" in [" + section + "]");
        if (const std::string problem = setting->second(config, value); !problem.empty())
            return fail(key + ": " + problem);
    }
    return true;
}
