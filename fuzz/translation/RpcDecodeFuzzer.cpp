// Feeds outside bytes to every decoder of the RPC client: the PDU framing and bodies, the NDR
// stubs of ept_map and Translate in both byte orders, and the endpoint tower. A decoded PDU must
// encode and decode again to the same kind.
#include "translation/rpc/EndpointTower.h"
#include "translation/rpc/EptMap.h"
#include "translation/rpc/NdrReader.h"
#include "translation/rpc/Pdu.h"
#include "translation/rpc/TranslateStub.h"

#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);

    if (const auto length = rpc::peekFragmentLength(bytes); length && *length <= size) {
        if (const auto pdu = rpc::decodePdu(bytes.first(*length))) {
            const auto again = rpc::decodePdu(rpc::encodePdu(*pdu));
            if (!again || again->header.type != pdu->header.type ||
                again->body.index() != pdu->body.index())
                std::abort();
        }
    }
    rpc::decodePdu(bytes);

    for (const auto drep :
         {rpc::DataRepresentation::littleEndian(), rpc::DataRepresentation::bigEndian(),
          rpc::DataRepresentation{{0x11, 0x00, 0x00, 0x00}}}) {
        rpc::decodeEptMapResponse(bytes, drep);
        rpc::decodeEptMapRequest(bytes, drep);
        if (const auto reply = decodeTranslateResponse(bytes, drep))
            if (reply->text && reply->text->size() != reply->length)
                std::abort();
        decodeTranslateRequest(bytes, drep);
        rpc::NdrReader reader(bytes, drep);
        while (reader.ok() && !reader.atEnd())
            reader.readChars(reader.readConformance(1));
    }
    rpc::decodeTcpTower(bytes);
    return 0;
}
