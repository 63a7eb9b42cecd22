#pragma once

#include "FakeClipRows.h"
#include "app/Preferences.h"
#include "app/UiLanguage.h"
#include "editor/EditorItemTypes.h"
#include "editor/Lists/ClipListPublisher.h"
#include "editor/Text/TextListModels.h"
#include "export/ExportRequest.h"
#include "media/MediaItemTypes.h"
#include "media/strip/TimelineMedia.h"
#include "model/Project.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QVariantList>
#include <QtQml/qqml.h>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <functional>
#include <memory>
#include <vector>

// The editor window over the QML tests' fake `editor` with a timeline of 1,000 clips, for the
// benchmarks that work on that window.
namespace tesk::bench {

constexpr int kClips = 1000;
constexpr qint64 kClipMs = 2000;

inline QQuickItem* findItem(QQuickItem* item, const QString& name)
{
    if (!item || item->objectName() == name)
        return item;
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = findItem(child, name))
            return found;
    }
    return nullptr;
}

// 1,000 clips of 2 s end to end on the main lane, over one asset.
inline tesk::Project thousandClips()
{
    tesk::Project project;
    project.positioned = true;
    tesk::Asset asset;
    asset.id = QStringLiteral("asset");
    asset.path = QStringLiteral("/nonexistent/clip.mp4");
    asset.durationMs = kClips * kClipMs;
    asset.hasAudio = true;
    project.assets.append(asset);
    for (int i = 0; i < kClips; ++i) {
        tesk::Clip clip;
        clip.id = QStringLiteral("c%1").arg(i);
        clip.assetId = asset.id;
        clip.inMs = 0;
        clip.outMs = kClipMs;
        clip.startMs = i * kClipMs;
        project.clips.append(clip);
    }
    return project;
}

// The QML tests' fake `editor` in `engine`, holding the real preferences and timeline media, as
// the context object `editor` of that engine. `derived`, when given, is a QML object derived
// from the fake, written as `Testing.FakeEditor { ... }`, for a bench that needs it to behave
// otherwise.
inline std::unique_ptr<QObject> fakeEditor(
    QQmlEngine& engine, tesk::Preferences& preferences, tesk::TimelineMedia& media, const QString& derived = {})
{
    tesk::registerEditorItemTypes();
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    // The fake editor reads the export tables the QML tests hand it.
    engine.rootContext()->setContextProperty(QStringLiteral("testExportOptionTables"), tesk::exportOptionTables());
    const QUrl fake = QUrl::fromLocalFile(QStringLiteral(TESK_FAKE_EDITOR));
    QQmlComponent fakeComponent(&engine);
    if (derived.isEmpty()) {
        fakeComponent.loadUrl(fake);
    } else {
        const QString folder = fake.adjusted(QUrl::RemoveFilename).toString();
        fakeComponent.setData(
            QStringLiteral("import QtQuick\nimport \"%1\" as Testing\n%2").arg(folder, derived).toUtf8(), QUrl());
    }
    std::unique_ptr<QObject> editor(fakeComponent.create());
    if (!editor)
        qFatal("FakeEditor.qml: %s", qPrintable(fakeComponent.errorString()));
    editor->setProperty("preferences", QVariant::fromValue<QObject*>(&preferences));
    editor->setProperty("timelineMedia", QVariant::fromValue<QObject*>(&media));
    engine.rootContext()->setContextProperty(QStringLiteral("editor"), editor.get());
    return editor;
}

// The clip rows of a project, as the controller publishes them.
class PublishedClips {
public:
    explicit PublishedClips(const tesk::Project& project)
        : m_project(project)
    {
        refresh();
    }

    tesk::ClipListPublisher& rows() { return m_rows; }
    tesk::Project& project() { return m_project; }

    void refresh()
    {
        const tesk::ListedAssets listed(m_project, tesk::projectDiskFacts(m_project));
        m_rows.refresh(m_project, {}, listed, m_marks);
    }

