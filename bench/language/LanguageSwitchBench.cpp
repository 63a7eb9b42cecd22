// Switching the interface language of the open editor window over a 300-clip project, against
// re-reading the window's texts through an empty table (the Chinese source texts, which need
// no table) in the same window and run. Both sides end when every event the change posted has
// been handled, so the language-change events Qt sends the windows are counted as well. A third
// figure switches to and from the source texts, so that what the tables add to a switch can be
// told from what any change of the shown words costs.
#include "../BenchApplication.h"
#include "../ThreeHundredClips.h"
#include "EditorWindowRun.h"

#include <QElapsedTimer>
#include <QQuickWindow>
#include <QSettings>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int kVideoClips = 128; // as many as a project may hold
constexpr int kMusicClips = 64; // likewise
constexpr int kTextClips = 300 - kVideoClips - kMusicClips;

// 300 clips on the timeline: the first video clips of the busy three-lane edit, a row of music
// clips and two rows of titles, each row end to end.
tesk::Project threeHundredTimelineClips()
{
    using namespace tesk;
    Project project = bench::threeHundredClips();
    project.clips = project.clips.mid(0, kVideoClips);
    const QString asset = project.assets.first().id;
    for (int i = 0; i < kMusicClips; ++i) {
        MusicClip music;
        music.id = QStringLiteral("m%1").arg(i);
        music.assetId = asset;
        music.startMs = qint64(i) * bench::kClipMs;
        music.inMs = qint64(i) * 1000;
        music.outMs = music.inMs + bench::kClipMs;
        music.volume = 1.0;
        project.music.append(music);
    }
    project.textTracks = {TrackState{}, TrackState{}};
    for (int i = 0; i < kTextClips; ++i) {
        TextClip text;
        text.id = QStringLiteral("t%1").arg(i);
        text.text = QStringLiteral("Title %1").arg(i);
        text.lane = i % 2;
        text.startMs = qint64(i / 2) * bench::kClipMs;
        text.durationMs = bench::kClipMs;
        text.fontSize = 48;
        text.enabled = true;
        project.texts.append(text);
    }
    return project;
}

struct OpenWindow {
    QTemporaryDir work;
    std::unique_ptr<tesk::test::EditorWindowRun> run;
    QQuickWindow* window = nullptr;
};

std::unique_ptr<OpenWindow>& windowSlot()
{
    static std::unique_ptr<OpenWindow> open;
    return open;
}

// One editor window for both benchmarks, made on first use and ended before the application.
OpenWindow& openWindow()
{
    std::unique_ptr<OpenWindow>& open = windowSlot();
    if (!open) {
        tesk::bench::application();
        open = std::make_unique<OpenWindow>();
        // The switches write the chosen language to settings of the run's own, not the user's.
        for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
            QSettings::setPath(format, QSettings::UserScope, open->work.filePath(QStringLiteral("settings")));
        tesk::bench::beforeEndingApplication().push_back([] { windowSlot().reset(); });
        open->run = std::make_unique<tesk::test::EditorWindowRun>();
        const QString path = open->work.filePath(QStringLiteral("bench/bench.tesk"));
        if (tesk::test::saveFixtureProject(path, threeHundredTimelineClips()))
            open->window = open->run->openedProjectWindow(path);
    }
    return *open;
}

void settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// Times the frames a window draws, from the start of its synchronisation to the swap, on the
// thread that draws them, so a figure can tell how much of a change is the painting it causes.
class FrameClock {
public:
    explicit FrameClock(QQuickWindow* window)
    {
        m_started = QObject::connect(
            window, &QQuickWindow::beforeSynchronizing, window, [this] { m_frame.start(); }, Qt::DirectConnection);
        m_swapped = QObject::connect(
            window, &QQuickWindow::frameSwapped, window,
            [this] {
                if (!m_frame.isValid())
                    return;
                m_total += m_frame.nsecsElapsed();
                m_frame.invalidate();
                ++m_frames;
            },
            Qt::DirectConnection);
    }
    ~FrameClock()
    {
        QObject::disconnect(m_started);
        QObject::disconnect(m_swapped);
    }
    FrameClock(const FrameClock&) = delete;
    FrameClock& operator=(const FrameClock&) = delete;

    int frames() const { return m_frames; }
    double meanMs() const { return m_frames > 0 ? double(m_total) / 1e6 / m_frames : 0.0; }

private:
    QMetaObject::Connection m_started;
    QMetaObject::Connection m_swapped;
    QElapsedTimer m_frame;
    qint64 m_total = 0;
    int m_frames = 0;
};

// Alternates the window between two languages through the language setting, counting the frame
// each change draws.
void switchBetween(benchmark::State& state, const QString& first, const QString& second)
{
    OpenWindow& open = openWindow();
    tesk::UiLanguage* language = tesk::UiLanguage::instance();
    if (!open.window || !language) {
        state.SkipWithError("the editor window did not open");
        return;
    }
    const tesk::EditorController& editor = open.run->editor;
    if (editor.clips().size() + editor.musicClips().size() + editor.textClips().size() != 300) {
        state.SkipWithError("the project did not open whole");
        return;
    }
    language->setLanguage(second);
    settle();
    bool toFirst = false;
    const FrameClock frames(open.window);
    for (auto _ : state) {
        toFirst = !toFirst;
        language->setLanguage(toFirst ? first : second);
        settle();
    }
    // The part of a switch that is the frame drawn after it, and whether every switch drew one.
    state.counters["frameMs"] = frames.meanMs();
    state.counters["framesPerSwitch"]
        = double(frames.frames()) / double(std::max<benchmark::IterationCount>(1, state.iterations()));
    language->setLanguage(QStringLiteral("zh"));
    settle();
}

void BM_SwitchInterfaceLanguage(benchmark::State& state)
{
    switchBetween(state, QStringLiteral("en"), QStringLiteral("ja"));
}
BENCHMARK(BM_SwitchInterfaceLanguage)->Unit(benchmark::kMillisecond)->MinTime(3);

// The same switch to and from the Chinese source texts, which need no table: what changing the
// shown words costs the window (their layout and the frame that draws them) without any look-up.
void BM_SwitchToTheSourceTexts(benchmark::State& state)
{
    switchBetween(state, QStringLiteral("en"), QStringLiteral("zh"));
}
BENCHMARK(BM_SwitchToTheSourceTexts)->Unit(benchmark::kMillisecond)->MinTime(3);

// The bare baseline: the same window re-reads its texts with no table to look them up in.
void BM_RetranslateWithEmptyTable(benchmark::State& state)
{
    OpenWindow& open = openWindow();
    tesk::UiLanguage* language = tesk::UiLanguage::instance();
    if (!open.window || !language) {
        state.SkipWithError("the editor window did not open");
        return;
    }
    language->setLanguage(QStringLiteral("zh"));
    settle();
    for (auto _ : state) {
        open.run->engine.retranslate();
        settle();
    }
}
BENCHMARK(BM_RetranslateWithEmptyTable)->Unit(benchmark::kMillisecond)->MinTime(3);

} // namespace
