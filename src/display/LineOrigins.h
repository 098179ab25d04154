#pragma once

#include "display/LineOrigin.h"

#include <QObject>
#include <QPoint>
#include <QTextBlock>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CHistory;

// The origins of the translated lines of one conversation pane: attaches them to the lines as
// they are appended, shows a line's origin as its tool tip, remembers the line the user
// right-clicked last and puts a new translation in place of a line's text. Made on first use as
// a child of the pane, so panes without translated lines carry nothing.
class CLineOrigins : public QObject {
    Q_OBJECT

public:
    static CLineOrigins& Of(CHistory& pane);
    // The pane's origins when it has any, else nullptr.
    static CLineOrigins* Find(const CHistory& pane);

    // Keeps origin with the line just appended, whose text (as shown) is shownText.
    void AttachToLastLine(std::unique_ptr<CLineOrigin> origin, const std::string& shownText);
    // The origin of the line under a point of the pane's viewport, nullptr for none.
    const CLineOrigin* At(const QPoint& viewportPoint) const;
    // The origin of the line the user last right-clicked while it is still in the pane.
    const CLineOrigin* Clicked() const;
    // Puts text in place of the shown text of the line named serial and lets update change its
    // origin; false when the line has gone meanwhile.
    bool Replace(std::uint64_t serial, const std::string& text,
                 const std::function<void(CLineOrigin&)>& update);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit CLineOrigins(CHistory& pane);
    QTextBlock BlockAt(const QPoint& viewportPoint) const;
    QTextBlock FindLine(std::uint64_t serial) const;

    CHistory& pane;
    QObject* viewport;
    std::uint64_t nextSerial = 1;
    std::uint64_t clicked = 0;
};
