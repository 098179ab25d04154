#pragma once

#include <QDialog>

// The About box (dialog 100): the program icon, the version line and an OK button. Closing it
// with the window's close box acts as OK.
class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);

    static QString VersionLine() { return QStringLiteral("Parlevox Version 3.01"); }

protected:
    void closeEvent(QCloseEvent* event) override;
};
