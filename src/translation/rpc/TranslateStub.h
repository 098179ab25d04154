#pragma once

#include "translation/rpc/DataRepresentation.h"
#include "translation/rpc/Uuid.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The TranslationService interface and the NDR stub data of its one operation, for both sides.
// It sits beside the runtime so that the server shares it without the client library:
//
//   error_status_t Translate([in] handle_t binding, [in] long clientBlock[20], [in] long direction,
//                            [in, size_is(textSize)] char text[], [in] long textSize,
//                            [out, ref] TranslationResult* result);
//   typedef struct { unsigned long length; [unique, size_is(length)] char* text; }
//   TranslationResult;

rpc::SyntaxId translationServiceInterface(); // 15cd3850-28ca-11ce-a4e8-00bb006116cd v1.0
constexpr uint16_t translateOpnum = 1;

using ClientBlock = std::array<int32_t, 20>;

// Request stub: clientBlock, direction, max count, text bytes, zero padding to 4, textSize.
std::vector<uint8_t> encodeTranslateRequest(const ClientBlock& clientBlock, int32_t direction,
                                            std::span<const uint8_t> text);

struct TranslateRequest {
    ClientBlock clientBlock{};
    int32_t direction = 0;
    std::string text;      // the maximum count of bytes, converted from EBCDIC if so labelled
    uint32_t textSize = 0; // as sent; a server checks that it equals text.size()
};
std::optional<TranslateRequest> decodeTranslateRequest(std::span<const uint8_t> stub,
                                                       const rpc::DataRepresentation& drep);

// Response stub: length, referent of text (0 = none), then when present the maximum count and
// the bytes, zero padding to 4, status.
struct TranslateReply {
    uint32_t length = 0;
    std::optional<std::string> text;
    uint32_t status = 0;
};
std::vector<uint8_t>
encodeTranslateResponse(const TranslateReply& reply,
                        rpc::DataRepresentation drep = rpc::DataRepresentation::littleEndian());
// Nothing when the stub is short or its maximum count differs from length.
std::optional<TranslateReply> decodeTranslateResponse(std::span<const uint8_t> stub,
                                                      const rpc::DataRepresentation& drep);
