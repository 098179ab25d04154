/*
 * Loads a PEM file into a certificate and private key pair and formats its SHA-256 fingerprint.
 * Until a Load succeeds, FingerprintText returns an empty string.
 */
#include "control/ClientCertificate.h"

#include "control/CertificateTrust.h"

#include <QFile>

bool CClientCertificate::Load(const QString& path, QString& error) {
    // Cleared first, so a failed load leaves the object null instead of keeping an older pair.
    loaded.reset();
    QFile file(path);
    // A certificate file is small; anything much bigger is not one.
    constexpr qint64 kMaxBytes = 1 << 20;
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("The certificate file %1 cannot be read: %2")
                    .arg(path, file.errorString());
        return false;
    }
    // Reading stops at kMaxBytes, so a longer file is parsed from its first mebibyte only.
    const QByteArray pem = file.read(kMaxBytes);
    const QList<QSslCertificate> certificates = QSslCertificate::fromData(pem, QSsl::Pem);
    QSslKey found;
    // The key is tried as RSA, then EC, then DSA, and the first that parses is kept; the first
    // certificate in the file is the one paired with it.
    for (const QSsl::KeyAlgorithm algorithm : {QSsl::Rsa, QSsl::Ec, QSsl::Dsa}) {
        found = QSslKey(pem, algorithm, QSsl::Pem, QSsl::PrivateKey);
        if (!found.isNull())
            break;
    }
    if (certificates.isEmpty() || found.isNull()) {
        error = QStringLiteral("The file %1 does not hold a certificate and its private key "
                               "(PEM, the key not encrypted).")
                    .arg(path);
        return false;
    }
    loaded = Pair{certificates.first(), found};
    return true;
}

QString CClientCertificate::FingerprintText() const {
    if (!loaded)
        return {};
    return QStringLiteral("SHA-256 ") + CCertificateTrust::FingerprintText(
                                            loaded->certificate.digest(QCryptographicHash::Sha256));
}