    void select(int row)
    {
        m_marks.selected = {row};
        m_rows.select(m_marks.selected);
    }

private:
    tesk::Project m_project;
    tesk::ClipRowMarks m_marks;
    tesk::ClipListPublisher m_rows;
};

// The editor window over the QML tests' fake `editor`, with a timeline of 1,000 clips; the bare
// scene keeps everything but draws the clips as plain rectangles in the same content.
class TimelineScene {
public:
    explicit TimelineScene(bool bare, PublishedClips* published = nullptr)
    {
        m_editor = fakeEditor(m_engine, m_preferences, m_media);
        if (tesk::UiLanguage* language = tesk::UiLanguage::instance())
            language->attach(&m_engine);

        QVariantList clips;
        for (int i = 0; i < kClips; ++i) {
            clips.append(QVariantMap{{QStringLiteral("id"), QStringLiteral("c%1").arg(i)}, {QStringLiteral("lane"), 0},
                {QStringLiteral("start"), i * kClipMs}, {QStringLiteral("length"), kClipMs},
                {QStringLiteral("inPoint"), 0}, {QStringLiteral("name"), QStringLiteral("clip %1.mp4").arg(i)},
                {QStringLiteral("hasAudio"), true}, {QStringLiteral("volume"), 1.0}});
        }
        const QVariantList tracks{
            QVariantMap{{QStringLiteral("audio"), false}, {QStringLiteral("lane"), 0},
                {QStringLiteral("occupied"), true}, {QStringLiteral("type"), QStringLiteral("video")}},
            QVariantMap{{QStringLiteral("audio"), true}, {QStringLiteral("lane"), 0},
                {QStringLiteral("occupied"), true}, {QStringLiteral("type"), QStringLiteral("audio")}}};
        // Both scenes hold one music clip, so the timeline is never the empty one.
        const QVariantList music{QVariantMap{{QStringLiteral("id"), QStringLiteral("m1")}, {QStringLiteral("lane"), 0},
            {QStringLiteral("start"), 0}, {QStringLiteral("length"), 1000},
            {QStringLiteral("name"), QStringLiteral("s.mp3")}}};
        m_editor->setProperty("timelineTracks", tracks);
        m_editor->setProperty("musicClips", music);
        m_editor->setProperty("timelineLimit", kClips * kClipMs + 600000);
        m_editor->setProperty("contentDuration", kClips * kClipMs);
        if (published)
            show(published);
        else if (!bare)
            m_editor->setProperty("clips", clips);

        QQmlComponent windowComponent(&m_engine);
        windowComponent.setData("import Tesk\nEditorWindow { width: 1360; height: 920 }", QUrl());
        m_window.reset(qobject_cast<QQuickWindow*>(windowComponent.create()));
        if (!m_window)
            qFatal("EditorWindow: %s", qPrintable(windowComponent.errorString()));
        m_window->show();
        m_view = findItem(m_window->contentItem(), QStringLiteral("timelineView"));
        if (!m_view)
            qFatal("no timeline view");
        if (bare)
            addBareClips(clips);
        m_window->setProperty("pixelsPerSecond", 80);
        settle();
    }

    ~TimelineScene()
    {
        m_bareTexts.reset();
        m_bare.reset();
        m_window.reset();
        m_editor.reset();
    }

    // One scroll or zoom step and the frame that shows it.
    void scroll(qreal dx)
    {
        m_view->setProperty("contentX", m_view->property("contentX").toReal() + dx);
        followView();
        settle();
    }

    void zoom(qreal factor)
    {
        m_window->setProperty("pixelsPerSecond", m_window->property("pixelsPerSecond").toReal() * factor);
        followView();
        settle();
    }

