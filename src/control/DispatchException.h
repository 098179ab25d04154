#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

// The one exception a failed call on the control or its objects raises (a missing bag item, a
// removed room object, a property this server does not have). The chat code catches it where it
// expects a call to fail; elsewhere the command or event dispatcher reports it.
class CDispatchException : public std::runtime_error {
public:
    CDispatchException(std::int32_t code, const std::string& description);
    std::int32_t code() const { return errorCode; }
    std::string description() const { return what(); }

private:
    std::int32_t errorCode;
};
