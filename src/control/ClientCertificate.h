#pragma once

#include <QSslCertificate>
#include <QSslKey>
#include <QString>

// The user's own certificate for logging on with SASL EXTERNAL: one PEM file holding the
// certificate and its private key (not encrypted), as IRC networks ask users to make them.
class CClientCertificate {
public:
    // Reads the file; false with the reason in `error` when it holds no usable pair.
    bool Load(const QString& path, QString& error);

    bool IsNull() const { return certificate.isNull(); }
    const QSslCertificate& Certificate() const { return certificate; }
    const QSslKey& Key() const { return key; }
    // "SHA-256 AB:CD:..." as the user compares it with what the network registered.
    QString FingerprintText() const;

private:
    QSslCertificate certificate;
    QSslKey key;
};
