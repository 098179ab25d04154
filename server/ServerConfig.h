#pragma once

#include "ApertiumEngine.h"
#include "LibreTranslateEngine.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

// The settings of parlevox-translation-server, read from an INI-style file:
//   [section]            server, engines, apertium, phrasetable, libretranslate
//   key = value          blanks around both are ignored; no comments after a value
//   # or ; at the start of a line begins a comment
// Unknown sections and keys are errors, so that a misspelt setting is noticed at start.
struct ServerConfig {
    std::string listenAddress = "any"; // "any", or an IPv4/IPv6 address
    uint16_t port = 2135;              // the translation service; 0 picks a free port
    uint16_t mapperPort = 135;         // the endpoint mapper; 0 picks a free port
    // The file gives whole seconds; finer values are for embedding the server (tests).
    std::chrono::milliseconds idleTimeout{std::chrono::seconds(120)};
    size_t maxConnections = 1024;
    // One address (a host, or everyone behind one NAT) may hold at most this many, so it cannot
    // take every place from the others.
    size_t maxConnectionsPerAddress = 256;
    size_t maxRequestSize = 65536; // stub data of one request, all fragments together
    size_t queueLimit = 256;       // calls waiting per direction before "too busy"
    bool logTexts = false;         // debugging only: texts in the log

    // Engine name per direction: "apertium", "phrasetable", "libretranslate" or "none".
    std::array<std::string, 10> engines;
    bool warmUp = true;
    ApertiumOptions apertium;
    std::string phraseTableFile;
    LibreTranslateOptions libreTranslate;

    ServerConfig();

    // False, with "<file>:<line>: <reason>" in error, when the file cannot be read or has a
    // bad line; config keeps the defaults for everything the file does not set.
    static bool load(const std::string& path, ServerConfig& config, std::string& error);
    static bool parse(const std::string& content, ServerConfig& config, std::string& error);
};
