/*
 * Sends texts to the translation server over an RPC binding and answers repeated texts from a
 * cache. Bind reads the host or falls back to the default, builds a binding from an ncacn_ip_tcp
 * string binding, swaps it in under the mutex, and empties the cache when the host changes.
 * GetTranslation copies the binding out under that mutex and calls Translate without holding it,
 * so binding again never waits on a running call. Helpers read the host setting and the two
 * time-outs from the registry store.
 */
#include "TranslationClient.h"

#include "TranslationLog.h"

#include "settings/Registry.h"
#include "settings/RegistryStore.h"
#include "translation/TranslationService.h"
#include "translation/rpc/RpcBinding.h"
#include "translation/rpc/StringBinding.h"

#include <array>
#include <chrono>
#include <cstring>
#include <optional>

CTranslationClient::CTranslationClient(rpc::RpcOptions options) : options(options) {}

CTranslationClient::~CTranslationClient() = default;

uint32_t CTranslationClient::BindTranslationServer(const TranslationServerSetting& setting) {
    return Bind(setting, options);
}

uint32_t CTranslationClient::Bind(const TranslationServerSetting& setting,
                                  const rpc::RpcOptions& bindOptions) {
    std::string host;
    // A setting without a read function counts as an unreadable value.
    if (!setting.read || !setting.read(host)) {
        host = defaultTranslationHost;
        if (setting.write)
            setting.write(host);
    }
    rpc::StringBinding parts;
    parts.protocolSequence = "ncacn_ip_tcp";
    parts.networkAddress = host;
    std::unique_ptr<rpc::RpcBinding> binding;
    const uint32_t status =
        rpc::RpcBinding::fromStringBinding(parts.compose(), bindOptions, binding);
    if (status != 0)
        qCWarning(lcTranslation) << "cannot bind to the translation server, status" << status;
    std::lock_guard lock(mutex);
    // Swapped under the lock; a caller that already copied the old shared pointer keeps that
    // binding alive until its call ends.
    translationBinding = std::move(binding);
    // Another host may translate differently.
    if (host != boundHost)
        translations.Clear();
    boundHost = host;
    return status;
}

uint32_t CTranslationClient::BindTranslationServer(const CRegistryStore& store) {
    return Bind(RegistryTranslationServerSetting(store), RegistryRpcTimeouts(store, options));
}

namespace {

// A time-out in milliseconds between 100 ms and one hour, else nothing.
std::optional<std::chrono::milliseconds> readTimeout(const CRegistryStore& store,
                                                     std::string_view name) {
    std::string text;
    if (!ReadStringValue(store, RegistryRoot::CurrentUser, ApplicationKey(), name, text))
        return std::nullopt;
    // At most seven digits keep stol within range and rule out signs, spaces and empty text; e.g.
    // "250" gives 250 ms, while "50" or "3600001" give nothing.
    if (text.empty() || text.size() > 7 || text.find_first_not_of("0123456789") != text.npos)
        return std::nullopt;
    const long value = std::stol(text);
    if (value < 100 || value > 3'600'000)
        return std::nullopt;
    return std::chrono::milliseconds(value);
}

} // namespace

rpc::RpcOptions RegistryRpcTimeouts(const CRegistryStore& store, rpc::RpcOptions defaults) {
    if (const auto connect = readTimeout(store, "TranslationConnectTimeout"))
        defaults.connectTimeout = *connect;
    if (const auto reply = readTimeout(store, "TranslationReplyTimeout"))
        defaults.replyTimeout = *reply;
    return defaults;
}

TranslationServerSetting RegistryTranslationServerSetting(const CRegistryStore& store) {
    static constexpr std::string_view valueName = "TranslationServer";
    return {
        [store](std::string& host) {
            return ReadStringValue(store, RegistryRoot::CurrentUser, ApplicationKey(), valueName,
                                   host);
        },
        [store](const std::string& host) {
            return WriteStringValue(store, RegistryRoot::CurrentUser, ApplicationKey(), valueName,
                                    host);
        },
    };
}

bool CTranslationClient::isBound() const {
    return currentBinding() != nullptr;
}

std::shared_ptr<rpc::RpcBinding> CTranslationClient::currentBinding() const {
    std::lock_guard lock(mutex);
    return translationBinding;
}

std::string CTranslationClient::GetTranslation(int32_t direction, const std::string& text) const {
    if (caching) {
        if (std::optional<std::string> known = translations.Find(direction, text))
            return *std::move(known);
    }
    // Longer texts are cut so that the text plus at least two zero bytes fit the buffer; the cache
    // key is still the whole text.
    const std::string_view sent = CutAtUtf8Boundary(text, maxTextBytes);
    // E.g. a 5-byte text gives textSize 8 and a 7-byte text gives 12; the longest text, 4094
    // bytes, gives exactly 4096.
    const uint32_t textSize = TranslateTextSize(sent.size());
    // Zero-filled, so the NUL and the padding after the text need no writing.
    std::array<uint8_t, bufferSize> buffer{};
    std::memcpy(buffer.data(), sent.data(), sent.size());

    const auto binding = currentBinding();
    TranslationResult result;
    const uint32_t status =
        Translate(binding.get(), block, direction, buffer.data(), textSize, result);
    if (status != 0)
        return TranslationErrorText(status);
    // A reply without text gives an empty translation, which is not cached.
    if (!result.text)
        return {};
    const std::string& received = *result.text;
    // The translation ends at whichever comes first: the reported length, the end of the received
    // text, or its first NUL.
    const size_t limit = std::min<size_t>(result.length, received.size());
    const size_t nul = received.find('\0');
    std::string translation = received.substr(0, std::min(limit, nul));
    if (caching)
        translations.Store(direction, text, translation);
    return translation;
}

uint32_t TranslateTextSize(size_t length) {
    const size_t n = length + 1;
    // Adds a full 4 even when n is already a multiple of 4.
    return uint32_t(n + 4 - n % 4);
}

std::string_view CutAtUtf8Boundary(std::string_view text, size_t maxBytes) {
    if (text.size() <= maxBytes)
        return text;
    size_t cut = maxBytes;
    // Step back over continuation bytes (10xxxxxx), at most the three of one sequence.
    for (int step = 0; step < 3 && cut > 0 && (uint8_t(text[cut]) & 0xC0) == 0x80; ++step)
        --cut;
    return text.substr(0, cut);
}

std::string TranslationErrorText(uint32_t status) {
    return "Translation Error = " + std::to_string(status) + "\n";
}
