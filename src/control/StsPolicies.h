#pragma once

#include "settings/RegistryStore.h"

#include <QString>

#include <optional>

// The strict transport security policies that servers gave over TLS, per host: for as long as a
// policy lasts, a plain connection to that host is made as TLS to the policy's port instead, and
// never falls back to plain text. Kept under "<application key>\StsPolicies", one string value
// per host holding "<port> <expiry in seconds since the epoch>". The store is the caller's.
class CStsPolicies {
public:
    explicit CStsPolicies(CRegistryStore store);

    // The secure port of a host's policy that is still in force at `nowSecs`.
    std::optional<quint16> PortFor(const QString& host, qint64 nowSecs) const;
    // Keeps (or, with a duration of 0, removes) a policy received over TLS on `port`.
    bool Remember(const QString& host, quint16 port, qint64 durationSecs, qint64 nowSecs) const;
    bool Forget(const QString& host) const;

    // The keys of an "sts" capability value ("port=6697,duration=300"); a key that is missing or
    // not a number gives -1.
    static qint64 ValueOf(const QString& capabilityValue, const QString& key);

private:
    CRegistryStore store;
};
