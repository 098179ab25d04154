#pragma once

#include "chat/RoomPropertyChange.h"

#include <ostream>

// Failures show a property call as Name="text" or Name=number.
inline void PrintTo(const RoomPropertyChange& change, std::ostream* os) {
    *os << change.name << "=";
    if (change.value.IsString())
        *os << '"' << change.value.ToString() << '"';
    else
        *os << change.value.ToLong();
}
