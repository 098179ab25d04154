#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace rpc {

// A DCE string binding: [object-uuid@]protseq:network-address[endpoint,option=value,...].
// The endpoint may also be written endpoint=value inside the brackets. Parsing honours the
// backslash escapes of the DCE syntax.
struct StringBinding {
    std::string objectUuid;
    std::string protocolSequence;
    std::string networkAddress;
    std::string endpoint;
    std::string options;

    // Joins the parts as the platform's compose call does: nothing is checked here, so that a
    // network address written "host[port]" carries its endpoint into the parsed binding.
    std::string compose() const;

    // Parses a string binding; the status is 0 or invalidStringBinding.
    static uint32_t parse(const std::string& text, StringBinding& out);
};

// The TCP port of an ncacn_ip_tcp endpoint: decimal 1..65535, else nothing.
std::optional<uint16_t> tcpPortFromEndpoint(const std::string& endpoint);

} // namespace rpc
