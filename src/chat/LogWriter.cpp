/*
 * Appends conversation lines to one file per room and day. Write finds or opens the room's entry
 * by a network/room key, and Open moves to a new file when the date changes. A timer from Start
 * flushes every open file periodically. Fail closes a log and blocks its key for the writer's
 * lifetime, and Shutdown flushes and closes the rest.
 */
#include "chat/LogWriter.h"

#include "chat/LogPath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

CLogWriter::CLogWriter(QString base) : base(std::move(base)) {}

CLogWriter::~CLogWriter() = default;

void CLogWriter::Start() {
    // The timer is created here, not in the constructor, so it belongs to the thread Start runs
    // on; as a child it is deleted with the writer.
    flushTimer = new QTimer(this);
    flushTimer->setInterval(kFlushIntervalMs);
    connect(flushTimer, &QTimer::timeout, this, &CLogWriter::Flush);
    flushTimer->start();
}

QByteArray CLogWriter::LineBytes(const QString& line) {
    QByteArray bytes = line.toUtf8();
    if (bytes.size() <= kMaxLineBytes)
        return bytes;
    // For example, if a character straddles byte 8192, the continuation bytes at the cut are
    // skipped back to its lead byte, and the whole character is dropped.
    qsizetype cut = kMaxLineBytes;
    // Back off continuation bytes so the cut falls before a whole character.
    while (cut > 0 && (static_cast<unsigned char>(bytes.at(cut)) & 0xC0) == 0x80)
        --cut;
    bytes.truncate(cut);
    return bytes;
}

void CLogWriter::Write(const QString& network, const QString& room, QDate date,
                       const QString& line) {
    // The NUL separator keeps network "a" with room "bc" apart from network "ab" with room "c".
    const QString key = network + QChar(0) + room;
    // Once a key has failed, its lines are dropped silently; it is never retried.
    if (failed.contains(key))
        return;
    // Creates an empty entry on first use; Open then fills it, or Fail removes it again.
    OpenLog& log = logs[key];
    if (!log.file || log.date != date) {
        if (const QString problem = Open(log, network, room, date); !problem.isEmpty()) {
            Fail(key, network, room, problem);
            return;
        }
    }
    const QByteArray bytes = LineBytes(line) + '\n';
    // A short write fails the room's whole log, not just this line.
    if (log.file->write(bytes) != bytes.size())
        Fail(key, network, room, log.file->errorString());
}

QString CLogWriter::Open(OpenLog& log, const QString& network, const QString& room, QDate date) {
    // A new day starts a new file; the old one is done.
    if (log.file)
        log.file->close();
    const QString path = CLogPath::File(base, network, room, date);
    log.date = date;
    log.file = std::make_unique<QFile>(path);
    const QString folder = QFileInfo(path).path();
    if (!QDir().mkpath(folder))
        return QStringLiteral("cannot make the folder %1").arg(folder);
    if (!log.file->open(QIODevice::WriteOnly | QIODevice::Append))
        return QStringLiteral("%1: %2").arg(path, log.file->errorString());
    return {};
}

void CLogWriter::Fail(const QString& key, const QString& network, const QString& room,
                      const QString& reason) {
    failed.insert(key);
    if (auto it = logs.find(key); it != logs.end()) {
        if (it->second.file)
            it->second.file->close();
        logs.erase(it);
    }
    emit Failed(network, room, reason);
}

void CLogWriter::Flush() {
    // Failing keys are gathered first, because Fail erases from logs and would invalidate this
    // loop.
    QStringList broken;
    for (auto& [key, log] : logs) {
        if (log.file && log.file->isOpen() && !log.file->flush())
            broken << key;
    }
    for (const QString& key : broken) {
        const QString reason = logs[key].file->errorString();
        // The key is split back at the NUL into network and room.
        Fail(key, key.section(QChar(0), 0, 0), key.section(QChar(0), 1), reason);
    }
}

void CLogWriter::Shutdown() {
    if (flushTimer)
        flushTimer->stop();
    Flush();
    // Shutdown lets no further periodic flush run after the timer stops.
    logs.clear(); // closing a file writes what it still buffers
}
