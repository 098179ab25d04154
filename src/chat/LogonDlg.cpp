/*
 * Implements the server logon dialog. Callers run LoadEntries first (after SetShowHelpContents, so
 * the help can open), then optionally PresetServer, then the dialog itself; afterwards they read
 * the public fields and ServerText(). LoadEntries fills the fields from stored entries, and change
 * flags set only by the user's own edits record what was touched. accept() takes the fields,
 * refuses a bad nickname or user name, and writes back only the changed entries. Port and password
 * are never stored. A client certificate is checked by loading it each time it is chosen or shown.
 */
#include "chat/LogonDlg.h"

#include "chat/PortValidator.h"
#include "chat/Prompter.h"
#include "control/ClientCertificate.h"
#include "resources/StringTable.h"
#include "settings/Registry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <array>

namespace {

constexpr int IDS_DEFAULT_NICKNAME = 33003;
constexpr int IDS_DEFAULT_SERVER = 33004;
constexpr int IDS_DEFAULT_USERNAME = 33006;
constexpr int IDS_DEFAULT_REALNAME = 33007;
constexpr int IDS_BAD_NICKNAME = 62326;
constexpr int IDS_ALPHANUMERIC = 62327;
constexpr int IDS_BAD_USERNAME = 62328;

// The help contents open at most once in a run of the program.
bool helpContentsShown = false;

// Host names of public IRC networks as they publish them; the list names no host of our own
// besides the default server, which the first entry repeats.
constexpr std::array<std::string_view, 36> kPublicNetworks{
    "irc.2600.net",        "irc.abjects.net",   "irc.afternet.org",   "irc.austnet.org",
    "irc.chathispano.com", "irc.coldfront.net", "irc.dal.net",        "irc.darkmyst.org",
    "irc.efnet.org",       "irc.ergo.chat",     "irc.esper.net",      "irc.europnet.org",
    "irc.freenode.net",    "irc.furnet.org",    "irc.gamesurge.net",  "irc.geekshed.net",
    "irc.gimp.org",        "irc.hackint.org",   "irc.irchighway.net", "irc.ircnow.org",
    "irc.libera.chat",     "irc.oftc.net",      "irc.pirc.pl",        "irc.ptnet.org",
    "irc.quakenet.org",    "irc.rizon.net",     "irc.slashnet.org",   "irc.snoonet.org",
    "irc.spotchat.org",    "irc.swiftirc.net",  "irc.synirc.net",     "irc.tilde.chat",
    "irc.undernet.org",    "irc.w3.org",        "open.ircnet.net",    "us.undernet.org",
};

// Lays out the server list: the default server first, then one further service, then the public
// networks in listed order, 38 entries in all. The default host is a function-local static, so the
// view pointing into it stays valid after this returns.
std::array<std::string_view, kPublicNetworks.size() + 2> MakePresets() {
    static const std::string defaultHost = LoadString(IDS_DEFAULT_SERVER);
    std::array<std::string_view, kPublicNetworks.size() + 2> presets{};
    presets[0] = defaultHost;
    // A large commercial chat service that speaks IRC.
    presets[1] = "irc.chat.twitch.tv";
    for (std::size_t i = 0; i < kPublicNetworks.size(); ++i)
        presets[i + 2] = kPublicNetworks[i];
    return presets;
}

// Converts a std::string to a QString, reading it as UTF-8.
QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

CLogonDlg::CLogonDlg(const CRegistryStore& store, CPrompter& prompter, QWidget* parent)
    : QDialog(parent), store(store), prompter(prompter) {
    setWindowTitle(QStringLiteral("Parlevox - Server Log In"));
    setObjectName(QStringLiteral("logonDlg%1").arg(kIdd));
    // Modal to the main window only: the help, which may open with it at start, stays usable.
    setWindowModality(Qt::WindowModal);
    BuildFields();
}

void CLogonDlg::BuildFields() {
    serverBox = new QComboBox(this);
    serverBox->setObjectName(QStringLiteral("combo1000"));
    // Editable so that any host can be typed; NoInsert keeps a typed host out of the list.
    serverBox->setEditable(true);
    serverBox->setInsertPolicy(QComboBox::NoInsert);
    // The list always comes from the same static array, with the default server at index 0.
    for (std::string_view host : PresetServers())
        serverBox->addItem(QString::fromUtf8(host.data(), qsizetype(host.size())));

    portEdit = new QLineEdit(this);
    portEdit->setObjectName(QStringLiteral("edit1109"));
    portEdit->setValidator(new CPortValidator(this));
    passwordEdit = new QLineEdit(this);
    passwordEdit->setObjectName(QStringLiteral("edit1001"));
    // Hides the password on screen; accept() empties the field again.
    passwordEdit->setEchoMode(QLineEdit::Password);
    nicknameEdit = new QLineEdit(this);
    nicknameEdit->setObjectName(QStringLiteral("edit1002"));
    userNameEdit = new QLineEdit(this);
    userNameEdit->setObjectName(QStringLiteral("edit1008"));
    realNameEdit = new QLineEdit(this);
    realNameEdit->setObjectName(QStringLiteral("edit1112"));
    listRoomsBox =
        new QCheckBox(QStringLiteral("List all rooms <might take several minutes>"), this);
    listRoomsBox->setObjectName(QStringLiteral("check1003"));
    displayHelpBox = new QCheckBox(QStringLiteral("Display help at startup"), this);
    displayHelpBox->setObjectName(QStringLiteral("check1004"));
    useTlsBox = new QCheckBox(QStringLiteral("Use TLS"), this);
    useTlsBox->setObjectName(QStringLiteral("checkUseTls"));

    // Only the user's own edits set the change flags: textEdited and clicked are not emitted
    // for text the dialog puts in itself.
    connect(nicknameEdit, &QLineEdit::textEdited, this, [this] { nicknameChanged = true; });
    connect(userNameEdit, &QLineEdit::textEdited, this, [this] { userNameChanged = true; });
    connect(realNameEdit, &QLineEdit::textEdited, this, [this] { realNameChanged = true; });
    connect(listRoomsBox, &QCheckBox::clicked, this, [this] { listRoomsChanged = true; });
    connect(displayHelpBox, &QCheckBox::clicked, this, [this] { displayHelpChanged = true; });
    connect(useTlsBox, &QCheckBox::clicked, this, [this] { useTlsChanged = true; });
    // Port edits go to PortEdited, which may turn TLS on.
    connect(portEdit, &QLineEdit::textEdited, this, &CLogonDlg::PortEdited);

    certificateLabel = new QLabel(this);
    certificateLabel->setObjectName(QStringLiteral("certificateFingerprint"));
    certificateLabel->setTextFormat(Qt::PlainText);
    certificateLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    certificateButton = new QPushButton(QStringLiteral("C&hoose..."), this);
    certificateButton->setObjectName(QStringLiteral("certificateChoose"));
    certificateClear = new QPushButton(QStringLiteral("&None"), this);
    certificateClear->setObjectName(QStringLiteral("certificateNone"));
    connect(certificateButton, &QPushButton::clicked, this, [this] {
        // When set, the chooseCertificate hook replaces the file dialog. An empty result, as from
        // a cancelled dialog, keeps the current certificate.
        const QString path = chooseCertificate
                                 ? chooseCertificate()
                                 : QFileDialog::getOpenFileName(
                                       this, QStringLiteral("Client certificate"), QString(),
                                       QStringLiteral("PEM files (*.pem);;All files (*)"));
        if (!path.isEmpty())
            SetClientCertificate(path);
    });
    // None clears the certificate without checking any file.
    connect(certificateClear, &QPushButton::clicked, this, [this] { SetClientCertificate({}); });
    auto* certificateRow = new QHBoxLayout;
    certificateRow->addWidget(certificateLabel, 1);
    certificateRow->addWidget(certificateButton);
    certificateRow->addWidget(certificateClear);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Server: <required; public networks are in the list>"), serverBox);
    form->addRow(QStringLiteral("Port Number: <optional>"), portEdit);
    form->addRow(QString(), useTlsBox);
    form->addRow(QStringLiteral("Password: <optional, required on non-public servers>"),
                 passwordEdit);
    form->addRow(QStringLiteral("Client certificate: <optional, for SASL EXTERNAL over TLS>"),
                 certificateRow);
    form->addRow(QStringLiteral("Nickname: <required, at least one alpha-numeric>"), nicknameEdit);
    form->addRow(QStringLiteral("User Name: <optional, defaults to logon name>"), userNameEdit);
    form->addRow(QStringLiteral("Email Address: <optional>"), realNameEdit);
    form->addRow(QString(), listRoomsBox);
    form->addRow(QString(), displayHelpBox);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("button1107"));
    // OK is the default button, so Enter in a field runs accept() with its checks.
    ok->setDefault(true);
    auto* exitButton = new QPushButton(QStringLiteral("Exit"), this);
    exitButton->setObjectName(QStringLiteral("button2"));
    connect(ok, &QPushButton::clicked, this, &CLogonDlg::accept);
    // Exit rejects the dialog, which LogInCommand treats as leaving the program.
    connect(exitButton, &QPushButton::clicked, this, &CLogonDlg::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(exitButton);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
}

std::span<const std::string_view> CLogonDlg::PresetServers() {
    // Built on the first call; the returned span refers to this static array, so it stays valid
    // for the rest of the run.
    static const auto presets = MakePresets();
    return presets;
}

bool CLogonDlg::HasAlphaNumeric(const std::string& text) {
    // True when any character of the string-table set occurs in the text, so an empty text never
    // passes.
    return text.find_first_of(LoadString(IDS_ALPHANUMERIC)) != std::string::npos;
}

std::string CLogonDlg::ReadEntry(const char* name, const std::string& fallback) const {
    std::string text;
    // Any failed read, including a missing entry, yields the fallback; a stored empty text comes
    // back empty.
    if (!ReadStringValue(store, HKEY_CURRENT_USER, ::ApplicationKey(), name, text))
        return fallback;
    return text;
}

void CLogonDlg::WriteEntry(const char* name, const std::string& value) const {
    // A failed write is not reported: the entry is simply not remembered.
    WriteStringValue(store, HKEY_CURRENT_USER, ::ApplicationKey(), name, value);
}

bool CLogonDlg::ReadFlag(const char* name, bool fallback) const {
    std::string text;
    if (!ReadStringValue(store, HKEY_CURRENT_USER, ::ApplicationKey(), name, text))
        return fallback;
    // Only the exact text "true" reads as true; any other stored text, such as "True" or "1",
    // reads as false, and only a missing entry gives the fallback.
    return text == "true";
}

void CLogonDlg::LoadEntries() {
    server = ReadEntry("IRCServer", LoadString(IDS_DEFAULT_SERVER));
    nickname = ReadEntry("Nickname", LoadString(IDS_DEFAULT_NICKNAME));
    userName = ReadEntry("Username", LoadString(IDS_DEFAULT_USERNAME));
    realName = ReadEntry("Realname", LoadString(IDS_DEFAULT_REALNAME));
    listRooms = ReadFlag("ListRooms", true);
    displayHelp = ReadFlag("DisplayHelp", true);
    useTls = ReadFlag("UseTLS", false);
    // No stored certificate means none; certificateAtOpen lets accept() write the entry only when
    // the choice changed.
    clientCertificate = ReadEntry("ClientCertificate", {});
    certificateAtOpen = clientCertificate;
    ShowCertificate();
    // Port and password are never read from the store, so both start empty on every opening.
    port.clear();
    password.clear();

    serverBox->setEditText(Q(server));
    portEdit->clear();
    passwordEdit->clear();
    nicknameEdit->setText(Q(nickname));
    userNameEdit->setText(Q(userName));
    realNameEdit->setText(Q(realName));
    listRoomsBox->setChecked(listRooms);
    displayHelpBox->setChecked(displayHelp);
    useTlsBox->setChecked(useTls);
    // Taken after the field is set; accept() stores the server only when the trimmed text differs
    // from this.
    serverAtOpen = server;
    // The flags are reset after the fields are filled, because setText and setChecked do not count
    // as user edits.
    nicknameChanged = userNameChanged = realNameChanged = false;
    listRoomsChanged = displayHelpChanged = useTlsChanged = false;

    // The help opens at most once per run, and only if a handler was set before this call.
    if (displayHelp && !helpContentsShown && showHelpContents) {
        helpContentsShown = true;
        showHelpContents();
    }
}

void CLogonDlg::PresetServer(const std::string& host, const std::string& port, bool tls) {
    // When the preset host differs from serverAtOpen, accepting the dialog stores it as the
    // remembered server.
    serverBox->setEditText(Q(host));
    // setText does not emit textEdited, so PortEdited does not run for a preset port.
    portEdit->setText(Q(port));
    // Not marked as changed: a link decides this logon, not the remembered choice.
    useTlsBox->setChecked(tls);
}

void CLogonDlg::PortEdited(const QString& text) {
    // The TLS port suggests TLS until the user decides himself.
    if (!useTlsChanged && text == QLatin1String(kTlsPort.data(), qsizetype(kTlsPort.size())))
        useTlsBox->setChecked(true);
}

void CLogonDlg::TakeFields() {
    // Only the server is trimmed; the other texts are taken exactly as typed.
    server = serverBox->currentText().trimmed().toStdString();
    port = portEdit->text().toStdString();
    password = passwordEdit->text().toStdString();
    nickname = nicknameEdit->text().toStdString();
    userName = userNameEdit->text().toStdString();
    realName = realNameEdit->text().toStdString();
    listRooms = listRoomsBox->isChecked();
    displayHelp = displayHelpBox->isChecked();
    useTls = useTlsBox->isChecked();
}

void CLogonDlg::accept() {
    TakeFields();
    // A nickname without any required character, an empty one included, is refused: the field is
    // emptied, it gets the focus, and the dialog stays open.
    if (!HasAlphaNumeric(nickname)) {
        prompter.MessageBox(LoadQString(IDS_BAD_NICKNAME));
        nicknameEdit->clear();
        nickname.clear();
        nicknameEdit->setFocus();
        return;
    }
    // An empty user name is allowed; a non-empty one must pass the same check.
    if (!userName.empty() && !HasAlphaNumeric(userName)) {
        prompter.MessageBox(LoadQString(IDS_BAD_USERNAME));
        userNameEdit->clear();
        userName.clear();
        userNameEdit->setFocus();
        return;
    }
    // Only what the user changed is written, so a default filled in for a missing entry is not
    // stored unless edited. The server is compared by text, the other fields by their change
    // flags.
    if (server != serverAtOpen)
        WriteEntry("IRCServer", server);
    if (nicknameChanged)
        WriteEntry("Nickname", nickname);
    if (userNameChanged)
        WriteEntry("Username", userName);
    if (realNameChanged)
        WriteEntry("Realname", realName);
    if (listRoomsChanged)
        WriteEntry("ListRooms", listRooms ? "true" : "false");
    if (displayHelpChanged)
        WriteEntry("DisplayHelp", displayHelp ? "true" : "false");
    if (useTlsChanged)
        WriteEntry("UseTLS", useTls ? "true" : "false");
    // Clearing a stored certificate writes an empty entry.
    if (clientCertificate != certificateAtOpen)
        WriteEntry("ClientCertificate", clientCertificate);
    // The password leaves the dialog only through its field value; the field forgets it.
    passwordEdit->clear();
    // Closes the dialog as accepted; the taken fields, password included, stay readable on the
    // object.
    QDialog::accept();
}

// Builds the address the control connects to. For example, "host" with no port and TLS off gives
// "host"; port "6667" gives "host:6667"; TLS without a port gives "host:+" followed by kTlsPort;
// and "::1" with port "7000" gives "[::1]:7000".
std::string CLogonDlg::ServerText() const {
    std::string host = server;
    // A colon in a host that does not start with a bracket marks a bare IPv6 address; it is
    // bracketed only when a port or TLS suffix follows.
    const bool literalV6 = host.find(':') != std::string::npos && host[0] != '[';
    if (port.empty() && !useTls)
        return host;
    if (literalV6)
        host = "[" + host + "]";
    if (useTls)
        return host + ":+" + (port.empty() ? std::string(kTlsPort) : port);
    return host + ":" + port;
}

// A path is taken only when CClientCertificate can load it. On failure the reason is shown, the
// previous choice stays, and the result is false. An empty path clears the choice and always
// succeeds.
bool CLogonDlg::SetClientCertificate(const QString& path) {
    if (path.isEmpty()) {
        clientCertificate.clear();
        ShowCertificate();
        return true;
    }
    CClientCertificate certificate;
    QString problem;
    if (!certificate.Load(path, problem)) {
        prompter.MessageBox(problem);
        return false;
    }
    clientCertificate = path.toStdString();
    ShowCertificate();
    return true;
}

// Loads the file again on each call to show its fingerprint; the tooltip carries the full path.
void CLogonDlg::ShowCertificate() {
    if (clientCertificate.empty()) {
        certificateLabel->setText(QStringLiteral("None"));
        // With no certificate there is nothing for None to clear, so it is disabled.
        certificateClear->setEnabled(false);
        return;
    }
    CClientCertificate certificate;
    QString problem;
    // A remembered file that went away or changed shows as such; the log-on then says why.
    certificateLabel->setText(
        certificate.Load(Q(clientCertificate), problem)
            ? certificate.FingerprintText()
            : QStringLiteral("%1 (cannot be read)").arg(Q(clientCertificate)));
    certificateLabel->setToolTip(Q(clientCertificate));
    certificateClear->setEnabled(true);
}
