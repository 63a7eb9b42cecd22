/*
 * Bakes a one-second code-animation clip with runBake, using a scripted frame source in place of a
 * renderer and, where the layer writer must fail or stall, a shell script in place of ffmpeg. The
 * bake opens the source, announces frames with prepare and collects them with frame. The fake logs
 * these calls and paints the asked time into the picture, so both the order of requests and the
 * encoded layer can be checked. Outcomes arrive through the BakeReports callbacks, which the bake
 * helper gathers into one result.
 */
#include "FakeFfmpeg.h"
#include "VideoTestSupport.h"
#include "export/BakedLayers.h"
#include "model/settings/CodeAnimation.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tesk;
using namespace tesk::test;

namespace {

// Frames whose green channel is the asked time in tenths of a second, on the left half only (the
// right half stays transparent); none from `failAt` on, with `error` as the reason.
class ScriptedFrames : public CodeAnimationFrameSource {
public:
    // A negative `failAt` never fails, while 0 would fail on the first frame.
    explicit ScriptedFrames(qint64 failAt = -1)
        : m_failAt(failAt)
    {
    }
    std::unique_ptr<CodeAnimationFrames> open(bool background) const override
    {
        ++opened;
        // Latches: one opening for background work leaves this false for good, whatever later
        // openings ask.
        foreground = foreground && !background;
        return std::make_unique<Frames>(*this);
    }
    // The recorded state is mutable because open is const and the renderers hold their source by
    // const reference.
    mutable int opened = 0;
    mutable bool foreground = true;
    mutable QList<qint64> times;
    mutable qint64 duration = 0;
    // Every call in order: "prepare 33", "frame 33".
    mutable QStringList calls;
    // Raised while the frame at this time is drawn.
    mutable qint64 stopAt = -1;
    // Owned by the test; while it is null, `stopAt` has no effect.
    mutable std::atomic_bool* stop = nullptr;

private:
    class Frames : public CodeAnimationFrames {
    public:
        explicit Frames(const ScriptedFrames& owner)
            : m_owner(owner)
        {
        }
        QImage thumbnail(const QJsonObject&, QSize, QSize, qint64, qint64, const std::atomic_bool*) override
        {
            return {};
        }
        void prepare(const QJsonObject&, QSize, qint64 time, qint64) override
        {
            m_owner.calls.append(QStringLiteral("prepare %1").arg(time));
        }
        QImage frame(const QJsonObject&, QSize canvas, qint64 time, qint64 duration, int timeoutMs,
            const std::atomic_bool*) override
        {
            m_owner.calls.append(QStringLiteral("frame %1").arg(time));
            if (time == m_owner.stopAt && m_owner.stop)
                *m_owner.stop = true;
            // Recorded before the failure check, so the time that fails is still the last entry.
            m_owner.times.append(time);
            m_owner.duration = duration;
            // EXPECT is needed here: the ASSERT macros return without a value and do not compile
            // in a function that returns a QImage.
            EXPECT_EQ(timeoutMs, 15000);
            if (m_owner.m_failAt >= 0 && time >= m_owner.m_failAt) {
                m_error = QStringLiteral("代码动画等待画面超时");
                return {};
            }
            QImage picture(canvas, QImage::Format_ARGB32_Premultiplied);
            // A new QImage holds uninitialised memory and the loop writes only the left half, so
            // the right half depends on this fill.
            picture.fill(Qt::transparent);
            for (int y = 0; y < canvas.height(); ++y) {
                QRgb* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
                // Integer division raises green by 20 every 100 ms: 67 ms gives 0 and 833 ms gives
                // 8 × 20 = 160. Within the one-second clip it stays below 255.
                for (int x = 0; x < canvas.width() / 2; ++x)
                    row[x] = qRgba(0, int(time / 100) * 20, 0, 255);
            }
            return picture;
        }
        QString error() const override { return m_error; }

