#pragma once

#include <QProcess>

#include <cstdlib>
#include <gtest/gtest.h>
#include <string_view>

namespace testsupport {

// CI installs every real peer (IRC servers, impacket, tshark, apertium), so there a missing one
// means a broken machine and must not pass quietly as a skipped test.
inline bool peersRequired() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && std::string_view(ci) == "true";
}

// Debian's interpreter, which sees python3-impacket (a virtual environment's python may not).
constexpr const char* debianPython = "/usr/bin/python3";

inline bool impacketInstalled() {
    QProcess probe;
    probe.start(QString::fromLatin1(debianPython), {"-c", "import impacket.dcerpc.v5.rpcrt"});
    return probe.waitForFinished(30000) && probe.exitStatus() == QProcess::NormalExit &&
           probe.exitCode() == 0;
}

} // namespace testsupport

// Leaves the current test (or its SetUp) because a real peer is missing: skipped on a developer's
// machine, a failure under CI=true. `reason` is streamed, e.g. "tshark is not installed".
#define PARLEVOX_SKIP_OR_FAIL_WITHOUT_PEER(reason)                                                 \
    do {                                                                                           \
        if (testsupport::peersRequired())                                                          \
            GTEST_FAIL() << reason << " (CI=true needs every real peer)";                          \
        else                                                                                       \
            GTEST_SKIP() << reason;                                                                \
    } while (0)
