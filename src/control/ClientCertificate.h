#pragma once

#include <QSslCertificate>
#include <QSslKey>
#include <QString>

#include <optional>

// The user's own certificate for logging on with SASL EXTERNAL: one PEM file holding the
// certificate and its private key (not encrypted), as IRC networks ask users to make them.
class CClientCertificate {
public:
    // Reads the file; false with the reason in `error` when it holds no usable pair.
    bool Load(const QString& path, QString& error);

    bool IsNull() const { return !loaded; }
    // Empty ones until a pair is loaded.
    QSslCertificate Certificate() const { return loaded ? loaded->certificate : QSslCertificate(); }
    QSslKey Key() const { return loaded ? loaded->key : QSslKey(); }
    // "SHA-256 AB:CD:..." as the user compares it with what the network registered.
    QString FingerprintText() const;

private:
    struct Pair {
        QSslCertificate certificate;
        QSslKey key;
    };
    // Made only when a file is loaded: even an empty certificate object starts the TLS library,
    // which every session would otherwise pay for before its first window.
    std::optional<Pair> loaded;
};
