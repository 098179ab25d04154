#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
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

    std::optional<std::string> Find(std::int32_t direction, std::string_view text);
    void Store(std::int32_t direction, std::string_view text, std::string_view translation);
    void Clear();

    std::size_t Size() const;
    std::size_t Hits() const;
    std::size_t Misses() const;

private:
    // Looks at the text of an entry (list nodes never move) or of the caller, so that a look-up
    // builds no string. Its hash is worked out once, outside the lock, and kept with the entry
    // for when it goes.
    struct Key {
        std::int32_t direction = 0;
        std::string_view text;
        std::size_t hash = 0;
        static Key Of(std::int32_t direction, std::string_view text);
        bool operator==(const Key&) const = default;
    };
    struct Entry {
        std::int32_t direction = 0;
        std::string text;
        std::string translation;
        std::size_t hash = 0;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const noexcept;
    };
    void DropOldest();

    const std::size_t capacity;
    mutable std::mutex mutex;
    // Most recently used first.
    std::list<Entry> entries;
    std::unordered_map<Key, std::list<Entry>::iterator, KeyHash> index;
    std::size_t bytes = 0;
    std::size_t hits = 0;
    std::size_t misses = 0;
};
