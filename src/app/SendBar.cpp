/*
 * Builds the view's send bar as a flat toolbar tagged with its window id that cannot be moved or
 * floated.
 */
#include "SendBar.h"

#include "resources/ResourceIds.h"

CSendBar::CSendBar(CCommandTable& commands, QWidget* parent)
    : CFlatToolbar(IDR_SENDBAR, commands, parent) {
    setObjectName(QStringLiteral("sendBar"));
    setProperty("windowId", IDR_SENDBAR);
    setMovable(false);
    setFloatable(false);
    setContentsMargins(0, 0, 0, 0);
}
