#pragma once

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QThread>

#include <functional>

class CHistory;
class CLogWriter;
class CRegistryStore;

// The optional conversation logs: every line that the server pane and the room panes show goes,
// as shown, into a plain UTF-8 file per room and day. The window thread only hands lines over;
// a writer thread does the disk work, so a slow or failing disk never holds the conversation up.
// A room whose log fails is told once in the server pane and is logged no more.
class CConversationLogger : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    // Tells the user something about the logs (the server pane).
    using Report = std::function<void(const QString& text)>;

    // The name the server pane's log goes under, beside the rooms' (a room name has a prefix).
    static constexpr char kServerLogName[] = "server";

    explicit CConversationLogger(QString base, QObject* parent = nullptr);
    ~CConversationLogger() override;

    void SetEnabled(bool on) { enabled = on; }
    bool Enabled() const { return enabled; }
    void SetNetwork(const QString& name) { network = name; }
    void SetClock(Clock clock);
    void SetReport(Report report) { reportTo = std::move(report); }
    // Logs what a pane shows from now on under `room` (again under the newest name when called
    // again for the same pane).
    void Attach(CHistory& pane, const QString& room);
    // Waits until the writer has put every line handed over so far into its files.
    void Flush();

    // The setting, kept in the store apart from the other settings.
    static bool StoredSetting(const CRegistryStore& store);
    static bool StoreSetting(const CRegistryStore& store, bool on);

private:
    struct PaneLog {
        QString room;
        QString partial; // text after the pane's last line end
    };
    void Appended(CHistory* pane, const QString& text);
    void Failed(const QString& network, const QString& room, const QString& reason);

    QThread thread;
    CLogWriter* writer = nullptr;
    Clock clock;
    Report reportTo;
    QString network;
    bool enabled = false;
    QHash<CHistory*, PaneLog> panes;
    QSet<QString> failedRooms;
};
