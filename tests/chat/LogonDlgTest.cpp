/*
 * Exercises the logon dialog against a registry store kept in a temporary config home. It checks
 * the defaults and remembered entries LoadEntries shows, which entries OK writes back, the name
 * checks on OK, and how ServerText joins host, port and TLS. It also covers the port field's
 * rules, the preset server list and the choice of a client certificate. The prompter is scripted
 * to record each message text and answer IDOK, so refusals are read from messages and never block.
 * Get returns nullopt for an absent entry, which keeps "not written" apart from "written empty".
 */
#include "chat/LogonDlg.h"

#include "support/TempConfigHome.h"

#include "chat/Prompter.h"
#include "settings/Registry.h"
#include "settings/RegistryStore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <gtest/gtest.h>
#include <ostream>

namespace {

class LogonDlgTest : public ::testing::Test {
protected:
    testsupport::TempConfigHome home;
    // The store's file lives under the temporary home, so every test starts with no remembered
    // entries.
    CRegistryStore store{home.path() + QStringLiteral("/registry.ini")};
    CPrompter prompter;
    std::vector<QString> messages;

    LogonDlgTest() {
        prompter.SetScript([this](CPrompt& prompt) {
            messages.push_back(prompt.text);
            return int(IDOK);
        });
    }

    void Put(const char* name, const char* value) {
        ASSERT_TRUE(WriteStringValue(store, HKEY_CURRENT_USER, ApplicationKey(), name, value));
    }
    std::optional<std::string> Get(const char* name) {
        std::string text;
        if (!ReadStringValue(store, HKEY_CURRENT_USER, ApplicationKey(), name, text))
            return std::nullopt;
        return text;
    }
    // A file that is absent or cannot be opened reads as empty, so "nothing written" also holds
    // when the store never created its file.
    QByteArray StoreFile() {
        QFile file(store.Path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

// With an empty store, LoadEntries fills in the stated defaults; the port and password stay empty
// and TLS is off.
TEST_F(LogonDlgTest, DefaultsWhenNothingIsRemembered) {
    CLogonDlg dialog(store, prompter);
    dialog.LoadEntries();
    EXPECT_EQ(dialog.ServerBox()->currentText(), "localhost");
    EXPECT_EQ(dialog.NicknameEdit()->text(), "JustMe");
    EXPECT_EQ(dialog.UserNameEdit()->text(), "User");
    EXPECT_EQ(dialog.RealNameEdit()->text(), "Real Name");
    EXPECT_TRUE(dialog.ListRoomsBox()->isChecked());
    EXPECT_TRUE(dialog.DisplayHelpBox()->isChecked());
    EXPECT_FALSE(dialog.UseTlsBox()->isChecked());
    EXPECT_TRUE(dialog.PortEdit()->text().isEmpty());
    EXPECT_TRUE(dialog.PasswordEdit()->text().isEmpty());
}

TEST_F(LogonDlgTest, RememberedEntriesAndFlagsReadExactly) {
    Put("IRCServer", "irc.example.test");
    Put("Nickname", "alice");
    Put("ListRooms", "True"); // only exactly "true" is checked
    Put("DisplayHelp", "false");
    Put("UseTLS", "true");
    CLogonDlg dialog(store, prompter);
    int helpShown = 0;
    // With DisplayHelp stored as "false", loading must not call the help hook.
    dialog.SetShowHelpContents([&] { ++helpShown; });
    dialog.LoadEntries();
    EXPECT_EQ(dialog.ServerBox()->currentText(), "irc.example.test");
    EXPECT_EQ(dialog.NicknameEdit()->text(), "alice");
    EXPECT_FALSE(dialog.ListRoomsBox()->isChecked());
    EXPECT_FALSE(dialog.DisplayHelpBox()->isChecked());
    EXPECT_TRUE(dialog.UseTlsBox()->isChecked());
    EXPECT_EQ(helpShown, 0);
}

// Accepting the untouched defaults leaves the store file empty and shows no message.
TEST_F(LogonDlgTest, OkWithoutTouchingAnythingWritesNothing) {
    CLogonDlg dialog(store, prompter);
    dialog.LoadEntries();
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(StoreFile().isEmpty());
    EXPECT_TRUE(messages.empty());
}

// Only the changed nickname, server and ListRooms entries are written, ListRooms as "false" after
// the click; Username and DisplayHelp stay absent. The typed password is kept in the dialog's
// password member but never reaches the store file, and the password edit is empty after OK.
TEST_F(LogonDlgTest, OnlyChangedEntriesAreWrittenAndThePasswordNever) {
    CLogonDlg dialog(store, prompter);
    dialog.LoadEntries();
    QTest::keyClicks(dialog.NicknameEdit(), "2");
    dialog.ServerBox()->setEditText(QStringLiteral("127.0.0.1"));
    QTest::keyClicks(dialog.PasswordEdit(), "s3cret-pass");
    dialog.ListRoomsBox()->click();
    dialog.accept();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Get("Nickname"), "JustMe2");
    EXPECT_EQ(Get("IRCServer"), "127.0.0.1");
    EXPECT_EQ(Get("ListRooms"), "false");
    EXPECT_EQ(Get("Username"), std::nullopt);
    EXPECT_EQ(Get("DisplayHelp"), std::nullopt);
    EXPECT_EQ(dialog.password, "s3cret-pass");
    EXPECT_FALSE(StoreFile().contains("s3cret")) << StoreFile().toStdString();
    EXPECT_TRUE(dialog.PasswordEdit()->text().isEmpty());
}

struct NameRow {
    const char* name;
    const char* nickname;
    const char* userName;
    const char* message; // empty: accepted
};

// The row as the test listing shows it.
void PrintTo(const NameRow& row, std::ostream* os) {
    *os << '"' << row.name << '"';
}

class LogonNameChecks : public LogonDlgTest, public ::testing::WithParamInterface<NameRow> {};

// A refusal keeps the dialog from being accepted, with exactly one message. It empties only the
// refused field: the nickname edit when the message names the nickname, otherwise the user name
// edit.
TEST_P(LogonNameChecks, RefuseNamesWithoutLetterOrDigit) {
    const NameRow& row = GetParam();
    CLogonDlg dialog(store, prompter);
    dialog.LoadEntries();
    dialog.NicknameEdit()->setText(QString::fromUtf8(row.nickname));
    dialog.UserNameEdit()->setText(QString::fromUtf8(row.userName));
    dialog.accept();
    if (*row.message == 0) {
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_TRUE(messages.empty());
        return;
    }
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], QString::fromUtf8(row.message));
    const bool nicknameRefused = messages[0].contains(QStringLiteral("nickname"));
    EXPECT_EQ(dialog.NicknameEdit()->text().isEmpty(), nicknameRefused);
    EXPECT_EQ(dialog.UserNameEdit()->text().isEmpty(), !nicknameRefused);
}

// "_7_" passes on its one digit, and an empty user name passes while an empty nickname does not.
// The row of accented letters alone is refused like punctuation.
INSTANTIATE_TEST_SUITE_P(
    Table, LogonNameChecks,
    ::testing::Values(NameRow{"Plain", "bob", "bob", ""}, NameRow{"DigitOnly", "_7_", "", ""},
                      NameRow{"EmptyUserNameAllowed", "bob", "", ""},
                      NameRow{"NickPunctuation", "[]^", "bob",
                              "Your nickname must have a least one alpha-numeric character."},
                      NameRow{"NickAccentedOnly", "\xc3\xa9\xc3\xa8", "bob",
                              "Your nickname must have a least one alpha-numeric character."},
                      NameRow{"NickEmpty", "", "bob",
                              "Your nickname must have a least one alpha-numeric character."},
                      NameRow{"UserPunctuation", "bob", "--",
                              "Your user name must have a least one alpha-numeric character."}),
    [](const ::testing::TestParamInfo<NameRow>& info) { return std::string(info.param.name); });

struct ServerRow {
    const char* name;
    const char* server;
    const char* port;
    bool tls;
    const char* text;
};

// The row as the test listing shows it.
void PrintTo(const ServerRow& row, std::ostream* os) {
    *os << '"' << row.name << '"';
}

class LogonServerText : public LogonDlgTest, public ::testing::WithParamInterface<ServerRow> {};

// ServerText is built from the server, port and useTls members alone, so no LoadEntries is needed
// here.
TEST_P(LogonServerText, JoinsHostPortAndTls) {
    CLogonDlg dialog(store, prompter);
    dialog.server = GetParam().server;
    dialog.port = GetParam().port;
    dialog.useTls = GetParam().tls;
    EXPECT_EQ(dialog.ServerText(), GetParam().text);
}

// TLS puts a "+" before the port and falls back to 6697 when no port is given. An IPv6 address is
// bracketed only when a port follows it, so "::1" alone stays bare.
INSTANTIATE_TEST_SUITE_P(
    Table, LogonServerText,
    ::testing::Values(
        ServerRow{"HostAlone", "irc.example.test", "", false, "irc.example.test"},
        ServerRow{"WithPort", "irc.example.test", "6667", false, "irc.example.test:6667"},
        ServerRow{"TlsDefaultPort", "irc.example.test", "", true, "irc.example.test:+6697"},
        ServerRow{"TlsOwnPort", "irc.example.test", "7000", true, "irc.example.test:+7000"},
        ServerRow{"V6WithPort", "::1", "6667", false, "[::1]:6667"},
        ServerRow{"V6Alone", "::1", "", false, "::1"}),
    [](const ::testing::TestParamInfo<ServerRow>& info) { return std::string(info.param.name); });

// Typing 6697 checks TLS by itself, but once the user has clicked the box, typing 6697 again
// leaves it unchecked. Non-digit keys are dropped, and OK then stores UseTLS as "false".
TEST_F(LogonDlgTest, TypingTheTlsPortChecksTlsUnlessTheUserDecided) {
    CLogonDlg dialog(store, prompter);
    dialog.LoadEntries();
    QTest::keyClicks(dialog.PortEdit(), "6697");
    EXPECT_TRUE(dialog.UseTlsBox()->isChecked());
    dialog.UseTlsBox()->click();
    dialog.PortEdit()->clear();
    QTest::keyClicks(dialog.PortEdit(), "6697");
    EXPECT_FALSE(dialog.UseTlsBox()->isChecked());
    QTest::keyClicks(dialog.PortEdit(), "x");
    EXPECT_EQ(dialog.PortEdit()->text(), "6697") << "digits only";
    dialog.accept();
    EXPECT_EQ(Get("UseTLS"), "false");
}

// Digits past the fifth are dropped, so typing "1234567" keeps "12345".
TEST_F(LogonDlgTest, PortTakesFiveDigitsAtMost) {
    CLogonDlg dialog(store, prompter);
    QTest::keyClicks(dialog.PortEdit(), "1234567");
    EXPECT_EQ(dialog.PortEdit()->text(), "12345");
}

// The list must start with localhost, and from index 2 on it must be sorted with no equal
// neighbours, which together mean no duplicates; index 1 is not checked. The server box holds
// exactly the presets.
TEST_F(LogonDlgTest, PresetListStartsWithTheDefaultHostThenSortedUniqueNetworks) {
    const auto presets = CLogonDlg::PresetServers();
    ASSERT_GE(presets.size(), 3u);
    EXPECT_EQ(presets[0], "localhost");
    std::vector<std::string_view> networks(presets.begin() + 2, presets.end());
    EXPECT_TRUE(std::is_sorted(networks.begin(), networks.end()));
    EXPECT_EQ(std::adjacent_find(networks.begin(), networks.end()), networks.end());
    CLogonDlg dialog(store, prompter);
    EXPECT_EQ(dialog.ServerBox()->count(), int(presets.size()));
}

} // namespace

