/*
 * Builds the About dialog: the icon and the version text side by side above an OK button, in a
 * window fixed to its natural size.
 */
#include "AboutDlg.h"

#include "resources/MenuResources.h"
#include "resources/ResourceIds.h"

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    InitIconResources();
    setObjectName(QStringLiteral("aboutDlg"));
    setProperty("dialogId", IDD_ABOUTBOX);
    setWindowTitle(QStringLiteral("About Parlevox"));
    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("icon"));
    icon->setPixmap(
        QIcon(QString::fromUtf8(IconResourcePath(IDR_MAINFRAME).data())).pixmap(32, 32));
    auto* version = new QLabel(VersionLine(), this);
    version->setObjectName(QStringLiteral("version"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* row = new QHBoxLayout;
    row->addWidget(icon);
    row->addSpacing(12);
    row->addWidget(version, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(buttons);
    // Taken after the layout is complete, so the fixed size fits the contents and the dialog
    // cannot be resized.
    setFixedSize(sizeHint());
}

void CAboutDlg::closeEvent(QCloseEvent* event) {
    // The close is ignored and the dialog accepted instead, so closing it gives Accepted just as
    // OK does.
    event->ignore();
    accept();
}
