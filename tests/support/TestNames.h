#pragma once

#include <cctype>
#include <string>

// A readable parameterised-test name for a text that may hold blanks and signs (room names,
// language names as a server sends them).
inline std::string TextName(const std::string& text) {
    if (text.empty())
        return "Empty";
    std::string name;
    for (char c : text) {
        if (c == '#')
            name += "Hash";
        else if (c == '%')
            name += "Percent";
        else if (c == ' ')
            name += "Blank";
        else if (std::isalnum(static_cast<unsigned char>(c)))
            name += c;
        else
            name += "Sign";
    }
    return name;
}
