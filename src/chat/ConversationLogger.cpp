#include "chat/ConversationLogger.h"

#include "chat/LogWriter.h"
#include "display/History.h"
#include "settings/Registry.h"

namespace {

constexpr char kSettingName[] = "ConversationLogs";
// Well above the cap of a written line, which cuts it anyway.
constexpr qsizetype kMaxPartial = 65536;

} // namespace

CConversationLogger::CConversationLogger(QString base, QObject* parent)
    : QObject(parent), writer(new CLogWriter(std::move(base))) {
    SetClock({});
    thread.setObjectName(QStringLiteral("conversation logs"));
    writer->moveToThread(&thread);
    connect(writer, &CLogWriter::Failed, this, &CConversationLogger::Failed, Qt::QueuedConnection);
    thread.start();
    QMetaObject::invokeMethod(writer, &CLogWriter::Start, Qt::QueuedConnection);
}

CConversationLogger::~CConversationLogger() {
    // Whatever was handed over reaches the disk before the program goes.
    QMetaObject::invokeMethod(writer, &CLogWriter::Shutdown, Qt::BlockingQueuedConnection);
    thread.quit();
    thread.wait();
    delete writer;
}

void CConversationLogger::SetClock(Clock source) {
    if (source) {
        clock = std::move(source);
        return;
    }
    // Lines come in bursts within the same second: the local time is found once per second.
    clock = [second = qint64(-1), local = QDateTime()]() mutable {
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        if (now != second) {
            second = now;
            local = QDateTime::fromSecsSinceEpoch(now);
        }
        return local;
    };
}

void CConversationLogger::Attach(CHistory& pane, const QString& room) {
    CHistory* key = &pane;
    const bool known = panes.contains(key);
    panes[key].room = room;
    if (known)
        return;
    connect(&pane, &CREdit::TextAppended, this,
            [this, key](const QString& text) { Appended(key, text); });
    connect(&pane, &QObject::destroyed, this, [this, key] { panes.remove(key); });
}

void CConversationLogger::Appended(CHistory* pane, const QString& text) {
    auto it = panes.find(pane);
    if (it == panes.end())
        return;
    it->partial += text;
    qsizetype end = it->partial.indexOf(QLatin1Char('\n'));
    // Text that never ends its line is not kept for ever: it goes out as a line of its own.
    if (end < 0 && it->partial.size() > kMaxPartial) {
        it->partial += QLatin1Char('\n');
        end = it->partial.size() - 1;
    }
    if (end < 0)
        return;
    const QString room = it->room;
    const bool logging = enabled && !network.isEmpty() && !failedRooms.contains(room);
    // The date is looked up only for a line that is written: finding the local time reads the
    // time zone and costs more than showing the line.
    QDate date;
    qsizetype from = 0;
    for (; end >= 0; from = end + 1, end = it->partial.indexOf(QLatin1Char('\n'), from)) {
        if (!logging)
            continue;
        const QString line = it->partial.mid(from, end - from);
        if (line.trimmed().isEmpty())
            continue;
        if (!date.isValid())
            date = clock().date();
        QMetaObject::invokeMethod(
            writer,
            [w = writer, net = network, room, date, line] { w->Write(net, room, date, line); },
            Qt::QueuedConnection);
    }
    it->partial.remove(0, from);
}

void CConversationLogger::Flush() {
    QMetaObject::invokeMethod(writer, &CLogWriter::Flush, Qt::BlockingQueuedConnection);
}

void CConversationLogger::Failed(const QString& failedNetwork, const QString& room,
                                 const QString& reason) {
    if (failedNetwork != network || failedRooms.contains(room))
        return;
    failedRooms.insert(room);
    if (reportTo)
        reportTo(QStringLiteral("The conversation log of %1 could not be written (%2); logging "
                                "is off for it.")
                     .arg(room, reason));
}

bool CConversationLogger::StoredSetting(const CRegistryStore& store) {
    std::string value;
    return ReadStringValue(store, HKEY_CURRENT_USER, ApplicationKey(), kSettingName, value) &&
           value == "true";
}

bool CConversationLogger::StoreSetting(const CRegistryStore& store, bool on) {
    return WriteStringValue(store, HKEY_CURRENT_USER, ApplicationKey(), kSettingName,
                            on ? "true" : "false");
}
