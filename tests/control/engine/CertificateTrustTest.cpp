#include "control/CertificateTrust.h"

#include "support/TempConfigHome.h"

#include "settings/RegistryStore.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

const QByteArray kFingerprint = QByteArray::fromHex("00112233445566778899aabbccddeeff");

// A store file of its own in a temporary folder, so the user's store is never touched.
class CertificateTrustTest : public ::testing::Test {
protected:
    testsupport::TempConfigHome home;
    CRegistryStore store{QDir(home.path()).filePath(QStringLiteral("trust-test.reg"))};
    CCertificateTrust trust{store};
};

TEST_F(CertificateTrustTest, TrustsOnlyTheRecordedFingerprintForThatHost) {
    EXPECT_FALSE(trust.IsTrusted("irc.example.net", kFingerprint));
    ASSERT_TRUE(trust.Trust("IRC.Example.NET", kFingerprint));
    // Host names compare without case; the fingerprint must be the same one.
    EXPECT_TRUE(trust.IsTrusted("irc.example.net", kFingerprint));
    EXPECT_FALSE(trust.IsTrusted("irc.example.net", QByteArray::fromHex("0011")));
    EXPECT_FALSE(trust.IsTrusted("other.example.net", kFingerprint));
    EXPECT_FALSE(trust.IsTrusted({}, kFingerprint));
    EXPECT_FALSE(trust.IsTrusted("irc.example.net", {}));
    // A second object on the same store sees the change; the user's default store does not.
    EXPECT_TRUE(CCertificateTrust(store).IsTrusted("irc.example.net", kFingerprint));
    EXPECT_FALSE(CCertificateTrust(CRegistryStore()).IsTrusted("irc.example.net", kFingerprint));
}

TEST_F(CertificateTrustTest, ForgetRemovesTheException) {
    ASSERT_TRUE(trust.Trust("irc.example.net", kFingerprint));
    ASSERT_TRUE(trust.Forget("irc.example.net"));
    EXPECT_FALSE(trust.IsTrusted("irc.example.net", kFingerprint));
}

TEST(CertificateTrustText, FingerprintIsUpperCaseHexPairs) {
    EXPECT_EQ(CCertificateTrust::FingerprintText(QByteArray::fromHex("0aff10")),
              QStringLiteral("0A:FF:10"));
}

} // namespace
