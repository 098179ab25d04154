#pragma once

#include "settings/RegistryStore.h"

#include <QByteArray>
#include <QString>

// The per-host trust exceptions of a store: a user who has seen a server's certificate
// fingerprint can accept that one certificate for that host although it fails verification
// (a self-signed test server). Kept under "<application key>\TrustedCertificates", one string
// value per host holding the SHA-256 fingerprint in hex. The store is the caller's: the user's
// own, or a test's.
class CCertificateTrust {
public:
    explicit CCertificateTrust(CRegistryStore store);

    bool IsTrusted(const QString& host, const QByteArray& sha256) const;
    bool Trust(const QString& host, const QByteArray& sha256) const;
    bool Forget(const QString& host) const;
    static QString FingerprintText(const QByteArray& sha256); // "AB:CD:..."

private:
    CRegistryStore store;
};
