/*
 * Encodes and decodes single connection-oriented RPC fragments. encodePdu writes the 16-byte
 * common header with frag_length as zero, then the body chosen by header.type, then an optional
 * auth verifier after 4-byte padding, and finally overwrites flags, auth_length and frag_length in
 * the finished bytes. decodePdu checks the header, uses auth_length to find the verifier and the
 * body's end, and passes a reader bounded to that end to readBody, which dispatches on the type.
 * The body readers rely on NdrReader's sticky failure: they read freely and check ok() once at the
 * end.
 */
#include "Pdu.h"

#include "NdrReader.h"
#include "NdrWriter.h"

#include <limits>

namespace rpc {

namespace {

// Fixed part of the sec_trailer, whose third byte holds the pad length; auth_length counts only
// the credentials after these 8 bytes.
constexpr size_t secTrailerSize = 8;

// Four bytes, four drep bytes, two 16-bit fields and a 32-bit field fall on their natural
// alignment from offset 0, so the header is exactly 16 bytes with no padding. The flags written
// here are replaced by encodePdu.
void writeHeader(NdrWriter& out, const PduHeader& header, uint8_t flags) {
    out.writeU8(header.versionMajor);
    out.writeU8(header.versionMinor);
    out.writeU8(uint8_t(header.type));
    out.writeU8(flags);
    out.writeBytes(header.drep.bytes);
    out.writeU16(0); // frag_length, patched when the PDU is complete
    // Overwritten by encodePdu at bytes 10..11 with the length computed from authVerifier.
    out.writeU16(header.authLength);
    out.writeU32(header.callId);
}

void writeBindBody(NdrWriter& out, const BindBody& body) {
    out.writeU16(body.maxXmitFrag);
    out.writeU16(body.maxRecvFrag);
    out.writeU32(body.assocGroupId);
    // The context count is a single byte followed by three reserved zero bytes, so the first
    // element starts 4-aligned at offset 16 + 8 + 4 = 28.
    out.writeU8(uint8_t(body.contexts.size()));
    out.writeU8(0);
    out.writeU16(0);
    for (const PresentationContext& context : body.contexts) {
        out.writeU16(context.contextId);
        // The transfer syntax count is also a single byte, followed by one reserved zero byte.
        out.writeU8(uint8_t(context.transferSyntaxes.size()));
        out.writeU8(0);
        out.writeSyntaxId(context.abstractSyntax);
        for (const SyntaxId& transfer : context.transferSyntaxes)
            out.writeSyntaxId(transfer);
    }
}

void writeBindAckBody(NdrWriter& out, const BindAckBody& body) {
    out.writeU16(body.maxXmitFrag);
    out.writeU16(body.maxRecvFrag);
    out.writeU32(body.assocGroupId);
    // port_any_t: the length counts the terminating NUL; an empty address is sent as length 0.
    if (body.secondaryAddress.empty()) {
        out.writeU16(0);
    } else {
        out.writeU16(uint16_t(body.secondaryAddress.size() + 1));
        out.writeBytes(body.secondaryAddress);
        out.writeU8(0);
    }
    // The address has variable length, so the result list must be realigned. Example: address
    // "135" takes a 2-byte length at offset 24 and "135" plus NUL at 26..29; the size is then 30
    // and two zero bytes pad it to 32.
    out.align(4);
    out.writeU8(uint8_t(body.results.size()));
    out.writeU8(0);
    out.writeU16(0);
    for (const ContextResult& result : body.results) {
        out.writeU16(result.result);
        out.writeU16(result.reason);
        out.writeSyntaxId(result.transferSyntax);
    }
}

void writeBindNakBody(NdrWriter& out, const BindNakBody& body) {
    out.writeU16(body.rejectReason);
    // No padding anywhere here: a one-byte count followed by one-byte (major, minor) pairs.
    out.writeU8(uint8_t(body.supportedVersions.size()));
    for (const auto& [major, minor] : body.supportedVersions) {
        out.writeU8(major);
        out.writeU8(minor);
    }
}

// Returns the flags to send, or nothing when the body does not fit the type.
std::optional<uint8_t> writeBody(NdrWriter& out, const Pdu& pdu) {
    uint8_t flags = pdu.header.flags;
    switch (pdu.header.type) {
    case PduType::Bind:
    case PduType::AlterContext:
        if (const auto* body = std::get_if<BindBody>(&pdu.body)) {
            writeBindBody(out, *body);
            return flags;
        }
        return std::nullopt;
    case PduType::BindAck:
    case PduType::AlterContextResp:
        if (const auto* body = std::get_if<BindAckBody>(&pdu.body)) {
            writeBindAckBody(out, *body);
            return flags;
        }
        return std::nullopt;
    case PduType::BindNak:
        if (const auto* body = std::get_if<BindNakBody>(&pdu.body)) {
            writeBindNakBody(out, *body);
            return flags;
        }
        return std::nullopt;
    case PduType::Request:
        if (const auto* body = std::get_if<RequestBody>(&pdu.body)) {
            out.writeU32(body->allocHint);
            out.writeU16(body->contextId);
            out.writeU16(body->opnum);
            // The object flag is cleared and then set only when an object UUID is present, so the
            // flag sent always matches the body, whatever header.flags held.
            flags &= uint8_t(~PfcObjectUuid);
            if (body->object) {
                flags |= PfcObjectUuid;
                out.writeUuid(*body->object);
            }
            out.writeBytes(body->stub);
            return flags;
        }
        return std::nullopt;
    case PduType::Response:
        if (const auto* body = std::get_if<ResponseBody>(&pdu.body)) {
            out.writeU32(body->allocHint);
            out.writeU16(body->contextId);
            out.writeU8(body->cancelCount);
            out.writeU8(0);
            out.writeBytes(body->stub);
            return flags;
        }
        return std::nullopt;
    case PduType::Fault:
        if (const auto* body = std::get_if<FaultBody>(&pdu.body)) {
            out.writeU32(body->allocHint);
            out.writeU16(body->contextId);
            out.writeU8(body->cancelCount);
            out.writeU8(0);
            out.writeU32(body->status);
            out.writeU32(0);
            out.writeBytes(body->stub);
            return flags;
        }
        return std::nullopt;
    case PduType::Shutdown:
    case PduType::CoCancel:
    case PduType::Orphaned:
        // These types send the header alone.
        return flags;
    }
    // Reached only for a type value that none of the enumerators above matches.
    return std::nullopt;
}

// Returns false so that bool readers can end with return setError(...); the optional-returning
// callers ignore the result.
bool setError(std::string* error, const char* text) {
    if (error)
        *error = text;
    return false;
}

bool readBindBody(NdrReader& in, BindBody& body) {
    body.maxXmitFrag = in.readU16();
    body.maxRecvFrag = in.readU16();
    body.assocGroupId = in.readU32();
    const uint8_t count = in.readU8();
    in.skip(3);
    // The loops stop as soon as the reader fails, so a large count in a short PDU ends early
    // instead of pushing zeroed entries.
    for (uint8_t i = 0; i < count && in.ok(); ++i) {
        PresentationContext context;
        context.contextId = in.readU16();
        const uint8_t transfers = in.readU8();
        in.skip(1);
        context.abstractSyntax = in.readSyntaxId();
        for (uint8_t t = 0; t < transfers && in.ok(); ++t)
            context.transferSyntaxes.push_back(in.readSyntaxId());
        body.contexts.push_back(std::move(context));
    }
    return in.ok();
}

bool readBindAckBody(NdrReader& in, BindAckBody& body) {
    body.maxXmitFrag = in.readU16();
    body.maxRecvFrag = in.readU16();
    body.assocGroupId = in.readU32();
    const uint16_t addressLength = in.readU16();
    // addressLength counts the NUL, so cutting at the first NUL keeps just the string; a length of
    // 0 gives an empty string, the same as the writer's empty case.
    body.secondaryAddress = in.readChars(addressLength);
    if (const auto nul = body.secondaryAddress.find('\0'); nul != std::string::npos)
        body.secondaryAddress.resize(nul);
    // Mirrors the writer's align(4); this works only because the reader's data starts at offset 0
    // of the PDU.
    in.align(4);
    const uint8_t count = in.readU8();
    in.skip(3);
    for (uint8_t i = 0; i < count && in.ok(); ++i) {
        ContextResult result;
        result.result = in.readU16();
        result.reason = in.readU16();
        result.transferSyntax = in.readSyntaxId();
        body.results.push_back(result);
    }
    return in.ok();
}

bool readBindNakBody(NdrReader& in, BindNakBody& body) {
    body.rejectReason = in.readU16();
    if (!in.ok())
        return false;
    // The version list is optional in practice: some peers end the PDU after the reason.
    if (in.atEnd())
        return true;
    const uint8_t count = in.readU8();
    for (uint8_t i = 0; i < count && in.ok(); ++i) {
        const uint8_t major = in.readU8();
        const uint8_t minor = in.readU8();
        body.supportedVersions.emplace_back(major, minor);
    }
    return in.ok();
}

std::vector<uint8_t> restOf(NdrReader& in) {
    // Takes everything up to the body's end; decodePdu has already cut the verifier and its
    // padding off the reader's data.
    const auto rest = in.readBytes(in.remaining());
    return {rest.begin(), rest.end()};
}

bool readBody(NdrReader& in, Pdu& pdu, std::string* error) {
    switch (pdu.header.type) {
    case PduType::Bind:
    case PduType::AlterContext: {
        // Each case fills a local body and assigns it only on success, so after a failure pdu.body
        // is left as it was.
        BindBody body;
        if (!readBindBody(in, body))
            return setError(error, "truncated bind");
        pdu.body = std::move(body);
        return true;
    }
    case PduType::BindAck:
    case PduType::AlterContextResp: {
        BindAckBody body;
        if (!readBindAckBody(in, body))
            return setError(error, "truncated bind_ack");
        pdu.body = std::move(body);
        return true;
    }
    case PduType::BindNak: {
        BindNakBody body;
        if (!readBindNakBody(in, body))
            return setError(error, "truncated bind_nak");
        pdu.body = std::move(body);
        return true;
    }
    case PduType::Request: {
        RequestBody body;
        body.allocHint = in.readU32();
        body.contextId = in.readU16();
        body.opnum = in.readU16();
        // The object UUID is present only when the header flag says so; without it the stub starts
        // right after opnum.
        if (pdu.header.flags & PfcObjectUuid)
            body.object = in.readUuid();
        if (!in.ok())
            return setError(error, "truncated request");
        body.stub = restOf(in);
        pdu.body = std::move(body);
        return true;
    }
    case PduType::Response: {
        ResponseBody body;
        body.allocHint = in.readU32();
        body.contextId = in.readU16();
        body.cancelCount = in.readU8();
        in.skip(1);
        if (!in.ok())
            return setError(error, "truncated response");
        body.stub = restOf(in);
        pdu.body = std::move(body);
        return true;
    }
    case PduType::Fault: {
        FaultBody body;
        body.allocHint = in.readU32();
        body.contextId = in.readU16();
        body.cancelCount = in.readU8();
        in.skip(1);
        body.status = in.readU32();
        // The reserved word after the status is missing in some peers' faults; accept that.
        if (in.remaining() >= 4)
            in.skip(4);
        if (!in.ok())
            return setError(error, "truncated fault");
        body.stub = restOf(in);
        pdu.body = std::move(body);
        return true;
    }
    case PduType::Shutdown:
    case PduType::CoCancel:
    case PduType::Orphaned:
        pdu.body = EmptyBody{};
        return true;
    }
    // decodePdu screens types with knownType first, so from there this is not reached.
    return setError(error, "unsupported PDU type");
}

bool knownType(uint8_t type) {
    // The cast accepts any byte because PduType has uint8_t as its fixed underlying type; only the
    // listed values return true.
    switch (PduType(type)) {
    case PduType::Request:
    case PduType::Response:
    case PduType::Fault:
    case PduType::Bind:
    case PduType::BindAck:
    case PduType::BindNak:
    case PduType::AlterContext:
    case PduType::AlterContextResp:
    case PduType::Shutdown:
    case PduType::CoCancel:
    case PduType::Orphaned:
        return true;
    }
    return false;
}

} // namespace

std::vector<uint8_t> encodePdu(const Pdu& pdu) {
    // The writer takes the header's drep, so every integer, the patched lengths included, follows
    // the order the header announces.
    NdrWriter out(pdu.header.drep);
    writeHeader(out, pdu.header, pdu.header.flags);
    const auto flags = writeBody(out, pdu);
    if (!flags)
        return {};
    uint16_t authLength = 0;
    if (!pdu.authVerifier.empty()) {
        // A verifier shorter than the trailer has no byte at index 2 to carry the pad length.
        if (pdu.authVerifier.size() < secTrailerSize)
            return {};
        // The trailer starts 4-aligned; its auth_pad_length tells the receiver how much
        // padding to drop from the body.
        const size_t padding = (4 - out.size() % 4) % 4;
        out.writeZeros(padding);
        // Only this copy changes, at the trailer's pad byte. Example: a 30-byte PDU gets 2 padding
        // bytes, the trailer starts at 32, and a 24-byte verifier gives auth_length 24 - 8 = 16.
        std::vector<uint8_t> verifier = pdu.authVerifier;
        verifier[2] = uint8_t(padding);
        out.writeBytes(verifier);
        authLength = uint16_t(verifier.size() - secTrailerSize);
    }
    // frag_length is 16 bits, so a larger PDU cannot be described and yields an empty vector.
    if (out.size() > std::numeric_limits<uint16_t>::max())
        return {};
    std::vector<uint8_t> bytes = out.take();
    // Byte 3 of the header is pfc_flags; writeBody may have changed the object UUID bit.
    bytes[3] = *flags;
    // Small scratch writers encode each length in the drep's byte order; the bytes are then copied
    // to auth_length at 10..11 and frag_length at 8..9.
    NdrWriter auth(pdu.header.drep);
    auth.writeU16(authLength);
    bytes[10] = auth.data()[0];
    bytes[11] = auth.data()[1];
    NdrWriter patch(pdu.header.drep);
    patch.writeU16(uint16_t(bytes.size()));
    bytes[8] = patch.data()[0];
    bytes[9] = patch.data()[1];
    return bytes;
}

std::optional<uint16_t> peekFragmentLength(std::span<const uint8_t> header) {
    // Only the first 16 bytes are needed, enough to tell how long the whole fragment will be.
    // Unlike decodePdu, this check ignores the minor version and the type.
    if (header.size() < pduHeaderSize || header[0] != 5)
        return std::nullopt;
    DataRepresentation drep;
    for (size_t i = 0; i < 4; ++i)
        drep.bytes[i] = header[4 + i];
    NdrReader in(header.subspan(8, 2), drep);
    const uint16_t length = in.readU16();
    if (length < pduHeaderSize)
        return std::nullopt;
    return length;
}

std::optional<Pdu> decodePdu(std::span<const uint8_t> bytes, std::string* error) {
    if (bytes.size() < pduHeaderSize) {
        setError(error, "PDU shorter than its header");
        return std::nullopt;
    }
    Pdu pdu;
    PduHeader& header = pdu.header;
    header.versionMajor = bytes[0];
    header.versionMinor = bytes[1];
    // Accepts versions 5.0 and 5.1 only.
    if (header.versionMajor != 5 || header.versionMinor > 1) {
        setError(error, "unsupported RPC protocol version");
        return std::nullopt;
    }
    // The type is checked before the cast, so header.type only ever holds a listed value.
    if (!knownType(bytes[2])) {
        setError(error, "unsupported PDU type");
        return std::nullopt;
    }
    header.type = PduType(bytes[2]);
    header.flags = bytes[3];
    for (size_t i = 0; i < 4; ++i)
        header.drep.bytes[i] = bytes[4 + i];

    // The first 8 bytes were read directly above; the reader skips them and decodes the 16-bit and
    // 32-bit fields in the sender's byte order.
    NdrReader headerReader(bytes.first(pduHeaderSize), header.drep);
    headerReader.skip(8);
    header.fragLength = headerReader.readU16();
    header.authLength = headerReader.readU16();
    header.callId = headerReader.readU32();
    // The span must hold exactly one fragment: trailing bytes are rejected, not ignored.
    if (header.fragLength < pduHeaderSize || header.fragLength != bytes.size()) {
        setError(error, "frag_length does not match the PDU");
        return std::nullopt;
    }

    // The body ends where the auth verifier (sec_trailer + credentials) begins, less the
    // padding that the sender put before the trailer.
    size_t bodyEnd = header.fragLength;
    if (header.authLength > 0) {
        const size_t verifier = size_t(header.authLength) + secTrailerSize;
        // The verifier must fit after the header. Example: frag_length 100 and auth_length 16 give
        // a 24-byte verifier starting at 76, with the pad length in byte 78; a pad of 4 ends the
        // body at 72.
        if (verifier > header.fragLength - pduHeaderSize) {
            setError(error, "auth_length exceeds the PDU");
            return std::nullopt;
        }
        const size_t trailerStart = header.fragLength - verifier;
        const uint8_t padLength = bytes[trailerStart + 2];
        // The padding may not reach back into the common header.
        if (padLength > trailerStart - pduHeaderSize) {
            setError(error, "auth padding exceeds the PDU");
            return std::nullopt;
        }
        // Kept raw, trailer included, so a caller can look at the credentials.
        pdu.authVerifier.assign(bytes.begin() + trailerStart, bytes.end());
        bodyEnd = trailerStart - padLength;
    }

    // Body fields are aligned relative to the PDU start, so read from offset 0.
    NdrReader in(bytes.first(bodyEnd), header.drep);
    // Only 16 bytes are skipped here; the 8 preceding bytes of this comment's reader were already
    // read above.
    in.skip(pduHeaderSize);
    if (!readBody(in, pdu, error))
        return std::nullopt;
    return pdu;
}

Pdu makeBind(uint32_t callId, const SyntaxId& abstractSyntax, uint16_t maxXmitFrag,
             uint16_t maxRecvFrag, PduType type) {
    // The defaults apply: version 5.0, first and last fragment flags, the default drep and
    // assocGroupId 0.
    Pdu pdu;
    pdu.header.type = type;
    pdu.header.callId = callId;
    BindBody body;
    body.maxXmitFrag = maxXmitFrag;
    body.maxRecvFrag = maxRecvFrag;
    // A single context with id 0 that offers only the NDR transfer syntax.
    body.contexts.push_back({0, abstractSyntax, {ndrTransferSyntax()}});
    pdu.body = std::move(body);
    return pdu;
}

Pdu makeRequest(uint32_t callId, uint16_t contextId, uint16_t opnum, std::vector<uint8_t> stub,
                uint8_t flags) {
    Pdu pdu;
    pdu.header.type = PduType::Request;
    pdu.header.flags = flags;
    pdu.header.callId = callId;
    RequestBody body;
    // alloc_hint is the stub size, which is exact for an unfragmented request; no object UUID is
    // set.
    body.allocHint = uint32_t(stub.size());
    body.contextId = contextId;
    body.opnum = opnum;
    body.stub = std::move(stub);
    pdu.body = std::move(body);
    return pdu;
}

} // namespace rpc
