#pragma once

#include <QByteArray>
#include <QString>

// The per-host trust exceptions of the store: a user who has seen a server's certificate
// fingerprint can accept that one certificate for that host although it fails verification
// (a self-signed test server). Kept under "<application key>\TrustedCertificates", one string
// value per host holding the SHA-256 fingerprint in hex.
class CCertificateTrust {
public:
    static bool IsTrusted(const QString& host, const QByteArray& sha256);
    static bool Trust(const QString& host, const QByteArray& sha256);
    static bool Forget(const QString& host);
    static QString FingerprintText(const QByteArray& sha256); // "AB:CD:..."
};
