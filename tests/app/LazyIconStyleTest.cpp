/*
 * Checks that CLazyIconStyle, wrapped around a Fusion style, gives the same standard icons as a
 * separate plain Fusion style. For each of five icons it compares whether the icon is null, its
 * actual size and its pixels at 8, 16 and 32.
 */
#include "app/LazyIconStyle.h"

#include <QIcon>
#include <QImage>
#include <QStyleFactory>

#include <gtest/gtest.h>
#include <memory>

namespace {

// Every standard icon, deferred or not, draws exactly as the wrapped style's own.
TEST(LazyIconStyle, IconsDrawAsTheWrappedStylesOwn) {
    const std::unique_ptr<QStyle> plain(QStyleFactory::create(QStringLiteral("Fusion")));
    CLazyIconStyle lazy(QStyleFactory::create(QStringLiteral("Fusion")));
    for (const auto icon :
         {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton,
          QStyle::SP_LineEditClearButton, QStyle::SP_DialogOkButton,
          QStyle::SP_MessageBoxWarning}) {
        const QIcon mine = lazy.standardIcon(icon);
        const QIcon theirs = plain->standardIcon(icon);
        // A mismatch in null-ness ends the test before any size or pixel comparison is made.
        ASSERT_EQ(mine.isNull(), theirs.isNull()) << icon;
        for (const int size : {8, 16, 32}) {
            EXPECT_EQ(mine.actualSize(QSize(size, size)), theirs.actualSize(QSize(size, size)))
                << icon;
            EXPECT_EQ(mine.pixmap(size).toImage(), theirs.pixmap(size).toImage())
                << icon << " at " << size;
        }
    }
}

} // namespace
