// One pointer move of a brush stroke on a 1080p clip whose cut-out already holds 500 strokes:
// `appendMatteStroke` of one point followed by the `matteDraft` the canvas reads after it, against
// the overlay's own `cutoutCoverage` of the same strokes alone.
#include "BenchWait.h"
#include "editor/EditorController.h"
#include "model/ProjectFile.h"
#include "render/CutoutStrokes.h"

#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUrl>

#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>

namespace {

using namespace tesk;

constexpr int kStrokes = 500;
constexpr double kBrush = 6;

// A short wavy stroke of 16 points at row `i` of a grid over the frame.
QJsonObject gridStroke(int i)
{
    QJsonArray points;
    // The strokes fill 25 columns by 20 rows, the row coming from the integer division i / 25:
    // stroke 26 is in column 1, row 1 and starts at (0.086, 0.095). The last, 499, starts at
    // (0.914, 0.905); points go at most 0.03 right and 0.01 up or down, so all coordinates stay
    // between 0 and 1.
    const double x0 = 0.05 + 0.9 * ((i % 25) / 25.0);
    const double y0 = 0.05 + 0.9 * ((i / 25) / 20.0);
    for (int k = 0; k < 16; ++k)
        points.append(QJsonArray{x0 + 0.002 * k, y0 + 0.01 * std::sin(k / 3.0)});
    // Every seventh stroke erases, 72 of the 500, so the coverage has to handle both kinds.
    return QJsonObject{{QStringLiteral("referenceTime"), 0}, {QStringLiteral("points"), points},
        {QStringLiteral("size"), kBrush}, {QStringLiteral("erase"), i % 7 == 0}, {QStringLiteral("smart"), false}};
}

// A saved project opened in a real editor, with its one clip selected and a stroke begun. The
// editor is declared last so that it is destroyed first, while the scratch folder still exists.
struct StrokeFixture {
    QTemporaryDir scratch;
    Project project;
    std::unique_ptr<EditorController> editor;

    StrokeFixture()
    {
        const QString folder = scratch.filePath(QStringLiteral("Projects/Matte"));
        const QString path = folder + QStringLiteral("/Matte.tesk");
        Asset asset;
        asset.id = QStringLiteral("a");
        asset.path = folder + QStringLiteral("/Media/clip.mp4");
        asset.durationMs = 10000;
        asset.width = 1920;
        asset.height = 1080;
        asset.frameRate = 30;
        project.assets << asset;
        Clip clip = makeClip(asset.id, 0, 10000);
        QJsonArray strokes;
        for (int i = 0; i < kStrokes; ++i)
            strokes.append(gridStroke(i));
        clip.transform.visual.insert(QStringLiteral("cutoutEnabled"), true);
        clip.transform.visual.insert(QStringLiteral("cutoutStrokes"), strokes);
        project.clips << clip;
        if (!project.valid())
            qFatal("the stroke project is not valid");
        QString error;
        if (!QDir().mkpath(folder) || !saveProject(path, project, &error))
            qFatal("cannot save the benchmark project: %s", qPrintable(error));
        editor = std::make_unique<EditorController>(nullptr, scratch.filePath(QStringLiteral("Projects")));
        editor->openProject(QUrl::fromLocalFile(path));
        // The selection and the stroke below need a project that is open for editing, so the
        // constructor waits here; a timeout ends the program.
        if (!bench::waitFor([this] { return editor->isEditing() && !editor->isBusy(); }, 120000))
            qFatal("the benchmark project did not open: %s", qPrintable(editor->status()));
        editor->selectIndices({0}, {}, {});
        // The stroke the pointer moves go on.
        const QVariantList first{QVariant(QVariantList{0.5, 0.5})};
        if (!editor->appendMatteStroke(QStringLiteral("cutout"), QStringLiteral("brush"), first, kBrush))
            qFatal("the first stroke was refused");
    }
};

StrokeFixture& strokeFixture()
{
    static StrokeFixture instance;
    return instance;
}

// The same coverage the overlay computes, of the strokes as they stand.
void MatteStrokeCoverageBaseline(benchmark::State& state)
{
    StrokeFixture& fixture = strokeFixture();
    // Read from the editor, because fixture.project still holds just the 500 grid strokes without
    // the one the constructor appended.
    const QJsonArray strokes = fixture.editor->captureHistory()
                                   .project.clips.at(0)
                                   .transform.visual.value(QLatin1String("cutoutStrokes"))
                                   .toArray();
    QImage canvas(512, 288, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    // The caches outlive the iterations, so what the first pass stores in them is there for the
    // later ones.
    CutoutStrokeCaches strokeCaches;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            cutoutCoverage(canvas, readCutoutStrokes(strokes, strokeCaches), CutoutTracking(), -1, strokeCaches));
}
BENCHMARK(MatteStrokeCoverageBaseline)->Unit(benchmark::kMillisecond)->Iterations(300);

void MatteStrokePointerMove(benchmark::State& state)
{
    StrokeFixture& fixture = strokeFixture();
    EditorController& editor = *fixture.editor;
    editor.beginClipTransform();
    int step = 0;
    for (auto _ : state) {
        ++step;
        // x runs from 0.5001 at step 1 to 0.53 at step 300, and the remainder would keep it below
        // 0.6 in a longer run. The explicit QVariant keeps the pair nested as one point.
        const QVariantList point{QVariant(QVariantList{0.5 + 0.0001 * (step % 1000), 0.5})};
        if (!editor.appendMatteStroke(QStringLiteral("cutout"), QStringLiteral("brush"), point, kBrush, true)) {
            // Leaving by break, not return, lets endClipTransform still close what
            // beginClipTransform opened.
            state.SkipWithError("the point was refused");
            break;
        }
        benchmark::DoNotOptimize(editor.matteDraft(QStringLiteral("cutout")));
    }
    editor.endClipTransform();
}
// The fixed count limits a run to 300 added points. The fixture is shared, so the stroke being
// extended isn't reset between runs.
BENCHMARK(MatteStrokePointerMove)->Unit(benchmark::kMillisecond)->Iterations(300);

} // namespace
