/*
 * Checks the mask that covers a picture's corners, both its stored properties and its painted
 * pixels. The painting tests set size, radius and colour first, then render the item into a
 * transparent image, so an alpha of 0 means that the mask left that pixel alone. The pixels read
 * lie well away from the arc, where smoothed edges can't blur the result.
 */
#include "media/monitor/PreviewCornerMask.h"

#include <QPainter>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace tesk {
namespace {

// The mask needs a size before this call, because the image takes its dimensions from it.
QImage painted(PreviewCornerMask& mask)
{
    QImage image(int(mask.width()), int(mask.height()), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    mask.paint(&painter);
    return image;
}

TEST(PreviewCornerMask, StoresOnlyPositiveRadiiAndAnnouncesChanges)
{
    PreviewCornerMask mask;
    QSignalSpy changed(&mask, &PreviewCornerMask::radiusChanged);
    struct Row {
        const char* name;
        qreal set;
        qreal stored;
        int announcements;
    };
    // The rows run in order on one mask, and the announcements are a running total: setting 10
    // twice leaves the count at 1, and clearing raises it to 2.
    const Row rows[] = {
        {"negative on zero stays zero", -5, 0, 0},
        {"not a number stays zero", std::numeric_limits<qreal>::quiet_NaN(), 0, 0},
        {"a radius", 10, 10, 1},
        {"the same radius again", 10, 10, 1},
        {"zero clears it", 0, 0, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        mask.setRadius(row.set);
        EXPECT_EQ(mask.radius(), row.stored);
        EXPECT_EQ(changed.count(), row.announcements);
    }
}

TEST(PreviewCornerMask, PaintsOnlyTheCornersOutsideTheRoundedRectangle)
{
    PreviewCornerMask mask;
    mask.setSize(QSizeF(100, 60));
    EXPECT_EQ(qAlpha(painted(mask).pixel(0, 0)), 0) << "radius 0 paints nothing";

    mask.setRadius(20);
    QImage image = painted(mask);
    EXPECT_EQ(image.pixel(0, 0), qRgba(0, 0, 0, 255));
    EXPECT_EQ(image.pixel(99, 59), qRgba(0, 0, 0, 255));
    EXPECT_EQ(qAlpha(image.pixel(50, 30)), 0) << "the middle stays open";
    EXPECT_EQ(qAlpha(image.pixel(50, 0)), 0) << "the straight edges stay open";
    EXPECT_EQ(qAlpha(image.pixel(25, 25)), 0);

    // A square with a radius beyond half its side becomes a circle mask.
    mask.setSize(QSizeF(60, 60));
    mask.setRadius(500);
    image = painted(mask);
    // The radius is held to 30, half the side. Pixel (4, 4) lies about 36 from the centre at (30,
    // 30), outside the circle, while (30, 1) lies about 29 from it and stays open.
    EXPECT_EQ(image.pixel(4, 4), qRgba(0, 0, 0, 255));
    EXPECT_EQ(qAlpha(image.pixel(30, 1)), 0) << "the circle touches the edge's middle";
    EXPECT_EQ(qAlpha(image.pixel(30, 30)), 0);
}

TEST(PreviewCornerMask, PaintsTheCornersInTheColourBehindThePicture)
{
    PreviewCornerMask mask;
    QSignalSpy changed(&mask, &PreviewCornerMask::colorChanged);
    mask.setSize(QSizeF(100, 60));
    mask.setRadius(10);
    mask.setColor(QColor(0x19, 0x1c, 0x21));
    mask.setColor(QColor(0x19, 0x1c, 0x21));
    EXPECT_EQ(changed.count(), 1) << "the same colour again is no change";
    const QImage image = painted(mask);
    EXPECT_EQ(image.pixel(0, 0), qRgba(0x19, 0x1c, 0x21, 255));
    EXPECT_EQ(qAlpha(image.pixel(50, 30)), 0);
}

} // namespace
} // namespace tesk
