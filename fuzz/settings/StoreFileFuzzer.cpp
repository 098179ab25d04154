// Feeds arbitrary bytes to the store file parser; what it keeps must write out as a file that
// parses without a problem into the same text again.
#include "settings/RegistryTree.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QStringList problems;
    const CRegistryTree tree =
        CRegistryTree::Parse(QByteArrayView(data, qsizetype(size)), &problems);
    const QByteArray text = tree.Serialize();

    QStringList again;
    const CRegistryTree reread = CRegistryTree::Parse(text, &again);
    if (!again.isEmpty() || reread.Serialize() != text)
        std::abort();
    return 0;
}
