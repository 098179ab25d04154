#pragma once

#include <QAbstractSpinBox>

#include <cstdint>
#include <optional>

// The member limit of the room properties: a free-text edit with up and down arrows. The arrows
// (and the arrow keys) step within 1 to 9999; the text itself is whatever the user typed, so a
// value the server set outside that range shows as it is and a mistyped one can be reported.
class CLimitEdit : public QAbstractSpinBox {
    Q_OBJECT

public:
    static constexpr std::int32_t kMinimum = 1;
    static constexpr std::int32_t kMaximum = 9999;

    explicit CLimitEdit(QWidget* parent = nullptr);

    void SetLimit(std::int32_t limit);
    // The limit the text holds: a whole number of decimal digits, blanks around it allowed, no
    // larger than a 32-bit limit can be; empty otherwise.
    std::optional<std::int32_t> Limit() const;

    void stepBy(int steps) override;

signals:
    // The user changed the text, by typing or with the arrows.
    void LimitEdited();

protected:
    StepEnabled stepEnabled() const override;
};
