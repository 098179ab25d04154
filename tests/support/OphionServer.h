#pragma once

#include "support/IrcServers.h"

namespace testsupport {

// ophion, an IRC server with the IRCX extensions (no Debian package: scripts/peers builds it
// into prefix()). Plain port only. Its operator logs on before registering, with
// `AUTH PLAIN I :<base64 of NUL oper NUL operpass>` or SASL PLAIN: OPER is a stub there.
//
//   testsupport::OphionServer ircx;
//   PARLEVOX_START_IRC_SERVER(ircx);
class OphionServer : public IrcServer {
public:
    OphionServer();
    ~OphionServer() override;
    bool isInstalled() const override;

    // Where scripts/peers installs it; PARLEVOX_OPHION_PREFIX overrides.
    static QString prefix();

protected:
    bool writeConfig() override;
    bool launch() override;

private:
    bool prefixWritable();
};

} // namespace testsupport
