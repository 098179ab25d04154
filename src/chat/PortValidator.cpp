/*
 * Accepts at most five ASCII digits, or nothing, and rejects any other input outright.
 */
#include "chat/PortValidator.h"

QValidator::State CPortValidator::validate(QString& input, int& /*pos*/) const {
    if (input.size() > kMaxDigits)
        return Invalid;
    for (const QChar c : input) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return Invalid;
    }
    return Acceptable;
}
