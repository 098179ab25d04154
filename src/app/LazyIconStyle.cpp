#include "app/LazyIconStyle.h"

#include "chat/DeferredIcon.h"

#include <QPointer>
#include <QStyleOption>
#include <QWidget>

#include <optional>

CLazyIconStyle::CLazyIconStyle(QStyle* base) : QProxyStyle(base) {}

bool CLazyIconStyle::Deferred(StandardPixmap icon) {
    switch (icon) {
    case SP_ToolBarHorizontalExtensionButton:
    case SP_ToolBarVerticalExtensionButton:
    case SP_LineEditClearButton:
        return true;
    default:
        return false;
    }
}

QIcon CLazyIconStyle::standardIcon(StandardPixmap icon, const QStyleOption* option,
                                   const QWidget* widget) const {
    if (!Deferred(icon))
        return QProxyStyle::standardIcon(icon, option, widget);
    // Of the caller's option these icons read only the direction (a right-to-left drawing), so
    // its common part is kept for when the icon is made.
    std::optional<QStyleOption> kept;
    if (option)
        kept = *option;
    QPointer<const QStyle> style(baseStyle());
    QPointer<const QWidget> owner(widget);
    return QIcon(new CDeferredIcon([style, owner, icon, kept] {
        return style ? style->standardIcon(icon, kept ? &*kept : nullptr, owner.data()) : QIcon();
    }));
}
