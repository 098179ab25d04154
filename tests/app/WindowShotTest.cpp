/*
 * Draws the real window with a filled room, and draws every icon on a light and a dark strip,
 * saving both as PNG files for people to inspect. FillRoom builds the scene: three groups of
 * message lines added under different wrap settings, a member list, a server line, typed input and
 * a second marked room. The window test checks the grabbed image's logical size, its colour
 * variety and the member column's position. The icon test checks that each icon loads and has
 * enough opaque pixels.
 */
#include "ViewFixture.h"

#include "app/RoomsTab.h"
#include "chat/MemberListCtrl.h"
#include "display/History.h"
#include "display/InputREdit.h"
#include "resources/MenuResources.h"
#include "resources/ResourceIds.h"

#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// Where pictures for people to look at go: the build folder, never the source tree.
QString ArtefactPath(const QString& name) {
    // The PARLEVOX_BINARY_DIR environment variable chooses the root and the temp directory is the
    // fallback; mkpath creates the artifacts folder when it is missing.
    const QString root = qEnvironmentVariable("PARLEVOX_BINARY_DIR", QDir::tempPath());
    QDir dir(root + "/artifacts");
    dir.mkpath(".");
    return dir.filePath(name);
}

// Samples every second pixel in both directions, a quarter of the image, and counts distinct
// values; a blank or single-colour grab gives 1.
int DistinctColours(const QImage& image) {
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            colours.insert(image.pixel(x, y));
    return int(colours.size());
}

// Every call here sets exactly one of the three flags, so the lines added next use a single wrap
// mode.
void SetWrapMode(CChatSettings& settings, int sameLine, int wrapRight, int wrapBelow) {
    settings.format.sameLine = sameLine;
    settings.format.wrapRight = wrapRight;
    settings.format.wrapBelow = wrapBelow;
}

class WindowShot : public ViewFixture {
protected:
    // The wrap flags are switched between AddMessageLine calls, so the room holds lines added
    // under same-line, wrap-right and wrap-below modes. The second room is added last, which
    // selects it, so SelectTab(2) brings the filled room back to the front.
    void FillRoom() {
        CChatRoom* room = AddRoom();
        view->Tabs()->SetTabText(view->State().LastTab(), "#parlevox");
        room->roomName = "#parlevox";
        settings.format.showTime = 1;
        SetWrapMode(settings, 1, 0, 0);
        room->history->AddMessageLine("Alice", 0, "Bonjour à tous, same line mode.", "");
        room->history->AddMessageLine("Bob", 0x80, "waves from the same line.", "");
        SetWrapMode(settings, 0, 1, 0);
        room->history->AddMessageLine(
            "Carla", 0,
            "Wrap right keeps a long message beside the nickname, so every "
            "continuation line starts under the text and not under the name.",
            "");
        room->history->AddMessageLine("Alice", 0x20, "a whisper, wrapped right", "Bob");
        SetWrapMode(settings, 0, 0, 1);
        room->history->AddMessageLine("Dieter", 0x40,
                                      "Wrap below puts the text on its own "
                                      "line under the header.",
                                      "");
        // Markup in both the nickname and the text, so the picture shows how it is drawn.
        room->history->AddMessageLine("<b>Eve</b>", 0, "<i>markup stays plain text</i>", "");
        const char* members[] = {"Alice", "Bob", "Carla", "Dieter", "Eve", "Frank"};
        // Each member gets a different image index, 0 to 5, matching the six member images the
        // icon test draws.
        for (int i = 0; i < 6; ++i)
            room->memberList->AddRow(members[i], i);
        view->ServerPane()->AppendStyled(6, "Server Message:\n\tWelcome to the test network\n");
        view->Input()->setPlainText("Typing a reply");
        AddRoom();
        view->Tabs()->SetTabText(view->State().LastTab(), "#second");
        view->SetTabMark(view->State().LastTab(), 2);
        view->SetTabMark(1, 1);
        view->SelectTab(2);
    }
};

} // namespace

TEST_F(WindowShot, TheRealWindowDraws) {
    FillRoom();
    frame->show();
    // WaitFor polls until the frame is visible and the view has a width. UpdateCommandUI and
    // processEvents then settle command states and pending paints before the grab.
    ASSERT_TRUE(testsupport::WaitFor([&] { return frame->isVisible() && view->width() > 0; }));
    frame->UpdateCommandUI();
    QCoreApplication::processEvents();
    const QImage shot = frame->grab().toImage();
    const QString platform = QGuiApplication::platformName();
    // The platform name is part of the file name, so runs on different Qt platforms do not
    // overwrite each other's pictures.
    ASSERT_TRUE(shot.save(ArtefactPath("app-window-" + platform + ".png")));

    // Dividing by the device pixel ratio compares logical pixels, so the check holds on scaled
    // displays.
    EXPECT_EQ(shot.size() / shot.devicePixelRatio(), QSize(650, 400));
    EXPECT_GT(DistinctColours(shot), 50);
    // The view fills the client area and lays out the room tab: member column on the right.
    CChatRoom* room = view->State().RoomAt(2);
    // The member list ends at the view's right edge, and the input is 100 narrower, the width of
    // the member column.
    EXPECT_EQ(room->memberList->x() + room->memberList->width(), view->width());
    EXPECT_EQ(view->Input()->width(), view->width() - 100);
}

TEST_F(WindowShot, EveryIconDrawsOnLightAndDarkBackgrounds) {
    std::vector<QString> paths;
    // The paths cover the command and frame icons, every tab image and the six member images, all
    // on one sheet.
    for (int id : {ID_FILE_NEW, ID_FILE_SAVE, ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, ID_LOGIN,
                   ID_LOGOUT, ID_ROOM_ENTER, ID_ROOM_EXIT, ID_SCROLL_LOCK, ID_BEEPS, ID_APP_ABOUT,
                   ID_SEND, ID_WHISPER, ID_ACTION, IDR_MAINFRAME})
        paths.push_back(QString::fromUtf8(IconResourcePath(id).data()));
    for (int image : IDI_TAB_IMAGES)
        paths.push_back(QString::fromUtf8(IconResourcePath(image).data()));
    for (int i = 0; i < 6; ++i)
        paths.push_back(QString::fromUtf8(MemberImageResourcePath(i).data()));

    // One 40-pixel column per icon and two rows, light on top and dark below; a 32-pixel icon
    // drawn 4 pixels in leaves a 4-pixel margin on each side (4+32+4=40).
    const int cell = 40;
    QImage sheet(cell * int(paths.size()), cell * 2, QImage::Format_ARGB32);
    QPainter painter(&sheet);
    painter.fillRect(0, 0, sheet.width(), cell, QColor("#f5f5f5"));
    painter.fillRect(0, cell, sheet.width(), cell, QColor("#1e1e1e"));
    for (size_t i = 0; i < paths.size(); ++i) {
        const QPixmap pixmap = QIcon(paths[i]).pixmap(32, 32);
        ASSERT_FALSE(pixmap.isNull()) << paths[i].toStdString();
        const QImage image = pixmap.toImage();
        int opaque = 0;
        // Counts the pixels with alpha above 128; an icon that loads but is nearly transparent
        // fails the check below.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                opaque += qAlpha(image.pixel(x, y)) > 128;
        EXPECT_GT(opaque, 60) << paths[i].toStdString();
        for (int row = 0; row < 2; ++row)
            painter.drawPixmap(int(i) * cell + 4, row * cell + 4, pixmap);
    }
    // The painter is ended before the sheet is saved so that all drawing is finished on the image.
    painter.end();
    EXPECT_TRUE(sheet.save(ArtefactPath("app-icons.png")));
}
