#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;

// The "Logs" page of the preferences: whether every conversation is also kept on disk. The
// setting is stored on its own, apart from the other preferences, when Apply or OK runs.
class CPrefLogs : public QWidget {
    Q_OBJECT

public:
    explicit CPrefLogs(QWidget* parent = nullptr);

    // Shows the stored setting.
    void Open();
    bool IsOpen() const { return opened; }
    // Stores the setting; false when it could not be written.
    bool Apply();
    bool IsModified() const { return modified; }

    QCheckBox* KeepLogsBox() const { return keepLogs; }

signals:
    void Modified();

private:
    QCheckBox* keepLogs = nullptr;
    QLabel* folder = nullptr;
    bool opened = false;
    bool modified = false;
};
