/*
 * Implements the member-limit edit on a spin box that holds no numeric value of its own. Limit()
 * parses the text on demand, stepBy() and stepEnabled() derive the arrows from that parse, and
 * every change by the user ends in LimitEdited.
 */
#include "chat/LimitEdit.h"

#include <QLineEdit>

#include <algorithm>
#include <limits>

CLimitEdit::CLimitEdit(QWidget* parent) : QAbstractSpinBox(parent) {
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    setAccelerated(true);
    // Ten characters hold the largest 32-bit number, which is also the longest text Limit()
    // accepts.
    lineEdit()->setMaxLength(10);
    connect(lineEdit(), &QLineEdit::textEdited, this, &CLimitEdit::LimitEdited);
}

void CLimitEdit::SetLimit(std::int32_t limit) {
    // A negative limit from the server means none.
    lineEdit()->setText(QString::number(std::max<std::int32_t>(limit, 0)));
}

std::optional<std::int32_t> CLimitEdit::Limit() const {
    const QString text = lineEdit()->text().trimmed();
    if (text.isEmpty() || text.size() > 10)
        return std::nullopt;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    // Ten digits can reach 9999999999, so the text is read as 64-bit; for example, 2147483648 is
    // then refused instead of wrapping.
    const qint64 value = text.toLongLong();
    if (value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return std::int32_t(value);
}

void CLimitEdit::stepBy(int steps) {
    // Stepping starts from the range's end nearest to a value outside it, or from the bottom
    // when the text is no number.
    const std::int32_t from = std::clamp(Limit().value_or(kMinimum - 1), kMinimum - 1, kMaximum);
    // For example, empty text gives from 0: one step up yields 1, and one step down clamps to 1. A
    // text of 50000 gives from 9999, so stepping down yields 9998.
    const std::int32_t to = std::clamp(from + steps, kMinimum, kMaximum);
    lineEdit()->setText(QString::number(to));
    lineEdit()->selectAll();
    emit LimitEdited();
}

QAbstractSpinBox::StepEnabled CLimitEdit::stepEnabled() const {
    if (isReadOnly() || !isEnabled())
        return StepNone;
    const std::optional<std::int32_t> value = Limit();
    // A text that is no number leaves both arrows on, so either arrow steps back into the range.
    if (!value)
        return StepUpEnabled | StepDownEnabled;
    StepEnabled enabled = StepNone;
    if (*value < kMaximum)
        enabled |= StepUpEnabled;
    if (*value > kMinimum)
        enabled |= StepDownEnabled;
    return enabled;
}
