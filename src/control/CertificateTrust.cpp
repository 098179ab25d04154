#include "control/CertificateTrust.h"

#include "settings/RegistryStore.h"

namespace {

constexpr char trustKey[] = "Software\\Brevanto\\Parlevox 3.0\\TrustedCertificates";

std::string ValueName(const QString& host) {
    return host.toLower().toStdString();
}

} // namespace

bool CCertificateTrust::IsTrusted(const QString& host, const QByteArray& sha256) {
    if (host.isEmpty() || sha256.isEmpty())
        return false;
    CRegistryValue value;
    if (CRegistryStore().QueryValue(HKEY_CURRENT_USER, trustKey, ValueName(host), value) !=
        RegistrySuccess)
        return false;
    return value.type == RegistryValueType::String &&
           value.data.trimmed().compare(sha256.toHex(), Qt::CaseInsensitive) == 0;
}

bool CCertificateTrust::Trust(const QString& host, const QByteArray& sha256) {
    CRegistryValue value{ValueName(host), RegistryValueType::String, sha256.toHex()};
    return CRegistryStore().SetValue(HKEY_CURRENT_USER, trustKey, value) == RegistrySuccess;
}

bool CCertificateTrust::Forget(const QString& host) {
    return CRegistryStore().DeleteValue(HKEY_CURRENT_USER, trustKey, ValueName(host)) ==
           RegistrySuccess;
}

QString CCertificateTrust::FingerprintText(const QByteArray& sha256) {
    return QString::fromLatin1(sha256.toHex(':').toUpper());
}
