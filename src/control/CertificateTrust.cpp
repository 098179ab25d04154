/*
 * Reads, writes and deletes per-host certificate fingerprints under the current user's trust key
 * of the given store, and formats fingerprints for display. Every method turns the host into a
 * lowercase value name, so each host has one value whatever its case.
 */
#include "control/CertificateTrust.h"

#include <utility>

namespace {

constexpr char trustKey[] = "Software\\Brevanto\\Parlevox 3.0\\TrustedCertificates";

// Lowercasing makes "IRC.Host" and "irc.host" the same value name.
std::string ValueName(const QString& host) {
    return host.toLower().toStdString();
}

} // namespace

CCertificateTrust::CCertificateTrust(CRegistryStore trustStore) : store(std::move(trustStore)) {}

bool CCertificateTrust::IsTrusted(const QString& host, const QByteArray& sha256) const {
    if (host.isEmpty() || sha256.isEmpty())
        return false;
    CRegistryValue value;
    if (store.QueryValue(HKEY_CURRENT_USER, trustKey, ValueName(host), value) != RegistrySuccess)
        return false;
    // A value of any other type never matches; the stored hex is trimmed and compared without
    // case, so an upper-case entry still matches toHex's lower-case output.
    return value.type == RegistryValueType::String &&
           value.data.trimmed().compare(sha256.toHex(), Qt::CaseInsensitive) == 0;
}

bool CCertificateTrust::Trust(const QString& host, const QByteArray& sha256) const {
    CRegistryValue value{ValueName(host), RegistryValueType::String, sha256.toHex()};
    return store.SetValue(HKEY_CURRENT_USER, trustKey, value) == RegistrySuccess;
}

bool CCertificateTrust::Forget(const QString& host) const {
    return store.DeleteValue(HKEY_CURRENT_USER, trustKey, ValueName(host)) == RegistrySuccess;
}

QString CCertificateTrust::FingerprintText(const QByteArray& sha256) {
    return QString::fromLatin1(sha256.toHex(':').toUpper());
}
