// A drag on a 512-node speed curve: each pointer move edits one node through the controller,
// which retimes the clip, and the page reads its settings back. The bare cost beside it is a
// copy of the timing document with the same node changed, checked once.
#include "bench/TenMinuteProject.h"
#include "editor/EditorController.h"
#include "model/ProjectFile.h"
#include "model/settings/Speed.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QUrl>

#include <benchmark/benchmark.h>
#include <memory>

namespace {

using namespace tesk;

constexpr int kNodes = 512;
constexpr int kDragged = 200;
constexpr int kSelected = 10;

QJsonArray longCurve()
{
    QJsonArray nodes;
    for (int i = 0; i < kNodes; ++i) {
        const double speed = 1.0 + 0.5 * (i % 3);
        nodes.append(QJsonObject{{QStringLiteral("time"), i / double(kNodes - 1)}, {QStringLiteral("left"), speed},
            {QStringLiteral("right"), speed}});
    }
    return nodes;
}

// The node's time on move `step` of a drag that wanders inside its neighbours.
double dragTime(int step)
{
    return (kDragged + 0.25 + 0.5 * ((step % 16) / 16.0)) / double(kNodes - 1);
}

struct CurveFixture {
    QTemporaryDir scratch;
    std::unique_ptr<EditorController> editor;

    CurveFixture()
    {
        const QString path = scratch.filePath(QStringLiteral("Projects/Curve/Curve.tesk"));
        QString error;
        if (!saveProject(path, bench::tenMinuteProject(), &error))
            qFatal("cannot save the benchmark project: %s", qPrintable(error));
        editor = std::make_unique<EditorController>(nullptr, scratch.filePath(QStringLiteral("Projects")));
        editor->openProject(QUrl::fromLocalFile(path));
        QElapsedTimer clock;
        clock.start();
        while (!(editor->isEditing() && !editor->isBusy())) {
            if (clock.elapsed() > 120000)
                qFatal("the benchmark project did not open");
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        editor->selectClip(kSelected);
        if (!editor->configureSpeed({{QStringLiteral("preset"), QStringLiteral("custom")},
                {QStringLiteral("nodes"), longCurve().toVariantList()}}))
            qFatal("the curve was refused");
    }
};

CurveFixture& curveFixture()
{
    static CurveFixture instance;
    return instance;
}

void BareTimingCheck(benchmark::State& state)
{
    const QJsonObject timing = curveFixture().editor->captureHistory().project.clips.at(kSelected).timing;
    int step = 0;
    for (auto _ : state) {
        QJsonObject copy = timing;
        QJsonArray nodes = copy.value(QStringLiteral("nodes")).toArray();
        const double speed = 1.0 + 0.01 * (step % 7);
        nodes.replace(kDragged,
            QJsonObject{{QStringLiteral("time"), dragTime(step++)}, {QStringLiteral("left"), speed},
                {QStringLiteral("right"), speed}});
        copy.insert(QStringLiteral("nodes"), nodes);
        benchmark::DoNotOptimize(validSpeedSettings(copy));
    }
}
BENCHMARK(BareTimingCheck)->Unit(benchmark::kMicrosecond);

// One pointer move of a curve drag: the node edit with its apply, then the page's re-read.
void CurveDragMove(benchmark::State& state)
{
    EditorController& editor = *curveFixture().editor;
    editor.beginClipTransform();
    int step = 0;
    for (auto _ : state) {
        const double speed = 1.0 + 0.01 * (step % 7);
        if (!editor.editSpeedNode(kDragged, dragTime(step++), speed, speed)) {
            state.SkipWithError("the edit was refused");
            break;
        }
        benchmark::DoNotOptimize(editor.speedSettings());
    }
    editor.endClipTransform();
}
BENCHMARK(CurveDragMove)->Unit(benchmark::kMicrosecond);

} // namespace
