// Feeds received bytes, split at LF as the connection does, through the line parser and the
// ISUPPORT reader, and checks that what the parser returns survives a write and a second read.
// Also splits the decoded text for sending and checks the pieces against their byte budget.

#include "control/irc/IrcIsupport.h"
#include "control/irc/IrcParser.h"
#include "control/irc/IrcTextSplitter.h"

#include <QByteArrayView>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// A stray CR inside a received line is kept as content, so such a value cannot be written back
// as one line; every other parsed value must read back unchanged.
void checkRoundTrip(const IrcMessage& message) {
    const QByteArray line = SerializeIrcMessage(message);
    if (line.contains('\r'))
        return;
    const auto again = ParseIrcLine(line);
    if (!again || *again != message)
        std::abort();
}

void checkSplit(const QString& text) {
    constexpr int budget = 40;
    QString joined;
    for (const QString& piece : SplitMessageText(text, budget)) {
        if (piece.isEmpty() || piece.contains(QLatin1Char('\n')) ||
            piece.contains(QLatin1Char('\r')))
            std::abort();
        // Every piece fits its budget: no code point is longer than the 40 bytes used here.
        if (piece.toUtf8().size() > budget)
            std::abort();
        joined += piece;
    }
    QString expected = text;
    expected.remove(QLatin1Char('\r')).remove(QLatin1Char('\n')).remove(QChar(0));
    if (joined != expected)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    IrcIsupport isupport;
    qsizetype start = 0;
    while (start <= input.size()) {
        qsizetype end = input.indexOf('\n', start);
        if (end < 0)
            end = input.size();
        const auto message = ParseIrcLine(input.sliced(start, end - start));
        if (message) {
            checkRoundTrip(*message);
            if (message->command == QLatin1String("005"))
                isupport = IsupportParse(*message, isupport);
            if (!message->params.isEmpty())
                checkSplit(message->params.constLast());
            (void)message->nick();
            (void)message->host();
            (void)isupport.modeKind(message->command.isEmpty() ? QChar() : message->command[0]);
        }
        start = end + 1;
    }
    return 0;
}
