/*
 * Checks an item that shows the frame of a ScrubPreview: the arithmetic that fits a frame into the
 * item, the binding to a preview, and the pixels that reach a real window. The window test follows
 * one frame from a saved picture through request() and frameImage() into the item's drawing, then
 * cancels and waits for it to vanish. Loading and rendering finish in their own time, so those
 * steps poll with a timeout.
 */
#include "media/scrub/ScrubPreviewVisual.h"
#include "MediaFixtures.h"
#include "media/scrub/ScrubPreview.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace tesk {
namespace {

using testing::MediaFixtures;

struct FitCase {
    const char* name;
    QSizeF image;
    QSizeF item;
    QRectF drawn;
};

// GoogleTest finds this by argument lookup and prints the case's name in a failure instead of the
// struct's bytes.
void PrintTo(const FitCase& value, std::ostream* out)
{
    *out << value.name;
}

class FittedRect : public ::testing::TestWithParam<FitCase> { };

TEST_P(FittedRect, KeepsTheAspectAndCentres)
{
    // The smaller scale decides: 1080×1920 takes min(400 / 1080, 300 / 1920) = 0.15625, so it is
    // 168.75 wide and starts at (400 - 168.75) / 2 = 115.625.
    EXPECT_EQ(ScrubPreviewVisual::fittedRect(GetParam().image, GetParam().item), GetParam().drawn);
}

INSTANTIATE_TEST_SUITE_P(Table, FittedRect,
    ::testing::Values(FitCase{"wideFrameInAFourByThreeItem", {1920, 1080}, {400, 300}, {0, 37.5, 400, 225}},
        FitCase{"tallFrameInAWideItem", {1080, 1920}, {400, 300}, {115.625, 0, 168.75, 300}},
        FitCase{"sameAspectFillsTheItem", {800, 600}, {400, 300}, {0, 0, 400, 300}},
        FitCase{"emptyItemDrawsNothing", {800, 600}, {0, 300}, {}}),
    [](const ::testing::TestParamInfo<FitCase>& info) { return std::string(info.param.name); });

QString redPicture()
{
    const QString path = MediaFixtures::folder() + QStringLiteral("/red.png");
    QImage red(1920, 1080, QImage::Format_RGB32);
    red.fill(Qt::red);
    red.save(path);
    return path;
}

bool isRed(QRgb pixel)
{
    return qRed(pixel) > 200 && qGreen(pixel) < 60 && qBlue(pixel) < 60;
}

TEST(ScrubPreviewVisual, BindingNotifiesOnceAndNullUnbinds)
{
    ScrubPreview preview;
    ScrubPreviewVisual item;
    QSignalSpy changed(&item, &ScrubPreviewVisual::previewChanged);
    item.setPreview(nullptr);
    EXPECT_EQ(changed.count(), 0);
    item.setPreview(&preview);
    item.setPreview(&preview);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(item.preview(), &preview);
    item.setPreview(nullptr);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(item.preview(), nullptr);
}

TEST(ScrubPreviewVisual, DrawsTheFrameOnShowFittedAndNothingOnceCleared)
{
    QQuickWindow window;
    window.resize(400, 300);
    window.setColor(Qt::black);
    ScrubPreviewVisual item(window.contentItem());
    item.setSize(QSizeF(400, 300));
    ScrubPreview preview;
    item.setPreview(&preview);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    preview.request(redPicture(), 0, 30.0, true, 1.0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !preview.frameImage().isNull(); }, 60000));
    QImage shot;
    // A loaded frame isn't on screen yet, so the wait grabs the window again until its centre
    // turns red.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            shot = window.grabWindow();
            return isRed(shot.pixel(shot.width() / 2, shot.height() / 2));
        },
        60000));
    // 1920×1080 in 400×300 leaves 37.5 px above and below.
    const double scale = shot.width() / 400.0;
    // grabWindow() returns device pixels and scale converts to them, so row 20 falls in the upper
    // bar and row 45 in the frame on high-density screens too.
    EXPECT_FALSE(isRed(shot.pixel(shot.width() / 2, static_cast<int>(20 * scale))));
    EXPECT_TRUE(isRed(shot.pixel(shot.width() / 2, static_cast<int>(45 * scale))));
    EXPECT_TRUE(isRed(shot.pixel(2, shot.height() / 2)));

    preview.cancel();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            shot = window.grabWindow();
            return !isRed(shot.pixel(shot.width() / 2, shot.height() / 2));
        },
        60000));
}

TEST(ScrubPreviewVisual, KeepsItsPictureWhenThePreviewGoes)
{
    ScrubPreviewVisual item;
    QSignalSpy changed(&item, &ScrubPreviewVisual::previewChanged);
    {
        ScrubPreview preview;
        item.setPreview(&preview);
    }
    // Destroying the preview empties the item's pointer without a signal. Unbinding then finds
    // nothing to change, and the count stays at the 1 from binding.
    EXPECT_EQ(item.preview(), nullptr);
    item.setPreview(nullptr);
    EXPECT_EQ(changed.count(), 1);
}

} // namespace
} // namespace tesk