    private:
        // The renderer writes its log into the source, so the source must outlive it.
        const ScriptedFrames& m_owner;
        QString m_error;
    };
    qint64 m_failAt;
};

// A one-second code-animation clip on the 320×240 export canvas at 30 frames per second.
Project animationProject()
{
    Project project = exportCanvas();
    project.assets << TestAsset(QStringLiteral("scene"), QStringLiteral("/code/scene")).lasting(1000).rate(30);
    Clip clip = mainClip(QStringLiteral("scene"), 0, 1000, -1);
    clip.codeAnimation = defaultCodeAnimation();
    project.clips << clip;
    return project;
}

// Frame `n` of a layer file as premultiplied-free BGRA pixels.
QImage layerFrame(const QString& path, int n)
{
    // The comma inside select is escaped because a bare one would start the next filter in
    // ffmpeg's graph syntax.
    const ToolRun run = runFfmpeg({QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
        QStringLiteral("-i"), path, QStringLiteral("-vf"), QStringLiteral("select=eq(n\\,%1)").arg(n),
        QStringLiteral("-frames:v"), QStringLiteral("1"), QStringLiteral("-f"), QStringLiteral("rawvideo"),
        QStringLiteral("-pix_fmt"), QStringLiteral("bgra"), QStringLiteral("pipe:1")});
    // One frame is 320 × 240 × 4 = 307,200 bytes. Any other amount, such as no output for an `n`
    // past the end, gives a null image.
    if (!run.succeeded() || run.output.size() != 320 * 240 * 4)
        return {};
    // This QImage constructor only wraps the bytes of `run`, so copy() is needed before they go
    // out of scope. BGRA bytes match Format_ARGB32 on little-endian machines.
    return QImage(reinterpret_cast<const uchar*>(run.output.constData()), 320, 240, QImage::Format_ARGB32).copy();
}

// With neither member set, the bake ended without a report, as it does after a stop.
struct BakeResult {
    std::optional<BakedFiles> baked;
    QString failure;
};

BakeResult bake(const Project& project, const QString& folder, const CodeAnimationFrameSource* frames,
    std::atomic_bool* stopFlag = nullptr)
{
    std::atomic_bool ownStop{false};
    std::atomic_bool& stop = stopFlag ? *stopFlag : ownStop;
    BakeResult result;
    const BakeReports reports{[](double) {}, [&](const BakedFiles& files) { result.baked = files; },
        [&](const QString& message) { result.failure = message; }};
    // The callbacks write to locals of this function, so runBake must make its last report before
    // it returns.
    runBake(project, folder, stop, reports, frames);
    return result;
}

TEST(CodeAnimationBake, DrawsEveryFrameOfTheClipFromItsRenderer)
{
    QTemporaryDir out;
    const Project project = animationProject();
    ASSERT_TRUE(project.valid());
    const ScriptedFrames frames;
    const BakeResult result = bake(project, out.path(), &frames);
    ASSERT_TRUE(result.baked) << result.failure.toStdString();
    EXPECT_EQ(frames.opened, 1);
    EXPECT_TRUE(frames.foreground) << "an export is waited for";
    EXPECT_EQ(frames.times.size(), 30);
    EXPECT_EQ(frames.times.value(15), 500);
    EXPECT_EQ(frames.duration, 1000) << "the clip's out point";
    // Fatal this time, since at() below needs the entries; value() above tolerates a short list.
    ASSERT_EQ(frames.times.size(), 30);
    // Two frames are announced up front, then each frame taken announces the one two places on:
    // prepare 0, prepare 33, frame 0, prepare 67, frame 33, prepare 100. The last two frames have
    // nothing left to announce.
    QStringList drawnAhead{
        QStringLiteral("prepare %1").arg(frames.times.at(0)), QStringLiteral("prepare %1").arg(frames.times.at(1))};
    for (qsizetype n = 0; n < frames.times.size(); ++n) {
        drawnAhead << QStringLiteral("frame %1").arg(frames.times.at(n));
        if (n + 2 < frames.times.size())
            drawnAhead << QStringLiteral("prepare %1").arg(frames.times.at(n + 2));
    }
    EXPECT_EQ(frames.calls, drawnAhead) << "each frame is asked for two frames before it is taken";

    const QString layer = result.baked->clips.value(project.clips.at(0).id);
    const QJsonObject stream
        = probe(layer, {QStringLiteral("-count_frames")}).value(QLatin1String("streams")).toArray().at(0).toObject();
    EXPECT_EQ(stream.value(QLatin1String("nb_read_frames")).toString(), QStringLiteral("30"));
    // Frame 2 is drawn at 67 ms and frame 25 at 833 ms, hence green 0 and 160. Column 40 lies in
    // the painted half and column 280 in the empty one. The comparisons are exact, so the layer
    // file must preserve colour and alpha.
    const QImage early = layerFrame(layer, 2);
    const QImage late = layerFrame(layer, 25);
    ASSERT_FALSE(early.isNull());
    ASSERT_FALSE(late.isNull());
    EXPECT_EQ(qGreen(early.pixel(40, 120)), 0);
    EXPECT_EQ(qGreen(late.pixel(40, 120)), 160) << "the picture follows the animation's time";
    EXPECT_EQ(qAlpha(late.pixel(40, 120)), 255);
    EXPECT_EQ(qAlpha(late.pixel(280, 120)), 0) << "what the page leaves empty stays transparent";
}

TEST(CodeAnimationBake, StopsWithTheRenderersError)
{
    QTemporaryDir out;
    // At 30 frames per second, 400 ms is exactly frame 12, so the failure falls in the middle of
    // the clip.
    const ScriptedFrames frames(400);
    const BakeResult result = bake(animationProject(), out.path(), &frames);
    EXPECT_FALSE(result.baked);
    EXPECT_EQ(result.failure, QStringLiteral("代码动画等待画面超时"));
    EXPECT_EQ(frames.times.last(), 400) << "nothing is asked after the failure";
    EXPECT_EQ(frames.calls.last(), QStringLiteral("frame 400"));

    // Without a frame source, a project with a code animation must report a failure and not bake
    // an empty layer.
    const BakeResult without = bake(animationProject(), out.path(), nullptr);
    EXPECT_EQ(without.failure, QStringLiteral("未找到代码动画运行环境"));
}

// The layer writer is fed from a thread of its own: a writer that dies on the way is a failure
// in its own words, and a stop while frames wait for a stalled writer ends the run (and the
// writer) without a word.
TEST(CodeAnimationBake, AWriterThatDiesFailsWithItsWordsAndAStopEndsTheRunSilently)
{
    {
        // The script consumes some input before it exits with 1, so the writer breaks while being
        // fed and not at launch.
        const FakeFfmpeg dying("head -c 500000 > /dev/null; echo 'No space left on device' >&2; exit 1");
        QTemporaryDir out;
        const ScriptedFrames frames;
        const BakeResult result = bake(animationProject(), out.path(), &frames);
        EXPECT_FALSE(result.baked);
        // The newline comes from echo: the writer's error text is passed on untrimmed.
        EXPECT_EQ(result.failure, QStringLiteral("No space left on device\n"));
    }
    {
        // It reads nothing: the first frame never leaves, the second waits behind it.
        const FakeFfmpeg stalled("exec sleep 30");
        QTemporaryDir out;
        const ScriptedFrames frames;
        std::atomic_bool stop{false};
        frames.stop = &stop;
        // 67 ms is the third frame, after 0 and 33, so the flag rises when two frames are already
        // held up by the writer.
        frames.stopAt = 67;
        const BakeResult result = bake(animationProject(), out.path(), &frames, &stop);
        EXPECT_FALSE(result.baked);
        // Tests for null and not for empty, so even a report with an empty message would fail.
        EXPECT_TRUE(result.failure.isNull()) << result.failure.toStdString();
        EXPECT_EQ(frames.times.last(), 67);
    }
}

} // namespace
