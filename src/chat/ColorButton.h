#pragma once

#include "settings/ColorRef.h"

#include <QPushButton>

// A push button that shows a colour as a swatch with a drop-down arrow beside it. Clicking it
// opens the standard colour dialog; a confirmed new colour is kept and announced.
class CColorButton : public QPushButton {
    Q_OBJECT

public:
    explicit CColorButton(QWidget* parent = nullptr);

    ColorRef Color() const { return color; }
    // Whether the last SetColor changed the colour.
    bool Changed() const { return changed; }
    // Keeps the colour and redraws when it differs from the one shown; otherwise clears Changed.
    void SetColor(ColorRef newColor);

    // Where the swatch sits inside a button of the given rectangle.
    static QRect SwatchRect(const QRect& button);

    QSize sizeHint() const override;

signals:
    // The user confirmed a colour that differs from the one shown.
    void ColorChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Choose();
    void DrawSeparatorAndArrow(QPainter& painter, const QRect& swatch) const;

    ColorRef color = 0;
    bool changed = false;
};
