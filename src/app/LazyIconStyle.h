#pragma once

#include <QProxyStyle>

// The application's style, unchanged, except that the standard icons of buttons shown only now
// and then (a toolbar's or menu bar's overflow button, a line edit's clear button) are made when
// first drawn instead of when the button is created: making them costs a search of the icon
// theme or loading every image plugin, which the start-up does not need.
class CLazyIconStyle : public QProxyStyle {
    Q_OBJECT

public:
    // Wraps base (and takes it over).
    explicit CLazyIconStyle(QStyle* base);

    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;

    // Whether the icon is made on first use.
    static bool Deferred(StandardPixmap icon);
};
