#pragma once

#include "translation/rpc/TranslateStub.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace rpc {
class RpcBinding;
}

// The out-structure of Translate. text is absent when the server sent a null pointer; it holds
// exactly the bytes the server sent (length of them), which the caller owns.
struct TranslationResult {
    uint32_t length = 0;
    std::optional<std::string> text;
};

// Operation 1 of TranslationService. Sends text (textSize bytes of it) and fills result.
// Returns 0, the status the server returned, or the RPC status of the failure: invalidBinding
// without a binding, badStubData for a reply that cannot be decoded, and the runtime's
// communication and fault statuses. Never throws; safe to call from several threads.
uint32_t Translate(rpc::RpcBinding* binding, const ClientBlock& clientBlock, int32_t direction,
                   const uint8_t* text, uint32_t textSize, TranslationResult& result);
