// The first unfold of the picture page's placement section in the real inspector over the QML
// tests' fake editor, with a video clip selected, against the first unfold of the blend section of
// the same page. Each round makes the inspector anew, so every unfold is a first one, and drops the
// process's font engines first, so an unfold that needs fonts no other row uses pays for them as it
// would in a program that has just started.
#include "TimelineScene.h"
#include "app/ProgramObjects.h"
#include "model/settings/Schema.h"

#include <QElapsedTimer>
#include <QFontDatabase>
#include <QtQml/qqmlextensionplugin.h>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

Q_IMPORT_QML_PLUGIN(TeskPlugin)

namespace {

class UnfoldScene {
public:
    UnfoldScene()
    {
        m_engine.rootContext()->setContextProperty(
            QStringLiteral("testSettingSchema"), tesk::settings::settingSchemaMap());
        m_editor = tesk::bench::countingFakeEditor(m_engine, m_preferences, m_media);
        // The inspector's pages reach the controller as Program.editor.
        if (!tesk::setProgramProperty(m_engine, "editor", m_editor.get()))
            qFatal("unfold bench: the module's Program singleton is not reachable");
        if (tesk::UiLanguage* language = tesk::UiLanguage::instance())
            language->attach(&m_engine);
        const QVariantMap video{{QStringLiteral("count"), 1}, {QStringLiteral("videoCount"), 1},
            {QStringLiteral("audioCount"), 0}, {QStringLiteral("textCount"), 0},
            {QStringLiteral("transformSupported"), true}, {QStringLiteral("videoOnly"), true}};
        QVariantList pages;
        for (const char* id : {"picture", "audio", "speed", "animation", "effects", "grading"})
            pages.append(QVariantMap{
                {QStringLiteral("id"), QString::fromLatin1(id)}, {QStringLiteral("label"), QString::fromLatin1(id)}});
        m_editor->setProperty("inspectorPages", pages);
        m_editor->setProperty("selectionInfo", video);
        m_editor->setProperty("clipTransform",
            QVariantMap{{QStringLiteral("scaleX"), 1}, {QStringLiteral("scaleY"), 1}, {QStringLiteral("uniform"), true},
                {QStringLiteral("mixed"), QVariantList()}});

        QQmlComponent component(&m_engine);
        component.setData(R"(import QtQuick
import QtQuick.Controls
import Tesk
ApplicationWindow {
    width: 420
    height: 900
    visible: true
    color: "#1b1f25"
    // The editor window's own font, so the rows fall back from it as they do there.
    font.family: "sans-serif"
}
)",
            QUrl());
        m_window.reset(qobject_cast<QQuickWindow*>(component.create()));
        if (!m_window)
            qFatal("unfold bench: %s", qPrintable(component.errorString()));
        m_window->show();
        m_panelComponent = std::make_unique<QQmlComponent>(&m_engine);
        m_panelComponent->setData(R"(import QtQuick
import Tesk
InspectorPanel {
    width: 360
    height: 860
}
)",
            QUrl());
    }

    ~UnfoldScene()
    {
        m_panel.reset();
        m_window.reset();
        m_editor.reset();
    }

    UnfoldScene(const UnfoldScene&) = delete;
    UnfoldScene& operator=(const UnfoldScene&) = delete;

    // A new inspector showing the picture page with every section folded, laid out and drawn,
    // after the font engines have been let go.
    void freshPanel()
    {
        m_panel.reset();
        tesk::bench::windowFrame(m_window.get());
        dropFontEngines();
        m_panel.reset(qobject_cast<QQuickItem*>(m_panelComponent->create()));
        if (!m_panel)
            qFatal("unfold bench: %s", qPrintable(m_panelComponent->errorString()));
        m_panel->setParentItem(m_window->contentItem());
        tesk::bench::windowFrame(m_window.get());
        if (!tesk::bench::findItem(m_panel.get(), QStringLiteral("basicClipInspector")))
            qFatal("unfold bench: no picture page");
    }

    // ms from asking the section of `group` to open until the frame that shows its rows; the
    // rows it made must be there.
    double unfoldMs(const QString& group, const QString& row)
    {
        QElapsedTimer clock;
        clock.start();
        QMetaObject::invokeMethod(m_panel.get(), "setSectionOpen", Q_ARG(QVariant, group), Q_ARG(QVariant, true));
        tesk::bench::windowFrame(m_window.get());
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        if (!tesk::bench::findItem(m_panel.get(), row))
            qFatal("unfold bench: %s made no %s", qPrintable(group), qPrintable(row));
        return ms;
    }

private:
    // Adding an application font and taking it away again makes the font database forget every
    // engine it has opened, fallbacks included.
    static void dropFontEngines()
    {
        const int id
            = QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
        if (id >= 0)
            QFontDatabase::removeApplicationFont(id);
    }

    tesk::Preferences m_preferences;
    tesk::TimelineMedia m_media;
    QQmlEngine m_engine;
    std::unique_ptr<QObject> m_editor;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<QQmlComponent> m_panelComponent;
    std::unique_ptr<QQuickItem> m_panel;
};

// Each round times both first unfolds in fresh inspectors, the placement section and the blend
// section; the figure is the ratio of their sums.
void transformFirstUnfold(benchmark::State& state)
{
    UnfoldScene scene;
    double transformMs = 0;
    double blendMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        scene.freshPanel();
        state.ResumeTiming();
        transformMs += scene.unfoldMs(QStringLiteral("transform"), QStringLiteral("clipAlignment"));
        state.PauseTiming();
        scene.freshPanel();
        state.ResumeTiming();
        blendMs += scene.unfoldMs(QStringLiteral("blend"), QStringLiteral("clipBlendMode"));
    }
    const double rounds = double(state.iterations());
    state.counters["transform_ms"] = transformMs / rounds;
    state.counters["blend_ms"] = blendMs / rounds;
    state.counters["ratio"] = blendMs > 0 ? transformMs / blendMs : 0;
}
BENCHMARK(transformFirstUnfold)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3);

} // namespace

int main(int argc, char** argv)
{
    return tesk::bench::windowBenchMain(argc, argv, [] { benchmark::RunSpecifiedBenchmarks(); });
}
