#pragma once

#include <QDialog>

#include <string>

class QLineEdit;

// Dialog 149: the reason given with a kick (and with a kick and ban). Empty when it opens.
class CKickDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int kIdd = 149;

    explicit CKickDlg(QWidget* parent = nullptr);

    std::string Reason() const;

    QLineEdit* ReasonEdit() const { return reasonEdit; }

private:
    QLineEdit* reasonEdit = nullptr;
};
