/*
 * Every drawing and measuring call of this QIcon engine goes to an icon that the stored maker
 * builds on first use; the icon is then cached, so the maker runs at most once per engine.
 */
#include "chat/DeferredIcon.h"

#include <QPainter>

void CDeferredIcon::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
                          QIcon::State state) {
    Icon().paint(painter, rect, Qt::AlignCenter, mode, state);
}

QPixmap CDeferredIcon::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) {
    return Icon().pixmap(size, mode, state);
}

QPixmap CDeferredIcon::scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                                    qreal scale) {
    return Icon().pixmap(size, scale, mode, state);
}

QSize CDeferredIcon::actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) {
    return Icon().actualSize(size, mode, state);
}

QList<QSize> CDeferredIcon::availableSizes(QIcon::Mode mode, QIcon::State state) {
    return Icon().availableSizes(mode, state);
}

QString CDeferredIcon::iconName() {
    return Icon().name();
}

bool CDeferredIcon::isNull() {
    return Icon().isNull();
}

QIcon CDeferredIcon::FromFile(const QString& path) {
    return QIcon(new CDeferredIcon([path] { return QIcon(path); }));
}

// A copy made after first use takes over the built icon and never calls its own maker.
QIconEngine* CDeferredIcon::clone() const {
    auto* copy = new CDeferredIcon(maker);
    copy->icon = icon;
    copy->made = made;
    return copy;
}

const QIcon& CDeferredIcon::Icon() {
    // made is set before maker runs, so a call that reaches Icon again while the maker is still
    // working gets the empty icon instead of recursing.
    if (!made) {
        made = true;
        icon = maker();
    }
    return icon;
}
