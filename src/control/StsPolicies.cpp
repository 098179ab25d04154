/*
 * Reads and writes per-host transport security policies as string values under the current user's
 * registry through the given store, and reads the keys of an sts capability value. Hosts are
 * lower-cased into value names, so lookups ignore case. A stored value counts only as exactly two
 * space-separated numbers: a nonzero port up to 65535, and an expiry still in the future.
 */
#include "control/StsPolicies.h"

#include <QStringList>

#include <utility>

namespace {

constexpr char policyKey[] = "Software\\Brevanto\\Parlevox 3.0\\StsPolicies";

std::string ValueName(const QString& host) {
    return host.toLower().toStdString();
}

} // namespace

CStsPolicies::CStsPolicies(CRegistryStore policyStore) : store(std::move(policyStore)) {}

std::optional<quint16> CStsPolicies::PortFor(const QString& host, qint64 nowSecs) const {
    if (host.isEmpty())
        return std::nullopt;
    CRegistryValue value;
    if (store.QueryValue(HKEY_CURRENT_USER, policyKey, ValueName(host), value) != RegistrySuccess ||
        value.type != RegistryValueType::String)
        return std::nullopt;
    const QList<QByteArray> fields = value.data.trimmed().split(' ');
    bool portOk = false;
    bool expiryOk = false;
    const uint port = fields.value(0).toUInt(&portOk);
    const qint64 expiry = fields.value(1).toLongLong(&expiryOk);
    // Any malformed or expired entry answers no policy rather than an error; a stored "6697 100"
    // read at nowSecs 100 gives nullopt, because the expiry must be strictly later.
    if (fields.size() != 2 || !portOk || !expiryOk || port == 0 || port > 65535 ||
        expiry <= nowSecs)
        return std::nullopt;
    return static_cast<quint16>(port);
}

bool CStsPolicies::Remember(const QString& host, quint16 port, qint64 durationSecs,
                            qint64 nowSecs) const {
    if (host.isEmpty() || port == 0)
        return false;
    // A zero or negative duration removes the stored policy instead of writing one that has
    // already expired.
    if (durationSecs <= 0)
        return Forget(host);
    // The expiry is stored as an absolute time: port 6697 with duration 300 at nowSecs 1000 is
    // stored as "6697 1300".
    const QByteArray data =
        QByteArray::number(port) + ' ' + QByteArray::number(nowSecs + durationSecs);
    CRegistryValue value{ValueName(host), RegistryValueType::String, data};
    return store.SetValue(HKEY_CURRENT_USER, policyKey, value) == RegistrySuccess;
}

bool CStsPolicies::Forget(const QString& host) const {
    return store.DeleteValue(HKEY_CURRENT_USER, policyKey, ValueName(host)) == RegistrySuccess;
}

qint64 CStsPolicies::ValueOf(const QString& capabilityValue, const QString& key) {
    for (const QString& pair : capabilityValue.split(QLatin1Char(','))) {
        // Only the first pair whose key matches counts, and any later duplicate is never read; a
        // non-numeric or negative number in that pair gives -1.
        if (pair.section(QLatin1Char('='), 0, 0) != key)
            continue;
        bool ok = false;
        const qint64 number = pair.section(QLatin1Char('='), 1).toLongLong(&ok);
        return ok && number >= 0 ? number : -1;
    }
    return -1;
}
