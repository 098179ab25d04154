/*
 * Draws a button that shows a colour swatch and lets the user pick a new colour in the standard
 * colour dialog. Each click runs Choose. SetColor records in changed whether the colour really
 * differs, and Choose emits ColorChanged only then, so cancelling or picking the same colour sends
 * no signal. paintEvent draws the style's bevel without text, then the swatch with a raised edge,
 * a separator and a small arrow, all placed from SwatchRect.
 */
#include "chat/ColorButton.h"

#include "display/QtColors.h"

#include <QColorDialog>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

CColorButton::CColorButton(QWidget* parent) : QPushButton(parent) {
    // Not auto-default, so pressing Enter in a dialog does not open the colour dialog through this
    // button.
    setAutoDefault(false);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QPushButton::clicked, this, &CColorButton::Choose);
}

void CColorButton::SetColor(ColorRef newColor) {
    if (newColor == color) {
        changed = false;
        return;
    }
    color = newColor;
    changed = true;
    update();
}

QSize CColorButton::sizeHint() const {
    return QSize(72, 26);
}

void CColorButton::Choose() {
    // The dialog opens on its own default colour: nothing is preselected.
    QColorDialog dialog(this);
    dialog.setObjectName(QStringLiteral("colorDialog"));
    // A cancelled dialog counts as no change, so no signal follows.
    if (dialog.exec() == QDialog::Accepted)
        SetColor(FromQColor(dialog.selectedColor()));
    else
        changed = false;
    if (changed)
        emit ColorChanged();
}

QRect CColorButton::SwatchRect(const QRect& button) {
    // For a 72 by 26 button at (0,0), adjusted gives (12,2)-(59,23) and the translation moves it
    // to (1,1)-(48,22): a 48 by 22 swatch that leaves room on the right for the arrow.
    return button.adjusted(12, 2, -12, -2).translated(-11, -1);
}

void CColorButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // The text is cleared so the bevel draws no label under the swatch.
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButtonBevel, option);
    // A pressed or checked button gets a one-pixel shadow frame along its inside edge.
    if (isDown() || isChecked()) {
        painter.setPen(palette().color(QPalette::Shadow));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    const QRect swatch = SwatchRect(rect());
    // The raised edge: light above and left, dark below and right.
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(swatch.topLeft(), swatch.topRight());
    painter.drawLine(swatch.topLeft(), swatch.bottomLeft());
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawLine(swatch.bottomLeft(), swatch.bottomRight());
    painter.drawLine(swatch.topRight(), swatch.bottomRight());
    // The fill is inset two pixels, leaving a one-pixel gap inside the edge lines.
    painter.fillRect(swatch.adjusted(2, 2, -2, -2), ToQColor(color));
    DrawSeparatorAndArrow(painter, swatch);
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = style()->subElementRect(QStyle::SE_PushButtonFocusRect, &option, this);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

void CColorButton::DrawSeparatorAndArrow(QPainter& painter, const QRect& swatch) const {
    const int right = swatch.right() + 1;
    painter.setPen(palette().color(QPalette::Mid));
    // The separator is a dark line with a light line beside it, a few pixels right of the swatch
    // and one pixel short of the swatch at each end.
    painter.drawLine(right + 5, swatch.top() + 1, right + 5, swatch.bottom() - 1);
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(right + 6, swatch.top() + 1, right + 6, swatch.bottom() - 1);
    painter.setPen(palette().color(QPalette::Shadow));
    const int top = swatch.top() + 6;
    // Four rows of widths 7, 5, 3 and 1, each starting one pixel further right, form a downward
    // triangle. With a swatch right edge of 48, the rows span x 59 to 65 and the tip lands at x
    // 62.
    for (int row = 0; row < 4; ++row) {
        const int width = 7 - 2 * row;
        const int left = right + 10 + row;
        painter.drawLine(left, top + row, left + width - 1, top + row);
    }
}
