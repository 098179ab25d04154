#pragma once

#include "RpcInterface.h"

class TranslationDispatcher;

// TranslationService v1.0: operation 1, Translate. The reply's text is the translation with
// one NUL after it, counted in its length; a failed translation is a reply with no text and
// a non-zero status (see ServerStatus.h), not a fault.
class TranslateInterface : public RpcInterface {
public:
    TranslateInterface(TranslationDispatcher& dispatcher, bool logTexts)
        : dispatcher(dispatcher), logTexts(logTexts) {}

    rpc::SyntaxId syntax() const override;
    void invoke(const RpcCall& call, Reply reply) override;

private:
    TranslationDispatcher& dispatcher;
    const bool logTexts;
};
