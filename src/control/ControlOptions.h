#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// Tunables of the control's engine. The defaults are what the product runs with; tests shorten
// the timeouts and inject a clock.
struct CControlOptions {
    // Outgoing flood control: a bucket of `floodBurst` lines refilled one line per
    // `floodIntervalMs`.
    int floodBurst = 5;
    int floodIntervalMs = 2200;
    // Keep-alive: PING after this much silence, give up after `pingTimeoutMs` more.
    int pingIdleMs = 60000;
    int pingTimeoutMs = 120000;
    int connectTimeoutMs = 30000;
    int logOnTimeoutMs = 90000;
    int saslTimeoutMs = 15000;
    // Logged On after 001 when neither 376 nor 422 follows within this time.
    int motdFallbackMs = 5000;
    int quitLingerMs = 3000;
    // IRCX property query after a JOIN gives up waiting after this long.
    int propertyWaitMs = 3000;
    // The receive buffer limit for one line without a line end.
    int maxLineBytes = 16384;
    QString quitMessage = QStringLiteral("Leaving");
    // Milliseconds of a monotonic clock; empty means the real one.
    std::function<qint64()> clock;
    // Answers whether the user trusts this certificate (SHA-256 fingerprint) for this host despite
    // failed verification. Empty means the per-host trust list of the settings store.
    std::function<bool(const QString& host, const QByteArray& sha256)> trustsCertificate;

    bool IsValid() const;
};
