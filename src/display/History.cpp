#include "History.h"

#include "ConversationLayout.h"
#include "DisplayLog.h"
#include "LineFormat.h"

#include <QFileDialog>
#include <QMouseEvent>
#include <QSaveFile>
#include <QTextCursor>
#include <QUrl>

#include <utility>

namespace {

// The local time to the second. Finding the local time costs more than laying out a short line,
// and a burst of lines arrives within the same second, so each second is looked up once.
CHistory::Clock WallClock() {
    return [second = qint64(-1), local = QDateTime()]() mutable {
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        if (now != second) {
            second = now;
            local = QDateTime::fromSecsSinceEpoch(now);
        }
        return local;
    };
}

} // namespace

CHistory::CHistory(const CChatSettings& settings, QWidget* parent)
    : CREdit(settings, parent), clock(WallClock()) {
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // The pointer shows a hand over addresses.
    viewport()->setMouseTracking(true);
    // A conversation only grows at its end and is never edited, so an undo history would only
    // hold every trimmed character for ever.
    document()->setUndoRedoEnabled(false);
    auto* layout = new CConversationLayout(document());
    layout->setPaintDevice(viewport());
    layout->SetHold([this] { return HoldsForBurst(); });
    document()->setDocumentLayout(layout);
    // The view opens menu 134 instead of the built-in menu.
    setContextMenuPolicy(Qt::PreventContextMenu);
}

void CHistory::SetClock(Clock source) {
    clock = source ? std::move(source) : WallClock();
}

void CHistory::AddMessageLine(const std::string& sender, int type, const std::string& text,
                              const std::string& recipient, const QDateTime& when) {
    AppendComposed(ComposeMessageLine(Settings(), type, sender, text, recipient,
                                      when.isValid() ? when.toLocalTime() : clock()));
}

void CHistory::Clear() {
    setReadOnly(false);
    QTextCursor cursor(document());
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    setReadOnly(true);
}

QString CHistory::AskSaveFileName() {
    QFileDialog dialog(window(), QString(), QString(), QStringLiteral("*.rtf"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("rtf"));
    dialog.selectFile(QStringLiteral("*.rtf"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

void CHistory::SaveConversation(const FileChooser& chooseFile) {
    const QString path = chooseFile ? chooseFile() : AskSaveFileName();
    if (path.isEmpty())
        return;
    WriteConversation(path);
}

bool CHistory::WriteConversation(const QString& path) {
    // The temporary file replaces the target only when everything was written.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qCDebug(lcDisplay) << "conversation not saved: cannot open the file";
        return false;
    }
    const QByteArray bytes = document()->toPlainText().toUtf8();
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    setTextCursor(end);
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        file.cancelWriting();
        qCDebug(lcDisplay) << "conversation not saved: write failed";
        return false;
    }
    return true;
}

void CHistory::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        setFocus(Qt::MouseFocusReason);
        emit ContextMenuRequested(popupIndex, viewport()->mapToGlobal(event->position().toPoint()));
    }
    pressedLink =
        event->button() == Qt::LeftButton ? anchorAt(event->position().toPoint()) : QString();
    CREdit::mousePressEvent(event);
}

void CHistory::mouseReleaseEvent(QMouseEvent* event) {
    CREdit::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const QString link = std::exchange(pressedLink, QString());
    // A drag that selected text from a link is no click on it.
    if (!link.isEmpty() && !textCursor().hasSelection() &&
        anchorAt(event->position().toPoint()) == link)
        emit LinkActivated(QUrl(link, QUrl::StrictMode));
}

void CHistory::mouseMoveEvent(QMouseEvent* event) {
    CREdit::mouseMoveEvent(event);
    const bool overLink = !anchorAt(event->position().toPoint()).isEmpty();
    viewport()->setCursor(overLink ? Qt::PointingHandCursor : Qt::IBeamCursor);
}
