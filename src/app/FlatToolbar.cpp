/*
 * Fills a toolbar from a resource list of command ids, where 0 marks a separator.
 */
#include "FlatToolbar.h"

#include "chat/CommandTable.h"
#include "resources/MenuResources.h"

#include <QAction>

CFlatToolbar::CFlatToolbar(int resourceId, CCommandTable& commands, QWidget* parent)
    : QToolBar(parent), resourceId(resourceId) {
    InitIconResources();
    setIconSize(QSize(16, 16));
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Ids that have no action in the command table are left out, with no gap in their place.
    for (int id : ToolbarResource(resourceId)) {
        if (id == 0)
            addSeparator();
        else if (QAction* action = commands.Action(id))
            addAction(action);
    }
}