    // Text lanes `lanes` with the rows of `model`: drawn by the timeline's own text items, or with
    // `bare` by plain rectangles in the same content. The model follows the view as the
    // controller makes it follow.
    void showTexts(tesk::TimelineTextModel* model, int lanes, bool bare)
    {
        QVariantList rows;
        for (int lane = 0; lane < lanes; ++lane) {
            rows.append(QVariantMap{{QStringLiteral("text"), true}, {QStringLiteral("type"), QStringLiteral("text")},
                {QStringLiteral("graphic"), false}, {QStringLiteral("audio"), false},
                {QStringLiteral("lane"), -100 - lane}, {QStringLiteral("textLane"), lane},
                {QStringLiteral("occupied"), true},
                {QStringLiteral("state"),
                    QVariantMap{{QStringLiteral("locked"), false}, {QStringLiteral("visible"), true}}}});
        }
        m_editor->setProperty("textTrackRows", rows);
        m_texts = model;
        followView();
        if (bare)
            addBareTexts(model);
        else
            m_editor->setProperty("timelineTextModel", QVariant::fromValue<QObject*>(model));
        settle();
    }

    // The editor's clip list and its rows as the controller publishes them.
    void show(PublishedClips* published)
    {
        showRows(published);
        publish(published);
    }

    void showRows(PublishedClips* published)
    {
        // The fake's own rows follow its `clips` through a binding; the published rows stand in
        // for them, so that binding goes and publishing the list costs only its readers.
        if (QObject* own = m_editor->property("clipRows").value<QObject*>(); own && own != &published->rows())
            QQmlProperty(own, QStringLiteral("rows")).write(QVariantList());
        m_editor->setProperty("clipRows", QVariant::fromValue<QObject*>(&published->rows()));
    }

    // The list changed, as `clipsChanged` tells the editor's other readers.
    void publish(PublishedClips* published) { m_editor->setProperty("clips", published->rows().list()); }

    void frame() { settle(); }

    QQuickWindow* window() const { return m_window.get(); }
    QObject* editor() const { return m_editor.get(); }
    QQuickItem* item(const QString& name) const { return findItem(m_window->contentItem(), name); }

    void home()
    {
        m_view->setProperty("contentX", 0);
        m_window->setProperty("pixelsPerSecond", 80);
        followView();
        settle();
    }

private:
    void followView()
    {
        if (!m_texts)
            return;
        const double scale = m_window->property("pixelsPerSecond").toReal();
        const double x = m_view->property("contentX").toReal();
        const double width = m_view->property("width").toReal();
        m_texts->setViewport(qint64(x / scale * 1000), qint64((x + width) / scale * 1000), {}, scale, 0, 255);
    }

    void addBareTexts(tesk::TimelineTextModel* model)
    {
        QQmlComponent component(&m_engine);
        component.setData("import QtQuick\n"
                          "Item {\n"
                          "    property var window\n"
                          "    property var canvas\n"
                          "    property var model\n"
                          "    z: 5\n"
                          "    Repeater {\n"
                          "        model: parent.model\n"
                          "        Rectangle {\n"
                          "            required property var clipData\n"
                          "            required property bool clipSelected\n"
                          "            x: clipData.start * window.pixelsPerSecond / 1000\n"
                          "            y: canvas.rowY(false, -100 - clipData.lane)\n"
                          "            width: Math.max(2, clipData.length * window.pixelsPerSecond / 1000)\n"
                          "            height: canvas.rowHeight(false, -100 - clipData.lane)\n"
                          "            radius: 4\n"
                          "            color: clipSelected ? \"#8d7750\" : \"#6b5a3a\"\n"
                          "        }\n"
                          "    }\n"
                          "}\n",
            QUrl());
        QObject* canvas = m_window->property("timelineCanvas").value<QObject*>();
        m_bareTexts.reset(qobject_cast<QQuickItem*>(component.createWithInitialProperties(
            {{QStringLiteral("window"), QVariant::fromValue<QObject*>(m_window.get())},
                {QStringLiteral("canvas"), QVariant::fromValue(canvas)},
                {QStringLiteral("model"), QVariant::fromValue<QObject*>(model)}})));
        if (!m_bareTexts)
            qFatal("bare texts: %s", qPrintable(component.errorString()));
        m_bareTexts->setParentItem(m_view->property("contentItem").value<QQuickItem*>());
    }

