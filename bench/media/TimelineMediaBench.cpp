/*
 * Times the making of 100 thumbnails from a one-minute 1080p clip in three ways: a single bare
 * ffmpeg run, the scheduler on an emptied disk cache, and the scheduler again on what that cold
 * run left behind. Each round clears the cache and then goes bare, cold, warm; the warm figure
 * means something only in that order. The generated clip and the cache path handed to the
 * environment share one temporary folder, and the same list of wishes feeds both scheduler runs.
 */
#include "../BenchApplication.h"
#include "media/strip/TimelineMedia.h"
#include "media/strip/TimelineMediaJob.h"
#include "platform/FfmpegLocator.h"
#include "platform/ProcessPriority.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

namespace {

constexpr int thumbnails = 100;
// The last sample lies at 99 × 600 = 59,400 ms, still inside the 60 s clip.
constexpr qint64 spacingMs = 600;

QTemporaryDir& scratch()
{
    static QTemporaryDir folder;
    return folder;
}

// A 1920×1080, 30 fps, 60 s clip with a keyframe every 2 s, like a camera's, made once.
QString fullHdMinute()
{
    const QString path = scratch().filePath(QStringLiteral("fullhd-minute.mp4"));
    // A missing file has size 0, so the clip is made on the first call and found on later ones.
    if (QFileInfo(path).size() > 0)
        return path;
    QProcess ffmpeg;
    ffmpeg.start(tesk::platform::ffmpegExecutable(),
        {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"),
            QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("testsrc2=size=1920x1080:rate=30:duration=60"), QStringLiteral("-pix_fmt"),
            QStringLiteral("yuv420p"), QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"),
            QStringLiteral("ultrafast"), QStringLiteral("-g"), QStringLiteral("60"), path});
    ffmpeg.waitForFinished(600000);
    return path;
}

QList<tesk::TimelineMedia::Request> wanted(const QString& clip)
{
    const tesk::TimelineMedia::Request source = tesk::TimelineMedia::request(clip, 0, 0, false);
    QList<tesk::TimelineMedia::Request> requests;
    for (int i = 0; i < thumbnails; ++i)
        requests.append(tesk::TimelineMedia::sample(source, i * spacingMs, 0, false));
    return requests;
}

// The same command for all 100 frames in one ffmpeg run, decoded into a null sink. ffmpeg's
// expressions nest only so deep, so the evenly spaced thresholds are written flat.
double bareRunMs(const QString& clip)
{
    // Built for a single wish, then rewritten for all: the select filter, the frame count and the
    // output change, the rest stays.
    QStringList arguments = tesk::timelineFrameArguments(clip, wanted(clip).mid(0, 1), false);
    const qsizetype filter = arguments.indexOf(QStringLiteral("-vf")) + 1;
    QString& select = arguments[filter];
    // selected_n counts the frames picked so far, so the threshold moves by itself: t ≥ 0, then
    // 0.6, then 1.2 s. The + 1 skips the old closing quote, since the new expression brings its
    // own.
    select = QStringLiteral("select='gte(t,selected_n*%1)'").arg(spacingMs / 1000.0)
        + select.mid(select.indexOf(QStringLiteral("',scale=")) + 1);
    arguments[arguments.indexOf(QStringLiteral("-frames:v")) + 1] = QString::number(thumbnails);
    // Relies on the list ending with the output format and then the output name.
    arguments.replace(arguments.size() - 2, QStringLiteral("null"));
    arguments.replace(arguments.size() - 1, QStringLiteral("-"));
    QProcess ffmpeg;
    tesk::platform::applyProcessPriority(ffmpeg, tesk::platform::ProcessPriority::BelowNormal);
    QElapsedTimer clock;
    clock.start();
    ffmpeg.start(tesk::platform::ffmpegExecutable(), arguments);
    ffmpeg.waitForFinished(600000);
    return double(clock.nsecsElapsed()) / 1e6;
}

// Hands the 100 wishes to a fresh scheduler (empty memory) and waits until each is announced
// and the scheduler has ended, which includes writing the disk cache.
double schedulerMs(const QString& clip, int* made)
{
    QElapsedTimer clock;
    clock.start();
    {
        // The block closes before the clock is read, so the scheduler's destructor is part of the
        // measured time.
        tesk::TimelineMedia media;
        QObject strip;
        int announced = 0;
        // Declared after the scheduler and used as context of both connections: it is destroyed
        // first, which cuts them before the locals they capture are gone.
        QEventLoop loop;
        QObject::connect(&media, &tesk::TimelineMedia::available, &loop,
            [&](const QString& key) { announced += media.image(key).isNull() ? 0 : 1; });
        QObject::connect(&media, &tesk::TimelineMedia::workChanged, &loop, [&] {
            if (!media.busy())
                loop.quit();
        });
        media.setRequests(&strip, wanted(clip));
        loop.exec();
        *made = announced;
    }
    return double(clock.nsecsElapsed()) / 1e6;
}

void timelineThumbnailsOfAFullHdMinute(benchmark::State& state)
{
    tesk::bench::application();
    const QString cacheHome = scratch().filePath(QStringLiteral("cache"));
    // Set before this benchmark makes its first scheduler, as cacheRoot() is asked for and removed
    // whole in every round.
    qputenv("XDG_CACHE_HOME", cacheHome.toUtf8());
    const QString clip = fullHdMinute();
    if (!QFileInfo(clip).size()) {
        state.SkipWithError("no clip");
        return;
    }
    double bare = 0;
    double cold = 0;
    double warm = 0;
    int coldMade = 0;
    int warmMade = 0;
    for (auto _ : state) {
        const QString root = tesk::TimelineMedia().cacheRoot();
        QDir(root).removeRecursively();
        bare += bareRunMs(clip);
        cold += schedulerMs(clip, &coldMade);
        // A new scheduler starts with empty memory, so only the disk cache of the cold run can
        // make this one faster.
        warm += schedulerMs(clip, &warmMade);
    }
    const double runs = double(state.iterations());
    state.counters["bare_ms"] = bare / runs;
    state.counters["cold_ms"] = cold / runs;
    state.counters["warm_ms"] = warm / runs;
    // Ratios of the sums equal ratios of the means, as the number of runs cancels out. The two
    // made counts below are those of the last round alone.
    state.counters["cold_ratio"] = cold / bare;
    state.counters["warm_ratio"] = warm / bare;
    state.counters["cold_made"] = coldMade;
    state.counters["warm_made"] = warmMade;
}
// Real time, because the decoding happens in child processes that this thread's CPU time would
// miss.
BENCHMARK(timelineThumbnailsOfAFullHdMinute)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
