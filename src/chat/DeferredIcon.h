#pragma once

#include <QIcon>
#include <QIconEngine>

#include <functional>

// An icon that is made only when it is first drawn or measured. Making an icon can cost a parse
// of its drawing, an icon-theme search or a probe of every image plugin, while many icons are not
// drawn at start (the commands' icons before the main window shows, a toolbar's overflow button,
// a line edit's clear button).
class CDeferredIcon : public QIconEngine {
public:
    using Maker = std::function<QIcon()>;

    explicit CDeferredIcon(Maker maker) : maker(std::move(maker)) {}
    // The icon of an image file (or resource), read when first needed.
    static QIcon FromFile(const QString& path);

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override;
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    QString iconName() override;
    bool isNull() override;
    QString key() const override { return QStringLiteral("CDeferredIcon"); }
    QIconEngine* clone() const override;

private:
    const QIcon& Icon();

    Maker maker;
    QIcon icon;
    bool made = false;
};
