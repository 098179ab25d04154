#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

// Runs the idle pass of the update rules once the event loop has handled what is waiting:
// any event arms a zero-time timer, and the pass runs when that timer fires. Without events
// nothing runs, so there is no polling.
class CIdleUpdate : public QObject {
    Q_OBJECT
public:
    explicit CIdleUpdate(std::function<void()> pass, QObject* parent = nullptr);
    ~CIdleUpdate() override;

    // Asks for a pass as soon as the loop is idle.
    void Arm();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> pass;
    QTimer timer;
    bool running = false;
};
