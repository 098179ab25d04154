#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

// The translations already made, so that a repeated (direction, text) pair is answered without
// a call: greetings, bots and quoted lines come back again and again. Bounded in entries and in
// bytes: past either bound the entry used longest ago goes, and a pair too big for a chat line
// is not kept at all. Failed calls are never kept. Safe to use from several threads.
class CTranslationCache {
public:
    static constexpr std::size_t kDefaultCapacity = 4096;
    static constexpr std::size_t kMaxEntryBytes = 16 * 1024;
    static constexpr std::size_t kMaxBytes = 8 * 1024 * 1024;

    explicit CTranslationCache(std::size_t capacity = kDefaultCapacity);

    std::optional<std::string> Find(std::int32_t direction, const std::string& text);
    void Store(std::int32_t direction, const std::string& text, const std::string& translation);
    void Clear();

    std::size_t Size() const;
    std::size_t Hits() const;
    std::size_t Misses() const;

private:
    struct Entry {
        std::string key;
        std::string translation;
    };
    static std::string KeyOf(std::int32_t direction, const std::string& text);
    void DropOldest();

    const std::size_t capacity;
    mutable std::mutex mutex;
    // Most recently used first.
    std::list<Entry> entries;
    std::unordered_map<std::string, std::list<Entry>::iterator> index;
    std::size_t bytes = 0;
    std::size_t hits = 0;
    std::size_t misses = 0;
};
