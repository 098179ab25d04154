#pragma once

#include <QValidator>

// The logon dialog's port field: up to five decimal digits, nothing else, an empty field too
// (the server's usual port is then used). A plain scan rather than a pattern, so that showing
// the dialog needs no regular-expression engine.
class CPortValidator : public QValidator {
    Q_OBJECT

public:
    static constexpr int kMaxDigits = 5;

    using QValidator::QValidator;

    State validate(QString& input, int& pos) const override;
};
