/*
 * Keeps translations in a least-recently-used cache keyed by direction and text. A list holds the
 * entries, most recent first, and a hash map points from keys at list nodes; each key views the
 * text held in its entry. Find and Store move an entry they hit to the front, and Store drops
 * entries from the back while either the entry count or the byte total is over its bound. One
 * mutex guards the list, the map and the counters.
 */
#include "translation/TranslationCache.h"

#include <algorithm>
#include <functional>

// A capacity of 0 becomes 1; since one entry is far below kMaxBytes, Store always keeps the newest
// entry.
CTranslationCache::CTranslationCache(std::size_t capacity)
    : capacity(std::max<std::size_t>(1, capacity)) {
    // Buckets for a full cache at once: growing them rehashes every entry under the lock that
    // the workers' look-ups wait on.
    index.reserve(std::min(this->capacity, kDefaultCapacity));
}

CTranslationCache::Key CTranslationCache::Key::Of(std::int32_t direction, std::string_view text) {
    // The direction mixed into the text's hash: the same text in two directions is two entries.
    return {direction, text,
            std::hash<std::string_view>{}(text) ^
                (std::size_t(std::uint32_t(direction)) * 0x9E3779B97F4A7C15u)};
}

std::size_t CTranslationCache::KeyHash::operator()(const Key& key) const noexcept {
    return key.hash;
}

std::optional<std::string> CTranslationCache::Find(std::int32_t direction, std::string_view text) {
    const Key key = Key::Of(direction, text);
    std::lock_guard lock(mutex);
    const auto found = index.find(key);
    if (found == index.end()) {
        ++misses;
        return std::nullopt;
    }
    ++hits;
    // splice relinks the node without moving it, so the map's iterator and the key's view of the
    // text stay valid.
    entries.splice(entries.begin(), entries, found->second);
    // The translation is copied out while the lock is held, because another thread may replace or
    // drop the entry afterwards.
    return found->second->translation;
}

void CTranslationCache::Store(std::int32_t direction, std::string_view text,
                              std::string_view translation) {
    // An oversized pair is not stored, and any older entry for the same key stays as it was.
    if (text.size() + translation.size() > kMaxEntryBytes)
        return;
    const Key key = Key::Of(direction, text);
    std::lock_guard lock(mutex);
    if (const auto found = index.find(key); found != index.end()) {
        // Only the translation changes size; the key text is the same.
        bytes += translation.size();
        bytes -= found->second->translation.size();
        found->second->translation = translation;
        entries.splice(entries.begin(), entries, found->second);
        return;
    }
    bytes += text.size() + translation.size();
    entries.push_front(Entry{direction, std::string(text), std::string(translation), key.hash});
    // The map key views the text inside the list node, not the caller's text, so it stays valid as
    // long as the entry.
    index.emplace(Key{direction, entries.front().text, key.hash}, entries.begin());
    // E.g. with capacity 2 and entries B, A, storing C leaves C, B, A, and A is dropped.
    while (entries.size() > capacity || bytes > kMaxBytes)
        DropOldest();
}

void CTranslationCache::DropOldest() {
    // Runs with the lock held and a non-empty list; the map entry is erased first because its key
    // views this node's text.
    const Entry& oldest = entries.back();
    bytes -= oldest.text.size() + oldest.translation.size();
    index.erase(Key{oldest.direction, oldest.text, oldest.hash});
    entries.pop_back();
}

void CTranslationCache::Clear() {
    std::lock_guard lock(mutex);
    index.clear();
    entries.clear();
    bytes = 0;
}

std::size_t CTranslationCache::Size() const {
    std::lock_guard lock(mutex);
    return entries.size();
}

std::size_t CTranslationCache::Hits() const {
    std::lock_guard lock(mutex);
    return hits;
}

std::size_t CTranslationCache::Misses() const {
    std::lock_guard lock(mutex);
    return misses;
}
