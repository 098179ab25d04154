/*
 * Gives a background its default from the running style's base colour in the active state, or
 * white when no GUI application exists.
 */
#include "AmbiantData.h"

#include <QGuiApplication>
#include <QPalette>

CAmbiantData::CAmbiantData() : color(SystemWindowColor()) {}

ColorRef CAmbiantData::SystemWindowColor() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return MakeColorRef(0xFF, 0xFF, 0xFF);
    return FromQColor(QGuiApplication::palette().color(QPalette::Active, QPalette::Base));
}
