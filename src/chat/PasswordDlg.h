#pragma once

#include <QDialog>

#include <string>

class QLineEdit;

// Dialog 142: asks for the key of a room. The key is never kept beyond the dialog's owner.
class CPasswordDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int kIdd = 142;

    explicit CPasswordDlg(QWidget* parent = nullptr);

    std::string Key() const;
    void SetKey(const std::string& key);

    QLineEdit* KeyEdit() const { return keyEdit; }

private:
    QLineEdit* keyEdit = nullptr;
};
