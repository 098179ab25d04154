#pragma once

#include <QDate>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include <map>
#include <memory>

class QFile;

// The disk side of the conversation logs, on a thread of its own: appends lines to one file per
// room and day, flushes every few seconds, and reports the first failure of a room's log (after
// which that log takes no more lines).
class CLogWriter : public QObject {
    Q_OBJECT
public:
    static constexpr int kFlushIntervalMs = 2000;
    // A longer line is cut: a server cannot make one line fill the disk.
    static constexpr int kMaxLineBytes = 8192;

    explicit CLogWriter(QString base);
    ~CLogWriter() override;

    // Appends one line (without its end) to the log of `room` on `network` for `date`.
    void Write(const QString& network, const QString& room, QDate date, const QString& line);
    // Writes out what the files buffer.
    void Flush();
    // Flushes and closes every file and stops the flush timer (before the thread ends).
    void Shutdown();
    // Starts the flush timer; run on the writer's thread.
    void Start();

    // The UTF-8 bytes of a line as written: cut at a character boundary to the cap.
    static QByteArray LineBytes(const QString& line);

signals:
    // The log of a room could not be written; it is written no more.
    void Failed(const QString& network, const QString& room, const QString& reason);

private:
    struct OpenLog {
        QDate date;
        std::unique_ptr<QFile> file;
    };
    // Opens the day's file; the reason it cannot, or empty.
    QString Open(OpenLog& log, const QString& network, const QString& room, QDate date);
    void Fail(const QString& key, const QString& network, const QString& room,
              const QString& reason);

    QString base;
    std::map<QString, OpenLog> logs; // by network and room
    QSet<QString> failed;
    QTimer* flushTimer = nullptr;
};
