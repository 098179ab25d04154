/*
 * Encodes and decodes the NDR stub data of the Translate operation, for both the client and the
 * server side. NdrWriter and NdrReader take care of alignment and byte order. The request is
 * written in the writer's default representation. The response writer takes a representation, so a
 * server can answer in the client's. Each decoder keeps its result only if the reader still
 * reports ok() after every field has been read.
 */
#include "translation/rpc/TranslateStub.h"

#include "translation/rpc/NdrReader.h"
#include "translation/rpc/NdrWriter.h"

// A function-local static, initialised once and safely even when first reached from several
// threads at the same time.
rpc::SyntaxId translationServiceInterface() {
    // Parsed once: every call and every bind asks for it.
    static const rpc::SyntaxId id{rpc::Uuid::fromString("15cd3850-28ca-11ce-a4e8-00bb006116cd"), 1,
                                  0};
    return id;
}

std::vector<uint8_t> encodeTranslateRequest(const ClientBlock& clientBlock, int32_t direction,
                                            std::span<const uint8_t> text) {
    rpc::NdrWriter out;
    // The 20 longs take 80 bytes. The 16 extra cover direction, the maximum count, up to 3 bytes
    // of padding and textSize (4 + 4 + 3 + 4 = 15).
    out.reserve(clientBlock.size() * 4 + text.size() + 16);
    for (int32_t value : clientBlock)
        out.writeU32(uint32_t(value));
    out.writeU32(uint32_t(direction));
    out.writeConformantBytes(text);
    out.writeU32(uint32_t(text.size())); // aligns to 4 first
    return out.take();
}

std::optional<TranslateRequest> decodeTranslateRequest(std::span<const uint8_t> stub,
                                                       const rpc::DataRepresentation& drep) {
    rpc::NdrReader in(stub, drep);
    TranslateRequest request;
    for (int32_t& value : request.clientBlock)
        value = int32_t(in.readU32());
    request.direction = int32_t(in.readU32());
    const uint32_t count = in.readConformance(1);
    request.text = in.readChars(count);
    // textSize is returned as sent, not compared with the text here.
    request.textSize = in.readU32();
    if (!in.ok())
        return std::nullopt;
    return request;
}

std::vector<uint8_t> encodeTranslateResponse(const TranslateReply& reply,
                                             rpc::DataRepresentation drep) {
    rpc::NdrWriter out(drep);
    out.reserve((reply.text ? reply.text->size() : 0) + 24);
    out.writeU32(reply.length);
    // Any non-zero referent marks the pointer as present, and 0 marks it null.
    out.writeU32(reply.text ? 0x00020000 : 0);
    if (reply.text) {
        // The maximum count is the text's own size, not reply.length. The decoder rejects a reply
        // in which the two differ.
        out.writeU32(uint32_t(reply.text->size()));
        out.writeBytes(*reply.text);
    }
    out.writeU32(reply.status);
    return out.take();
}

std::optional<TranslateReply> decodeTranslateResponse(std::span<const uint8_t> stub,
                                                      const rpc::DataRepresentation& drep) {
    rpc::NdrReader in(stub, drep);
    TranslateReply reply;
    reply.length = in.readU32();
    // Only whether the referent is zero matters; its value is not checked further.
    if (in.readU32() != 0) {
        const uint32_t count = in.readConformance(1);
        // For example, length 5 with a count of 4 is rejected. The count is compared only while
        // the reader is still ok, so a short stub fails at the final check instead.
        if (in.ok() && count != reply.length)
            return std::nullopt;
        reply.text = in.readChars(count);
    }
    reply.status = in.readU32();
    if (!in.ok())
        return std::nullopt;
    return reply;
}
