// Right to left, the editor window reads from the right everywhere a user arranged it or picks
// from it: the custom panel layouts show in a mirror while the cuts the user set stay as they
// are, a dragged divider moves the way the pointer goes, and the menus put their check marks at
// the right and their sub-menu arrows, and the sub-menus themselves, at the left.
#include "EditorWindowRun.h"

#include <QQuickItem>
#include <QTest>
#include <array>
#include <gtest/gtest.h>

using tesk::test::centreOf;
using tesk::test::EditorWindowRun;
using tesk::test::LanguageScope;
using tesk::test::waitFor;

namespace {

constexpr int kWindowWidth = 1360;
constexpr int kCustomLayouts = 5;
const char* const kSlots[] = {"customAssetsSlot", "customPlayerSlot", "customInspectorSlot", "customTimelineSlot"};

QQuickWindow* wideWindow(EditorWindowRun& run)
{
    QQuickWindow* window = run.newProjectWindow();
    if (!window)
        return nullptr;
    window->resize(kWindowWidth, 920);
    waitFor([window] { return window->width() == kWindowWidth; }, 60000);
    QCoreApplication::processEvents();
    return window;
}

bool applyLayout(QQuickWindow* window, int mode)
{
    const bool called = QMetaObject::invokeMethod(window, "applyLayout", Q_ARG(QVariant, mode), Q_ARG(QVariant, false));
    QCoreApplication::processEvents();
    return called;
}

QRectF rectIn(QQuickItem* item, QQuickItem* frame)
{
    return item->mapRectToItem(frame, QRectF(0, 0, item->width(), item->height()));
}

// The four slots of every custom layout, inside the workspace, and the cuts the layout keeps.
struct CustomLayouts {
    double width = 0;
    std::array<std::array<QRectF, 4>, kCustomLayouts> slotRects;
    std::array<QVariantList, kCustomLayouts> cuts;
    // The library panel sits in its slot in each layout.
    bool libraryInSlot = true;
};

CustomLayouts customLayoutsIn(const QString& code)
{
    LanguageScope scope(code);
    EditorWindowRun run;
    CustomLayouts layouts;
    QQuickWindow* window = wideWindow(run);
    QQuickItem* workspace = run.item(QStringLiteral("customWorkspace"));
    if (!window || !workspace)
        return layouts;
    for (int mode = 1; mode <= kCustomLayouts; ++mode) {
        if (!applyLayout(window, mode) || !waitFor([workspace] { return workspace->isVisible(); }, 60000))
            return layouts;
        layouts.width = workspace->width();
        for (int i = 0; i < 4; ++i) {
            if (QQuickItem* slot = run.item(QString::fromLatin1(kSlots[i])))
                layouts.slotRects[mode - 1][i] = rectIn(slot, workspace);
        }
        layouts.cuts[mode - 1] = workspace->property("cuts").toList();
        QQuickItem* library = run.item(QStringLiteral("assetsPanel"));
        layouts.libraryInSlot
            = layouts.libraryInSlot && library && library->parentItem() == run.item(QString::fromLatin1(kSlots[0]));
    }
    return layouts;
}

TEST(MirroredLayout, ArabicShowsEveryCustomLayoutInAMirrorAndKeepsItsCuts)
{
    const CustomLayouts ltr = customLayoutsIn(QStringLiteral("en"));
    const CustomLayouts rtl = customLayoutsIn(QStringLiteral("ar"));
    ASSERT_GT(ltr.width, 0);
    ASSERT_DOUBLE_EQ(rtl.width, ltr.width);
    EXPECT_TRUE(ltr.libraryInSlot);
    EXPECT_TRUE(rtl.libraryInSlot);
    for (int mode = 0; mode < kCustomLayouts; ++mode) {
        SCOPED_TRACE(mode + 1);
        EXPECT_EQ(rtl.cuts[mode], ltr.cuts[mode]);
        EXPECT_EQ(rtl.cuts[mode].size(), 3);
        bool someSlotMoved = false;
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(kSlots[i]);
            const QRectF& left = ltr.slotRects[mode][i];
            const QRectF& right = rtl.slotRects[mode][i];
            ASSERT_FALSE(left.isEmpty());
            EXPECT_NEAR(right.left(), ltr.width - left.right(), 0.01);
            EXPECT_DOUBLE_EQ(right.top(), left.top());
            EXPECT_DOUBLE_EQ(right.width(), left.width());
            EXPECT_DOUBLE_EQ(right.height(), left.height());
            someSlotMoved = someSlotMoved || std::abs(right.left() - left.left()) > 1;
        }
        EXPECT_TRUE(someSlotMoved);
    }
}

