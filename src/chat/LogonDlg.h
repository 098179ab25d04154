#pragma once

#include <QDialog>

#include <functional>
#include <span>
#include <string>
#include <string_view>

class CPrompter;
class CRegistryStore;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Dialog 138: where and as whom to log on. The entries the user changes are remembered in the
// store; the port and the password never are, and the password is never logged.
class CLogonDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int kIdd = 138;
    static constexpr std::string_view kTlsPort = "6697";

    // The store is read when the dialog opens and written by its OK step; the prompter shows
    // the dialog's messages. Both must outlive the dialog.
    CLogonDlg(const CRegistryStore& store, CPrompter& prompter, QWidget* parent = nullptr);

    // Reads the remembered entries (or their defaults) into the fields and clears the change
    // flags. Opens the help contents once per run when "Display help at startup" is checked.
    void LoadEntries();
    // Puts a server into the fields after LoadEntries, as if the user had typed it.
    void PresetServer(const std::string& host, const std::string& port, bool tls);
    void SetShowHelpContents(std::function<void()> show) { showHelpContents = std::move(show); }
    // Asks for the client certificate file; an empty name means the user cancelled. A file
    // dialog unless a test sets another.
    void SetCertificateChooser(std::function<QString()> choose) {
        chooseCertificate = std::move(choose);
    }
    // Takes a certificate file as if the user had chosen it: shows its fingerprint, or says why
    // it cannot be used (and keeps the one before). An empty path clears the choice.
    bool SetClientCertificate(const QString& path);

    // The server text for the control: "host", "host:port", or "host:+port" for TLS.
    std::string ServerText() const;

    // The OK step: checks the nickname and the user name, writes the changed entries and closes.
    void accept() override;

    // Values of the fields as the OK step took them.
    std::string server;
    std::string port;
    std::string password;
    std::string nickname;
    std::string userName;
    std::string realName;
    bool listRooms = true;
    bool displayHelp = true;
    bool useTls = false;
    // The PEM file with the certificate and key for SASL EXTERNAL; empty for none.
    std::string clientCertificate;

    // Set when the user changed the field since LoadEntries.
    bool nicknameChanged = false;
    bool userNameChanged = false;
    bool realNameChanged = false;
    bool listRoomsChanged = false;
    bool displayHelpChanged = false;
    bool useTlsChanged = false;

    QComboBox* ServerBox() const { return serverBox; }
    QLineEdit* PortEdit() const { return portEdit; }
    QLineEdit* PasswordEdit() const { return passwordEdit; }
    QLineEdit* NicknameEdit() const { return nicknameEdit; }
    QLineEdit* UserNameEdit() const { return userNameEdit; }
    QLineEdit* RealNameEdit() const { return realNameEdit; }
    QCheckBox* ListRoomsBox() const { return listRoomsBox; }
    QCheckBox* DisplayHelpBox() const { return displayHelpBox; }
    QCheckBox* UseTlsBox() const { return useTlsBox; }
    QLabel* CertificateLabel() const { return certificateLabel; }
    QPushButton* CertificateButton() const { return certificateButton; }
    QPushButton* CertificateClearButton() const { return certificateClear; }

    // The preset list of the server field: the default host first, then public networks.
    static std::span<const std::string_view> PresetServers();
    // Whether the text has a character of the alpha-numeric set of string 62327.
    static bool HasAlphaNumeric(const std::string& text);

private:
    void BuildFields();
    void TakeFields();
    std::string ReadEntry(const char* name, const std::string& fallback) const;
    void WriteEntry(const char* name, const std::string& value) const;
    bool ReadFlag(const char* name, bool fallback) const;
    void PortEdited(const QString& text);
    void ShowCertificate();

    const CRegistryStore& store;
    CPrompter& prompter;
    std::function<void()> showHelpContents;
    std::function<QString()> chooseCertificate;
    std::string certificateAtOpen;
    std::string serverAtOpen;

    QComboBox* serverBox = nullptr;
    QLineEdit* portEdit = nullptr;
    QLineEdit* passwordEdit = nullptr;
    QLineEdit* nicknameEdit = nullptr;
    QLineEdit* userNameEdit = nullptr;
    QLineEdit* realNameEdit = nullptr;
    QCheckBox* listRoomsBox = nullptr;
    QCheckBox* displayHelpBox = nullptr;
    QCheckBox* useTlsBox = nullptr;
    QLabel* certificateLabel = nullptr;
    QPushButton* certificateButton = nullptr;
    QPushButton* certificateClear = nullptr;
};
