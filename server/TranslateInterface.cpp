/*
 * Handles the Translate operation of the translation RPC interface: it checks the operation
 * number, decodes the request stub, optionally logs the request and hands the text to the
 * dispatcher. The dispatcher calls back with an engine result, which is turned into an encoded
 * reply. Refusals and engine failures become a reply with a non-zero status rather than an RPC
 * fault. The reply callback runs on whichever thread the dispatcher delivers on.
 */
#include "TranslateInterface.h"

#include "Directions.h"
#include "ServerLog.h"
#include "TranslationDispatcher.h"

#include "translation/rpc/RpcStatus.h"
#include "translation/rpc/TranslateStub.h"

rpc::SyntaxId TranslateInterface::syntax() const {
    return translationServiceInterface();
}

void TranslateInterface::invoke(const RpcCall& call, Reply reply) {
    // Any operation other than Translate is answered with a fault, not with a reply carrying a
    // status.
    if (call.opnum != translateOpnum) {
        reply(RpcOutcome::failure(rpc::nca::opRangeError));
        return;
    }
    auto request = decodeTranslateRequest(call.stub, call.drep);
    if (!request) {
        reply(RpcOutcome::failure(rpc::status::badStubData));
        return;
    }
    const int32_t direction = request->direction;
    if (logTexts)
        qCInfo(lcServer).noquote() << QString::fromStdString(call.peer) << "asks"
                                   << QString::fromStdString(directions::name(direction))
                                   << QString::fromUtf8(request->text.c_str());
    dispatcher.submit(direction, std::move(request->text),
                      [reply = std::move(reply), peer = call.peer, direction,
                       logTexts = logTexts](EngineResult result) {
                          TranslateReply answer;
                          answer.status = result.status;
                          // Only a successful result carries text; on failure the reply's text
                          // stays unset. The length counts the appended NUL, so a 4-byte
                          // translation goes out as 5 bytes with length 5.
                          if (result.status == 0) {
                              answer.text = std::move(result.text);
                              answer.text->push_back('\0');
                              answer.length = uint32_t(answer.text->size());
                              if (logTexts)
                                  qCInfo(lcServer).noquote()
                                      << QString::fromStdString(peer) << "gets"
                                      << QString::fromStdString(*answer.text);
                          } else {
                              // Failures are logged whether or not texts are logged, and only with
                              // status and error, never the text.
                              qCInfo(lcServer).noquote()
                                  << QString::fromStdString(peer)
                                  << QString::fromStdString(directions::name(direction)) << "status"
                                  << result.status << QString::fromStdString(result.error);
                          }
                          reply(RpcOutcome::response(encodeTranslateResponse(answer)));
                      });
}
