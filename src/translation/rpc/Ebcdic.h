#pragma once

#include <cstdint>

namespace rpc {

// NDR converts characters of an EBCDIC-labelled sender to the receiver's ASCII-based set; this
// maps IBM code page 037 (the usual EBCDIC) byte for byte onto ISO 8859-1.
uint8_t ebcdicToLatin1(uint8_t ebcdic);

} // namespace rpc
