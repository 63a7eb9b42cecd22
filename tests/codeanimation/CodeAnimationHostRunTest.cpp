// The renderer client with the real code host on the real page of the runtime folder.
#include "../export/VideoTestSupport.h"
#include "codeanimation/CodeAnimationRenderer.h"
#include "codeanimation/RendererFrameSource.h"
#include "export/BakedLayers.h"
#include "model/settings/CodeAnimation.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tesk {
namespace {

// How long the browser may take to start and draw; only an upper bound of a wait.
constexpr int kPatienceMs = 60000;

// Makes the renderer's runtime lookup find the folder that holds the real page. The check ends a
// test in its set-up if the lookup answers another folder, so no body runs against the wrong host.
class RealRuntime : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The macro names the page file; the runtime is its folder.
        const QString folder = QFileInfo(QStringLiteral(TESK_CODE_ANIMATION_PAGE)).absolutePath();
        qputenv("TESK_CODE_ANIMATION_RUNTIME", folder.toUtf8());
        ASSERT_EQ(CodeAnimationRenderer::runtime(), folder);
    }
};

// How many pixels of the picture anything was drawn on.
int drawnPixels(const QImage& picture)
{
    int drawn = 0;
    // Every fourth pixel of every fourth row is looked at: a 320 x 180 picture gives 80 * 45 =
    // 3600 samples. The result is thus a count of samples, and 0 means that none of them had any
    // alpha.
    for (int y = 0; y < picture.height(); y += 4) {
        for (int x = 0; x < picture.width(); x += 4)
            drawn += qAlpha(picture.pixel(x, y)) > 0 ? 1 : 0;
    }
    return drawn;
}

TEST_F(RealRuntime, TheTemplateFadesInFromItsFirstFrame)
{
    CodeAnimationRenderer renderer;
    renderer.request(defaultCodeAnimation(), QSize(320, 180), 0, 3000);
    ASSERT_TRUE(renderer.waitForFrame(kPatienceMs)) << renderer.error().toStdString();
    EXPECT_EQ(renderer.frame().size(), QSize(320, 180));
    EXPECT_EQ(renderer.frameRequest(), 1);
    EXPECT_EQ(drawnPixels(renderer.frame()), 0) << "the template's title starts invisible";
    // Document and canvas stay the same, so the running host goes on and only the time moves, to
    // 1000 of 3000 ms.
    renderer.request(defaultCodeAnimation(), QSize(320, 180), 1000, 3000);
    ASSERT_TRUE(renderer.waitForFrame(kPatienceMs)) << renderer.error().toStdString();
    EXPECT_GT(drawnPixels(renderer.frame()), 0);
}

TEST_F(RealRuntime, WaitForFrameAnswersExactlyTheLastRequest)
{
    CodeAnimationRenderer renderer;
    renderer.request(defaultCodeAnimation(), QSize(320, 180), 0, 3000);
    // Sent without waiting for the first, so a frame that answers request 1 at 0 ms must not end
    // the wait below.
    renderer.request(defaultCodeAnimation(), QSize(320, 180), 1500, 3000);
    ASSERT_TRUE(renderer.waitForFrame(kPatienceMs)) << renderer.error().toStdString();
    EXPECT_EQ(renderer.frameRequest(), 2);
    EXPECT_EQ(renderer.frameTime(), 1500);
}

TEST_F(RealRuntime, AThumbnailHasTheSizeAskedFor)
{
    ASSERT_TRUE(CodeAnimationRenderer::supportsThumbnailViewport());
    CodeAnimationRenderer renderer(nullptr, true);
    // Canvas and box are both 16:9, so the fitted picture fills the box: 1920 / 12 = 160 and 1080
    // / 12 = 90. At 500 ms the title is past its invisible first frame.
    const QImage picture = renderer.thumbnail(
        defaultCodeAnimation(), QSize(1920, 1080), QSize(160, 90), 500, 3000, nullptr, kPatienceMs);
    ASSERT_FALSE(picture.isNull()) << renderer.error().toStdString();
    EXPECT_EQ(picture.size(), QSize(160, 90));
    EXPECT_GT(drawnPixels(picture), 0);
}

TEST_F(RealRuntime, TheBakeDrawsEveryFrameOfAOneSecondClip)
{
    Project project = test::exportCanvas();
    // 1000 ms at 30 frames a second: this is where the 30 frames counted below come from.
    project.assets << test::TestAsset(QStringLiteral("scene"), QStringLiteral("/code/scene")).lasting(1000).rate(30);
    Clip clip = test::mainClip(QStringLiteral("scene"), 0, 1000, -1);
    clip.codeAnimation = defaultCodeAnimation();
    project.clips << clip;
    ASSERT_TRUE(project.valid());

    QTemporaryDir out;
    const RendererFrameSource frames;
    std::atomic_bool stop{false};
    std::optional<BakedFiles> baked;
    QString failure;
    // The callbacks take progress, which is ignored, the finished files and a failure text. Their
    // results are read right after the call, so the bake has to report before it returns.
    runBake(project, out.path(), stop,
        {[](double) {}, [&](const BakedFiles& files) { baked = files; }, [&](const QString& text) { failure = text; }},
        &frames);
    ASSERT_TRUE(baked) << failure.toStdString();
    const QString layer = baked->clips.value(clip.id);
    const QJsonObject stream = test::probe(layer, {QStringLiteral("-count_frames")})
                                   .value(QLatin1String("streams"))
                                   .toArray()
                                   .at(0)
                                   .toObject();
    // ffprobe writes the number of decoded frames as a JSON string, hence the comparison with
    // text.
    EXPECT_EQ(stream.value(QLatin1String("nb_read_frames")).toString(), QStringLiteral("30"));
    const QImage first = test::videoFrame(layer, 0, 320, 240);
    // Frames count from 0, so 29 is the last of the 30.
    const QImage last = test::videoFrame(layer, 29, 320, 240);
    ASSERT_FALSE(first.isNull());
    ASSERT_FALSE(last.isNull());
    EXPECT_NE(first, last) << "the animation moves";
}

} // namespace
} // namespace tesk
