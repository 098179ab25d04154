#pragma once

#include "translation/TranslationCache.h"
#include "translation/rpc/RpcOptions.h"
#include "translation/rpc/TranslateStub.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

class CRegistryStore;
namespace rpc {
class RpcBinding;
}

// Where the translation host is kept: the "TranslationServer" string value of the application's
// registry key in the program, anything a test likes elsewhere. read gives false when the value
// is missing or unreadable.
struct TranslationServerSetting {
    std::function<bool(std::string& host)> read;
    std::function<bool(const std::string& host)> write;
};

// The "TranslationServer" string value of the application key in the given registry store.
TranslationServerSetting RegistryTranslationServerSetting(const CRegistryStore& store);

// The options with the time-outs that the user set under the application key, in milliseconds
// as decimal strings: "TranslationConnectTimeout" and "TranslationReplyTimeout". They are read
// only, never written; a missing or unusable value keeps the given default.
rpc::RpcOptions RegistryRpcTimeouts(const CRegistryStore& store, rpc::RpcOptions defaults);

// The translation client of the application object: the one translation binding of the run and
// the client block sent with every request. GetTranslation may be called from several threads
// at once once the binding is made. Translations made are kept in a cache of their own, which
// binding to another host empties.
class CTranslationClient {
public:
    static constexpr const char* defaultTranslationHost = "localhost";
    static constexpr size_t bufferSize = 4096;
    // The longest text sent: its NUL and at least one more zero byte must fit the buffer.
    static constexpr size_t maxTextBytes = bufferSize - 2;

    explicit CTranslationClient(rpc::RpcOptions options = {});
    ~CTranslationClient();

    // Reads the host (writing the default host back when it is missing), composes
    // "ncacn_ip_tcp:<host>" and makes the binding. The status of composing or converting; on
    // failure the binding stays unset. The host may carry an endpoint: "host[port]".
    uint32_t BindTranslationServer(const TranslationServerSetting& setting);
    // The same with the host and the time-outs kept in the given registry store (the user's,
    // which its owner passes in).
    uint32_t BindTranslationServer(const CRegistryStore& store);

    // The translation of text, or "Translation Error = <status>\n" when the call fails. A text
    // translated before in the same direction is answered from the cache.
    std::string GetTranslation(int32_t direction, const std::string& text) const;

    bool isBound() const;
    const ClientBlock& clientBlock() const { return block; }
    const CTranslationCache& cache() const { return translations; }
    // Whether translations are answered from and kept in the cache (on unless turned off; off
    // lets a benchmark measure what the cache saves).
    void setCaching(bool on) { caching = on; }

private:
    std::shared_ptr<rpc::RpcBinding> currentBinding() const;
    uint32_t Bind(const TranslationServerSetting& setting, const rpc::RpcOptions& bindOptions);

    const rpc::RpcOptions options;
    mutable std::mutex mutex; // guards translationBinding
    std::shared_ptr<rpc::RpcBinding> translationBinding;
    std::string boundHost; // guarded by mutex
    mutable CTranslationCache translations;
    std::atomic<bool> caching = true;
    const ClientBlock block{};
};

// textSize for a text of the given length: the smallest multiple of 4 above length + 1.
uint32_t TranslateTextSize(size_t length);
// The text cut to at most maxBytes bytes without splitting a UTF-8 sequence.
std::string_view CutAtUtf8Boundary(std::string_view text, size_t maxBytes);
// "Translation Error = <status>\n".
std::string TranslationErrorText(uint32_t status);
