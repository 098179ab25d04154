/*
 * Parses and composes DCE string bindings. parse peels the text from the left: an optional object
 * UUID before '@', the protocol sequence before ':', the network address before '[', and then the
 * bracket contents, split at the first comma into endpoint and options. splitAt honours backslash
 * escapes. compose joins the fields again without escaping or checking anything.
 */
#include "StringBinding.h"

#include "RpcStatus.h"
#include "Uuid.h"

namespace rpc {

namespace {

// Splits at the first unescaped separator; the escapes are removed from both halves.
bool splitAt(const std::string& text, char separator, std::string& before, std::string& after) {
    // Only before is reset. When no separator is found, after keeps whatever it held, and before
    // holds the whole text with its escapes removed. For example, "a\:b:c" split at ':' gives
    // "a:b" and "c". The after half is copied raw, so its escapes survive for the next split.
    before.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        // An escaped character is copied even when it is the separator. A backslash at the very
        // end has nothing to escape and is kept literally.
        if (text[i] == '\\' && i + 1 < text.size()) {
            before += text[++i];
            continue;
        }
        if (text[i] == separator) {
            after = text.substr(i + 1);
            return true;
        }
        before += text[i];
    }
    return false;
}

bool hasControlCharacters(const std::string& text) {
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F)
            return true;
    return false;
}

// Only spaces are removed. Text made entirely of spaces becomes empty.
std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

} // namespace

std::string StringBinding::compose() const {
    std::string text;
    if (!objectUuid.empty())
        text += objectUuid + '@';
    text += protocolSequence + ':' + networkAddress;
    // The brackets appear whenever the endpoint or the options are set. With options alone the
    // result is "[,options]", which parse reads back as an empty endpoint.
    if (!endpoint.empty() || !options.empty()) {
        text += '[' + endpoint;
        if (!options.empty())
            text += ',' + options;
        text += ']';
    }
    return text;
}

uint32_t StringBinding::parse(const std::string& text, StringBinding& out) {
    // Reset first so that every failure leaves out empty.
    out = {};
    if (text.empty() || hasControlCharacters(text))
        return status::invalidStringBinding;
    std::string rest = text;
    std::string head;
    std::string tail;
    // If every '@' is escaped, splitAt finds none and the whole text goes on as rest with no
    // object UUID.
    if (text.find('@') != std::string::npos && splitAt(rest, '@', head, tail)) {
        if (!Uuid::parse(head))
            return status::invalidStringBinding;
        out.objectUuid = head;
        rest = tail;
    }
    // A missing ':' or an empty protocol sequence fails. The protocol sequence is not checked
    // against any list here.
    if (!splitAt(rest, ':', head, tail) || head.empty())
        return status::invalidStringBinding;
    out.protocolSequence = head;
    rest = tail;

    // The network address runs to the opening bracket; an IPv6 address keeps its colons.
    std::string address;
    std::string bracket;
    // The bracket must close at the very end of the text, so "h[2000]x" fails. "h[]" passes with
    // an empty endpoint.
    if (splitAt(rest, '[', address, bracket)) {
        if (bracket.empty() || bracket.back() != ']')
            return status::invalidStringBinding;
        bracket.pop_back();
        std::string first;
        std::string others;
        // With no comma, the whole bracket content is the endpoint and there are no options.
        if (!splitAt(bracket, ',', first, others)) {
            first = bracket;
            others.clear();
        }
        first = trimmed(first);
        // Strips the 9-character "endpoint=" prefix, so "[endpoint=2000]" and "[2000]" give the
        // same endpoint. The options are kept untrimmed.
        if (first.rfind("endpoint=", 0) == 0)
            first = first.substr(9);
        out.endpoint = first;
        out.options = others;
    } else {
        // splitAt left the whole address, unescaped, in address.
        if (address.find(']') != std::string::npos && rest.find("\\]") == std::string::npos)
            return status::invalidStringBinding;
    }
    // The address is only trimmed, not validated. "ncacn_ip_tcp:" therefore parses, with an empty
    // address.
    out.networkAddress = trimmed(address);
    return status::ok;
}

std::optional<uint16_t> tcpPortFromEndpoint(const std::string& endpoint) {
    // A length of at most five digits keeps port far below uint32 overflow (at most 99999).
    // "00080" passes as 80, while a sign or a space fails.
    if (endpoint.empty() || endpoint.size() > 5)
        return std::nullopt;
    uint32_t port = 0;
    for (char c : endpoint) {
        if (c < '0' || c > '9')
            return std::nullopt;
        port = port * 10 + uint32_t(c - '0');
    }
    // Rejects "0" and anything from 65536 to 99999.
    if (port == 0 || port > 65535)
        return std::nullopt;
    return uint16_t(port);
}

} // namespace rpc
