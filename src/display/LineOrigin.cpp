/*
 * Builds the shown text of a line whose translation failed, finds the origin kept with a
 * paragraph, and turns an origin into its hover text. Of gives nullptr for an invalid block or for
 * a paragraph whose user data is of another type.
 */
#include "display/LineOrigin.h"

#include <QTextBlock>

std::string CLineOrigin::FailedText(const std::string& original) {
    return std::string(kFailedMarker) + original;
}

CLineOrigin* CLineOrigin::Of(const QTextBlock& block) {
    return block.isValid() ? dynamic_cast<CLineOrigin*>(block.userData()) : nullptr;
}

QString CLineOrigin::ToolTip() const {
    QStringList lines;
    if (!failure.empty()) {
        lines
            << QStringLiteral("Not translated: %1").arg(QString::fromStdString(failure).trimmed());
        lines << QStringLiteral("Right-click the line and choose Retry Translation to try again.");
    } else if (translated) {
        lines << QStringLiteral("Original: %1").arg(QString::fromStdString(original));
    }
    // A line that neither failed nor was translated, and has no detected language, gets an empty
    // tip, so the pane's own tip stays.
    if (!detected.empty())
        lines << QStringLiteral("Detected language: %1").arg(QString::fromStdString(detected));
    else if (failure.empty() && !translated)
        return {};
    if (!translated && failure.empty())
        lines << QStringLiteral("Shown as it came: it is in the language you read.");
    return lines.join(u'\n');
}