namespace {

// The client certificate for SASL EXTERNAL: a usable file shows its fingerprint and is
// remembered; a file that is no certificate is refused with a message and changes nothing.
TEST_F(LogonDlgTest, ClientCertificateShowsItsFingerprintAndIsRemembered) {
    // openssl makes a self-signed EC key and certificate. The certificate is then appended to the
    // key file, so alice.pem holds both while cert.pem holds the certificate alone. The test needs
    // an openssl executable on the path and waits up to 20 seconds for it.
    QProcess openssl;
    const QString pem = home.path() + QStringLiteral("/alice.pem");
    openssl.start(QStringLiteral("openssl"),
                  {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                   "-nodes", "-keyout", pem, "-out", home.path() + "/cert.pem", "-days", "2",
                   "-subj", "/CN=alice"});
    ASSERT_TRUE(openssl.waitForFinished(20000) && openssl.exitCode() == 0);
    QFile key(pem);
    QFile cert(home.path() + "/cert.pem");
    ASSERT_TRUE(key.open(QIODevice::ReadWrite | QIODevice::Append) &&
                cert.open(QIODevice::ReadOnly));
    key.write(cert.readAll());
    key.close();

    CLogonDlg dialog(store, prompter);
    dialog.LoadEntries();
    EXPECT_EQ(dialog.CertificateLabel()->text(), "None");
    EXPECT_FALSE(dialog.CertificateClearButton()->isEnabled());
    // cert.pem alone is refused with one message, and the label stays "None".
    QString chosen = home.path() + "/cert.pem"; // a certificate without its key
    dialog.SetCertificateChooser([&] { return chosen; });
    dialog.CertificateButton()->click();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].contains("does not hold a certificate and its private key"));
    EXPECT_EQ(dialog.CertificateLabel()->text(), "None");

    chosen = pem;
    dialog.CertificateButton()->click();
    EXPECT_TRUE(dialog.CertificateLabel()->text().startsWith("SHA-256 "));
    // The label is "SHA-256 " (8 characters), followed by the 32-byte digest at three characters
    // per byte, less one because the last byte has no separator: 8 + 95 = 103.
    EXPECT_EQ(dialog.CertificateLabel()->text().size(), 8 + 32 * 3 - 1);
    dialog.accept();
    EXPECT_EQ(dialog.clientCertificate, pem.toStdString());
    EXPECT_EQ(Get("ClientCertificate"), pem.toStdString());

    // A second dialog loading the remembered path shows the same fingerprint. Clearing it and
    // accepting stores ClientCertificate as an empty string, written rather than removed.
    CLogonDlg again(store, prompter);
    again.LoadEntries();
    EXPECT_EQ(again.CertificateLabel()->text(), dialog.CertificateLabel()->text());
    again.CertificateClearButton()->click();
    again.accept();
    EXPECT_EQ(again.clientCertificate, "");
    EXPECT_EQ(Get("ClientCertificate"), "");
}

} // namespace
