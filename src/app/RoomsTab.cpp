/*
 * Wraps a QTabBar as a row of tabs along the top of this widget, one per room pane. Each tab keeps
 * its image number as tab data, which drives its icon, and shows its text framed by one blank on
 * each side. Selection changes from the bar are passed on as SelectionChanged, and right-button
 * presses on the bar are taken by this widget's event filter.
 */
#include "RoomsTab.h"

#include "display/LineFormat.h"
#include "resources/MenuResources.h"
#include "resources/ResourceIds.h"

#include <QIcon>
#include <QMouseEvent>
#include <QTabBar>

namespace {

QIcon TabIcon(int image) {
    // An image number outside 0 to 5 gives an empty icon instead of indexing past the table.
    if (image < 0 || image >= CRoomsTab::kImageCount)
        return QIcon();
    const std::string_view path = IconResourcePath(IDI_TAB_IMAGES[image]);
    return QIcon(QString::fromUtf8(path.data(), qsizetype(path.size())));
}

// A room name comes from the server: isolated, so it cannot reorder the frame or the icon side.
QString Framed(const std::string& text) {
    return QLatin1Char(' ') + IsolateText(QString::fromStdString(text)) + QLatin1Char(' ');
}

} // namespace

CRoomsTab::CRoomsTab(QWidget* parent) : QWidget(parent), tabBar(new QTabBar(this)) {
    InitIconResources();
    setProperty("windowId", IDC_TABS);
    tabBar->setObjectName(QStringLiteral("tabBar"));
    tabBar->setIconSize(QSize(16, 16));
    tabBar->setExpanding(false);
    tabBar->setDrawBase(false);
    tabBar->setUsesScrollButtons(true);
    tabBar->setElideMode(Qt::ElideNone);
    tabBar->installEventFilter(this);
    connect(tabBar, &QTabBar::currentChanged, this, [this](int index) {
        // The bar reports -1 when no tab is left; that is not passed on as a selection.
        if (index >= 0)
            emit SelectionChanged(index);
    });
}

void CRoomsTab::InsertTab(int index, const std::string& text, int image) {
    const int at = tabBar->insertTab(index, TabIcon(image), Framed(text));
    // The image number is stored with the tab so TabImage can return it later; the index the bar
    // returns is used, since it may differ from the one asked for.
    tabBar->setTabData(at, image);
}

void CRoomsTab::RemoveTab(int index) {
    tabBar->removeTab(index);
}

int CRoomsTab::Count() const {
    return tabBar->count();
}

std::string CRoomsTab::TabText(int index) const {
    // Strips at most one blank from each end, the framing that Framed adds: " Lobby " gives
    // "Lobby".
    QString text = tabBar->tabText(index);
    if (text.startsWith(QLatin1Char(' ')))
        text.remove(0, 1);
    if (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text.toStdString();
}

void CRoomsTab::SetTabText(int index, const std::string& text) {
    tabBar->setTabText(index, Framed(text));
}

int CRoomsTab::TabImage(int index) const {
    const QVariant data = tabBar->tabData(index);
    // A tab without stored data, or an index with no tab, gives -1.
    return data.isValid() ? data.toInt() : -1;
}

void CRoomsTab::SetTabImage(int index, int image) {
    // An unchanged image returns early, so the icon is not loaded again.
    if (index < 0 || index >= tabBar->count() || TabImage(index) == image)
        return;
    tabBar->setTabData(index, image);
    tabBar->setTabIcon(index, TabIcon(image));
}

int CRoomsTab::CurrentIndex() const {
    return tabBar->currentIndex();
}

void CRoomsTab::SetCurrentIndex(int index) {
    tabBar->setCurrentIndex(index);
}

void CRoomsTab::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The bar is not in a layout, so it is placed by hand on each resize: full width and
    // kTabRowHeight pixels high.
    tabBar->setGeometry(0, 0, width(), kTabRowHeight);
}

bool CRoomsTab::eventFilter(QObject* watched, QEvent* event) {
    // A right click on the tabs only takes the keyboard focus; there is no menu.
    if (watched == tabBar && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        tabBar->setFocus(Qt::MouseFocusReason);
        // Returning true stops the press at this filter, so the tab bar never receives it.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
