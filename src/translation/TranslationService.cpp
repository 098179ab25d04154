/*
 * Makes the Translate call of the translation service. It encodes the request stub, sends it
 * through the binding and decodes the reply. It then moves length and text into result and returns
 * either a status of the RPC layer or the status the server sent.
 */
#include "TranslationService.h"

#include "TranslationLog.h"

#include "translation/rpc/RpcBinding.h"
#include "translation/rpc/RpcStatus.h"

uint32_t Translate(rpc::RpcBinding* binding, const ClientBlock& clientBlock, int32_t direction,
                   const uint8_t* text, uint32_t textSize, TranslationResult& result) {
    if (!binding)
        return rpc::status::invalidBinding;
    // A null text with size 0 is let through and encoded as an empty span.
    if (!text && textSize != 0)
        return rpc::status::invalidBound;
    const std::vector<uint8_t> stub =
        encodeTranslateRequest(clientBlock, direction, std::span(text, textSize));
    rpc::RpcReply reply;
    if (const uint32_t status =
            binding->call(translationServiceInterface(), translateOpnum, stub, reply))
        return status;
    auto decoded = decodeTranslateResponse(reply.stub, reply.drep);
    if (!decoded) {
        qCWarning(lcTranslation) << "undecodable Translate reply of" << reply.stub.size()
                                 << "bytes";
        return rpc::status::badStubData;
    }
    result.length = decoded->length;
    result.text = std::move(decoded->text);
    return decoded->status;
}
