/*
 * Edits the keep-logs switch, which is read from and written to the registry directly rather than
 * through the sheet's working copy. Open loads the stored value once. Apply writes only if the
 * page was opened. When the write fails, the page stays marked modified, so the sheet keeps Apply
 * enabled.
 */
#include "chat/PrefLogs.h"

#include "chat/ConversationLogger.h"
#include "chat/LogPath.h"
#include "settings/RegistryStore.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

CPrefLogs::CPrefLogs(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("logsPage"));
    setWindowTitle(QStringLiteral("Logs"));
    keepLogs = new QCheckBox(QStringLiteral("&Keep a log of every conversation on disk"), this);
    keepLogs->setObjectName(QStringLiteral("keepLogs"));
    folder = new QLabel(this);
    folder->setTextFormat(Qt::PlainText);
    folder->setWordWrap(true);
    folder->setText(
        QStringLiteral("One plain text file per room and day, in %1").arg(CLogPath::DefaultBase()));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(keepLogs);
    layout->addWidget(folder);
    layout->addStretch();
    // toggled also fires when Open sets the stored value. Because opened becomes true only after
    // that, the load is not taken for a user change.
    connect(keepLogs, &QCheckBox::toggled, this, [this] {
        if (!opened)
            return;
        modified = true;
        emit Modified();
    });
}

void CPrefLogs::Open() {
    keepLogs->setChecked(CConversationLogger::StoredSetting(CRegistryStore()));
    opened = true;
    modified = false;
}

bool CPrefLogs::Apply() {
    // A page never opened has shown nothing the user could change, so nothing is written.
    if (!opened)
        return true;
    const bool stored = CConversationLogger::StoreSetting(CRegistryStore(), keepLogs->isChecked());
    modified = !stored;
    return stored;
}
