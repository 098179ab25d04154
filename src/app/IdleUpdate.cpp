/*
 * Runs a given pass once the event loop has worked through pending events: an application-wide
 * event filter arms a single-shot zero-interval timer, and its timeout runs the pass.
 */
#include "IdleUpdate.h"

#include <QCoreApplication>
#include <QEvent>

CIdleUpdate::CIdleUpdate(std::function<void()> pass, QObject* parent)
    : QObject(parent), pass(std::move(pass)) {
    timer.setSingleShot(true);
    timer.setInterval(0);
    connect(&timer, &QTimer::timeout, this, [this] {
        // Kept true during the pass so that events the pass itself sends do not re-arm the timer.
        running = true;
        this->pass();
        running = false;
    });
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

CIdleUpdate::~CIdleUpdate() {
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

void CIdleUpdate::Arm() {
    // An active timer is left alone, so several events before it fires still give one pass.
    if (!timer.isActive())
        timer.start();
}

bool CIdleUpdate::eventFilter(QObject* watched, QEvent* event) {
    // The pass itself and the painting it causes must not re-arm it, or it would never rest.
    if (running || watched == &timer)
        return false;
    const QEvent::Type type = event->type();
    // Painting and update requests do not arm the timer; any other event does.
    if (type != QEvent::Paint && type != QEvent::UpdateRequest && type != QEvent::UpdateLater)
        Arm();
    return QObject::eventFilter(watched, event);
}