// The first layout: the library fills the left column up to the first cut; mirrored, the
// column stands at the right and its divider at its left edge.
TEST(MirroredLayout, ADividerDraggedRightToLeftFollowsThePointer)
{
    LanguageScope scope(QStringLiteral("ar"));
    EditorWindowRun run;
    QQuickWindow* window = wideWindow(run);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(applyLayout(window, 5));
    QQuickItem* workspace = run.item(QStringLiteral("customWorkspace"));
    QQuickItem* handle = run.item(QStringLiteral("customLayoutHandle-0"));
    QQuickItem* library = run.item(QString::fromLatin1(kSlots[0]));
    ASSERT_NE(workspace, nullptr);
    ASSERT_NE(handle, nullptr);
    ASSERT_NE(library, nullptr);
    ASSERT_TRUE(waitFor([workspace] { return workspace->isVisible() && workspace->width() > 0; }, 60000));
    const QVariantList before = workspace->property("cuts").toList();
    const QRectF libraryBefore = rectIn(library, workspace);
    ASSERT_NEAR(rectIn(handle, workspace).center().x(), libraryBefore.left(), 5);

    const QPoint start = centreOf(handle);
    const QPoint end = start - QPoint(100, 0);
    QTest::mousePress(window, Qt::LeftButton, {}, start);
    for (int step = 1; step <= 5; ++step)
        QTest::mouseMove(window, start - QPoint(20 * step, 0));
    QTest::mouseRelease(window, Qt::LeftButton, {}, end);
    QCoreApplication::processEvents();

    // The library's column grew towards the pointer; the stored cut grew as it would have left
    // to right had the divider been dragged the other way.
    const QVariantList after = workspace->property("cuts").toList();
    ASSERT_EQ(after.size(), 3);
    EXPECT_NEAR(after[0].toDouble() - before[0].toDouble(), 100.0 / workspace->width(), 0.01);
    EXPECT_EQ(after[1], before[1]);
    EXPECT_EQ(after[2], before[2]);
    const QRectF libraryAfter = rectIn(library, workspace);
    EXPECT_NEAR(libraryAfter.right(), libraryBefore.right(), 0.01);
    EXPECT_NEAR(libraryAfter.left(), libraryBefore.left() - 100, 2);
}

// Where a menu row's check mark and sub-menu arrow sit across the row, as fractions of its
// width, and on which side of the row its sub-menu opens.
struct MenuSides {
    double arrow = -1;
    double checkMark = -1;
    double subMenuSide = 0;
};

QQuickItem* menuRow(QObject* menu, int row)
{
    QQuickItem* entry = nullptr;
    QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, entry), Q_ARG(int, row));
    return entry;
}

double across(QQuickItem* part, QQuickItem* row)
{
    return part && row->width() > 0 ? (part->x() + part->width() / 2) / row->width() : -1;
}

MenuSides menuSidesIn(const QString& code)
{
    LanguageScope scope(code);
    EditorWindowRun run;
    MenuSides sides;
    QQuickWindow* window = wideWindow(run);
    QQuickItem* button = run.item(QStringLiteral("editorMenuButton-2"));
    auto* appearance = window ? window->findChild<QObject*>(QStringLiteral("editorAppearanceMenu")) : nullptr;
    auto* layouts = window ? window->findChild<QObject*>(QStringLiteral("editorLayoutMenu")) : nullptr;
    if (!button || !appearance || !layouts)
        return sides;
    QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(button));
    if (!waitFor([appearance] { return appearance->property("opened").toBool(); }, 60000))
        return sides;
    QQuickItem* row = menuRow(appearance, 0);
    if (!row || !row->property("subMenu").value<QObject*>())
        return sides;
    sides.arrow = across(row->property("arrow").value<QQuickItem*>(), row);
    QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(row));
    if (!waitFor([layouts] { return layouts->property("opened").toBool(); }, 60000))
        return sides;
    auto* list = layouts->property("contentItem").value<QQuickItem*>();
    if (list)
        sides.subMenuSide = list->mapToScene(QPointF(list->width() / 2, 0)).x() - centreOf(row).x();
    // A new project shows the default layout: its row carries the check mark.
    QQuickItem* checked = menuRow(layouts, 0);
    if (checked && checked->property("checked").toBool())
        sides.checkMark = across(checked->property("indicator").value<QQuickItem*>(), checked);
    QMetaObject::invokeMethod(appearance, "close");
    return sides;
}

TEST(MirroredLayout, ArabicMenusPutCheckMarksRightAndSubMenusLeft)
{
    const MenuSides ltr = menuSidesIn(QStringLiteral("en"));
    const MenuSides rtl = menuSidesIn(QStringLiteral("ar"));
    for (const MenuSides& sides : {ltr, rtl}) {
        ASSERT_GE(sides.arrow, 0);
        ASSERT_GE(sides.checkMark, 0);
        ASSERT_NE(sides.subMenuSide, 0);
    }
    EXPECT_GT(ltr.arrow, 0.8);
    EXPECT_LT(ltr.checkMark, 0.2);
    EXPECT_GT(ltr.subMenuSide, 0);
    EXPECT_LT(rtl.arrow, 0.2);
    EXPECT_GT(rtl.checkMark, 0.8);
    EXPECT_LT(rtl.subMenuSide, 0);
}

} // namespace
