#include "translation/TranslationCache.h"

#include <algorithm>

CTranslationCache::CTranslationCache(std::size_t capacity)
    : capacity(std::max<std::size_t>(1, capacity)) {}

std::string CTranslationCache::KeyOf(std::int32_t direction, const std::string& text) {
    // The direction as a prefix no text can fake: the separator ends the number.
    std::string key = std::to_string(direction);
    key += '\n';
    key += text;
    return key;
}

std::optional<std::string> CTranslationCache::Find(std::int32_t direction,
                                                   const std::string& text) {
    const std::string key = KeyOf(direction, text);
    std::lock_guard lock(mutex);
    const auto found = index.find(key);
    if (found == index.end()) {
        ++misses;
        return std::nullopt;
    }
    ++hits;
    entries.splice(entries.begin(), entries, found->second);
    return found->second->translation;
}

void CTranslationCache::Store(std::int32_t direction, const std::string& text,
                              const std::string& translation) {
    if (text.size() + translation.size() > kMaxEntryBytes)
        return;
    std::string key = KeyOf(direction, text);
    std::lock_guard lock(mutex);
    if (const auto found = index.find(key); found != index.end()) {
        bytes += translation.size();
        bytes -= found->second->translation.size();
        found->second->translation = translation;
        entries.splice(entries.begin(), entries, found->second);
        return;
    }
    bytes += key.size() + translation.size();
    entries.push_front(Entry{key, translation});
    index.emplace(std::move(key), entries.begin());
    while (entries.size() > capacity || bytes > kMaxBytes)
        DropOldest();
}

void CTranslationCache::DropOldest() {
    const Entry& oldest = entries.back();
    bytes -= oldest.key.size() + oldest.translation.size();
    index.erase(oldest.key);
    entries.pop_back();
}

void CTranslationCache::Clear() {
    std::lock_guard lock(mutex);
    entries.clear();
    index.clear();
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