    void settle()
    {
        QCoreApplication::processEvents();
        (void)m_window->grabWindow();
    }

    void addBareClips(const QVariantList& clips)
    {
        QQmlComponent component(&m_engine);
        component.setData("import QtQuick\n"
                          "Item {\n"
                          "    property var window\n"
                          "    property var canvas\n"
                          "    property var model\n"
                          "    Repeater {\n"
                          "        model: parent.model\n"
                          "        Rectangle {\n"
                          "            required property var modelData\n"
                          "            x: modelData.start / window.timelineExtent * canvas.view.contentWidth\n"
                          "            y: canvas.rowY(false, 0)\n"
                          "            width: modelData.length / window.timelineExtent * canvas.view.contentWidth\n"
                          "            height: canvas.rowHeight(false, 0)\n"
                          "            radius: 5\n"
                          "            color: \"#345f51\"\n"
                          "        }\n"
                          "    }\n"
                          "}\n",
            QUrl());
        QObject* canvas = m_window->property("timelineCanvas").value<QObject*>();
        m_bare.reset(qobject_cast<QQuickItem*>(component.createWithInitialProperties(
            {{QStringLiteral("window"), QVariant::fromValue<QObject*>(m_window.get())},
                {QStringLiteral("canvas"), QVariant::fromValue(canvas)}, {QStringLiteral("model"), clips}})));
        if (!m_bare)
            qFatal("bare clips: %s", qPrintable(component.errorString()));
        m_bare->setParentItem(m_view->property("contentItem").value<QQuickItem*>());
    }

    tesk::Preferences m_preferences;
    tesk::TimelineMedia m_media;
    QQmlEngine m_engine;
    std::unique_ptr<QObject> m_editor;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<QQuickItem> m_bare;
    std::unique_ptr<QQuickItem> m_bareTexts;
    tesk::TimelineTextModel* m_texts = nullptr;
    QQuickItem* m_view = nullptr;
};

// The QML tests' fake `editor`, whose calls are only counted: the tests' recorder keeps every
// call in a list it copies on each call, which is the tests' cost and not the
// measured work's.
inline std::unique_ptr<QObject> countingFakeEditor(
    QQmlEngine& engine, tesk::Preferences& preferences, tesk::TimelineMedia& media)
{
    return fakeEditor(engine, preferences, media,
        QStringLiteral("Testing.FakeEditor {\n"
                       "    property int recorded: 0\n"
                       "    function record(name, args) {\n"
                       "        ++recorded\n"
                       "        return answers[name]\n"
                       "    }\n"
                       "}\n"));
}

// One turn of the event loop as the program's would take it: its events, the objects it let go
// and the frame that shows the result.
inline void windowFrame(QQuickWindow* window)
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    (void)window->grabWindow();
}

// ms per step of `steps` scroll steps of `step` pixels down `view` from its top, each shown in a
// frame.
inline double scrollMs(QQuickWindow* window, QQuickItem* view, int steps, qreal step)
{
    view->setProperty("contentY", 0);
    windowFrame(window);
    QElapsedTimer clock;
    clock.start();
    for (int i = 1; i <= steps; ++i) {
        view->setProperty("contentY", i * step);
        windowFrame(window);
    }
    return double(clock.nsecsElapsed()) / 1e6 / steps;
}

// The middle value of a run's measurements.
inline double median(std::vector<double> values)
{
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values.at(values.size() / 2);
}

// The main of the benchmarks over the editor window: the application lives on main's stack, so it
// goes before the statics of Qt Quick Controls. `run` runs the benchmarks, with whatever it keeps
// for them made after the application and ended before it.
inline int windowBenchMain(int argc, char** argv, const std::function<void()>& run)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    qmlRegisterType<FakeClipRows>("Tesk.Testing", 1, 0, "FakeClipRows");
    benchmark::Initialize(&argc, argv);
    run();
    benchmark::Shutdown();
    return 0;
}

} // namespace tesk::bench
