/*
 * Keeps the failure code beside the description, which what() returns.
 */
#include "control/DispatchException.h"

CDispatchException::CDispatchException(std::int32_t code, const std::string& description)
    : std::runtime_error(description), errorCode(code) {}
