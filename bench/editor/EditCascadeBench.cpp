// One edit of a clip's gain and its undo with every `changed` listener running, next to the
// same edits with the controller's signals held back (the bare edit), on one timeline of 125
// clips and on sixteen: the other timelines' snapshots must stay out of what an edit costs; and
// on sixteen with 4,096 texts on the edited timeline, which no listener may walk per edit.
#include "BenchWait.h"
#include "LimitProject.h"
#include "bench/Goal.h"
#include "editor/EditorController.h"
#include "model/ProjectFile.h"

#include <QDir>
#include <QSignalBlocker>
#include <QTemporaryDir>
#include <QUrl>

#include <benchmark/benchmark.h>
#include <map>
#include <memory>
#include <utility>

namespace {

using namespace tesk;

constexpr int kClipsPerTimeline = 125;
constexpr int kAssets = 125;
constexpr int kVideoLanes = 5;

constexpr int kTextLanes = 8;

// One timeline of 125 clips on five lanes over 125 named assets and `texts` texts, with
// `timelines - 1` more timelines of the same clips kept as snapshots.
Project cascadeProject(const QString& folder, int timelines, int texts)
{
    Project project;
    project.name = QStringLiteral("Cascade");
    project.positioned = true;
    project.videoLaneCount = kVideoLanes;
    for (int i = 0; i < kAssets; ++i) {
        Asset asset = bench::asset(QStringLiteral("asset-%1").arg(i), false);
        asset.path = folder + QStringLiteral("/Media/clip-%1.mp4").arg(i);
        project.assets.append(asset);
        project.library.insert(asset.id, QJsonObject{{QStringLiteral("name"), QStringLiteral("Shot %1").arg(i)}});
    }
    const auto fill = [](Project& timeline) {
        timeline.clips.clear();
        for (int i = 0; i < kClipsPerTimeline; ++i) {
            Clip clip = makeClip(QStringLiteral("asset-%1").arg(i % kAssets), 0, 4000);
            clip.lane = i % kVideoLanes;
            clip.startMs = qint64(i / kVideoLanes) * 5000;
            timeline.clips.append(clip);
        }
    };
    for (int t = 1; t < timelines; ++t) {
        Project other = project;
        other.timelineId = newId();
        other.timelineName = QStringLiteral("时间线 %1").arg(t + 1);
        other.timelineOrdinal = t;
        fill(other);
        project.otherTimelines.append(other.captureTimeline());
    }
    fill(project);
    for (int lane = 0; lane < kTextLanes && texts > 0; ++lane)
        project.textTracks.append(TrackState{});
    for (int i = 0; i < texts; ++i) {
        TextClip text;
        text.id = newId();
        text.text = QStringLiteral("caption");
        text.fontSize = 48;
        text.lane = i % kTextLanes;
        text.startMs = qint64(i / kTextLanes) * 1000;
        text.durationMs = 800;
        project.texts.append(text);
    }
    return project;
}

struct CascadeFixture {
    QTemporaryDir scratch;
    std::unique_ptr<EditorController> editor;
    QString clipId;

    CascadeFixture(int timelines, int texts)
    {
        const QString root = scratch.filePath(QStringLiteral("Projects"));
        const QString folder = root + QStringLiteral("/Cascade");
        const QString path = folder + QStringLiteral("/Cascade.tesk");
        const Project project = cascadeProject(folder, timelines, texts);
        QString error;
        if (!project.valid() || !QDir().mkpath(folder) || !saveProject(path, project, &error))
            qFatal("cannot save the benchmark project: %s", qPrintable(error));
        clipId = project.clips.at(kClipsPerTimeline / 2).id;
        editor = std::make_unique<EditorController>(nullptr, root);
        editor->openProject(QUrl::fromLocalFile(path));
        if (!bench::waitFor([this] { return editor->isEditing() && !editor->isBusy(); }, 120000))
            qFatal("the benchmark project did not open: %s", qPrintable(editor->status()));
    }
};

// The fixture of a benchmark's arguments: timelines, then texts.
CascadeFixture& fixture(const benchmark::State& state)
{
    static std::map<std::pair<int, int>, std::unique_ptr<CascadeFixture>> made;
    const std::pair<int, int> shape{int(state.range(0)), int(state.range(1))};
    std::unique_ptr<CascadeFixture>& slot = made[shape];
    if (!slot)
        slot = std::make_unique<CascadeFixture>(shape.first, shape.second);
    return *slot;
}

// A gain change and its undo: two edits.
bool editAndUndo(CascadeFixture& f)
{
    if (!f.editor->setClipGain(f.clipId, false, -3.0))
        return false;
    f.editor->undo();
    return true;
}

// Seconds per edit, beside the time of an iteration (two edits).
void count(benchmark::State& state)
{
    state.counters["per_edit"] = benchmark::Counter(
        2.0 * double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BareEdit(benchmark::State& state)
{
    CascadeFixture& f = fixture(state);
    for (auto _ : state) {
        const QSignalBlocker quiet(f.editor.get());
        if (!editAndUndo(f)) {
            state.SkipWithError("the edit was refused");
            break;
        }
    }
    count(state);
}
BENCHMARK(BareEdit)
    ->ArgNames({"timelines", "texts"})
    ->Args({1, 0})
    ->Args({16, 0})
    ->Args({16, 4096})
    ->Unit(benchmark::kMillisecond);

void EditWithCascade(benchmark::State& state)
{
    CascadeFixture& f = fixture(state);
    for (auto _ : state) {
        if (!editAndUndo(f)) {
            state.SkipWithError("the edit was refused");
            break;
        }
    }
    count(state);
    if (state.range(1) > 0)
        bench::goal(state, "BareEdit/timelines:16/texts:4096", 3, 1);
}
BENCHMARK(EditWithCascade)
    ->ArgNames({"timelines", "texts"})
    ->Args({1, 0})
    ->Args({16, 0})
    ->Args({16, 4096})
    ->Unit(benchmark::kMillisecond);

} // namespace
