#pragma once

#include "settings/ColorRef.h"

#include <QColor>
#include <QGuiApplication>
#include <QPalette>

// The settings keep colours as plain colour references; these convert them for the widgets.

inline QColor ToQColor(ColorRef color) {
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

inline ColorRef FromQColor(const QColor& color) {
    const QColor rgb = color.toRgb();
    return MakeColorRef(std::uint8_t(rgb.red()), std::uint8_t(rgb.green()),
                        std::uint8_t(rgb.blue()));
}

// The base colour of the application palette; white when no GUI application runs.
inline ColorRef SystemWindowColor() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return MakeColorRef(0xFF, 0xFF, 0xFF);
    return FromQColor(QGuiApplication::palette().color(QPalette::Active, QPalette::Base));
}
