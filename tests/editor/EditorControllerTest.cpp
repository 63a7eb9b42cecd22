/*
 * Checks what EditorController shows to the interface: its state when new, its constant objects
 * and their order of destruction, the signals it declares and how they set off one another, and
 * its status and toast texts. Most tests emit a signal or call a public method on a fresh fixture,
 * then read getters or signal counts. Texts are compared in their Chinese source form, which the
 * controller stores and translates only when `status` is read. The language object and the
 * settings outlive a single test, so tests that touch them set their own starting state.
 */
#include "EditorTestSupport.h"
#include "TimelineBuilder.h"

#include "agent/EditorAgent.h"
#include "app/UiLanguage.h"

#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QProcess>
#include <QQmlEngine>
#include <QResource>
#include <QSettings>
#include <functional>
#include <gtest/gtest.h>

using namespace tesk;

namespace {

TEST(EditorControllerConstruction, StartsClosedWithItsOwnObjects)
{
    EditorFixture editor;
    EXPECT_FALSE(editor->isEditing());
    EXPECT_FALSE(editor->isBusy());
    EXPECT_FALSE(editor->isReady());
    EXPECT_FALSE(editor->isDirty());
    // `statusText` gives the stored source text, so this comparison does not depend on the
    // language in use.
    EXPECT_EQ(editor->statusText(), QStringLiteral("选择工程继续编辑，或新建工程开始创作。"));
    EXPECT_EQ(editor->currentToolMode(), QStringLiteral("select"));
    EXPECT_EQ(editor->selectedClipIndex(), -1);
    EXPECT_EQ(editor->selectedMusicIndex(), -1);
    EXPECT_EQ(editor->selectedAssetIndex(), -1);
    EXPECT_EQ(editor->playhead(), 0);
    EXPECT_EQ(editor->projectName(), QStringLiteral("未命名作品"));
    // With nothing on the timeline the limit is the slack alone: 0 + 600000 ms, ten minutes.
    EXPECT_EQ(editor->timelineLimit(), 600000);

    // The constant objects the interface reaches are the controller's own.
    const QMetaObject* meta = editor->metaObject();
    // Looked up by name through the meta-object, as QML reaches them, so renaming a property fails
    // here. An unknown name gives an invalid property, and the assertion stops before it is read.
    for (const char* name : {"codeAnimations", "preferences", "resources", "agent", "timelineMedia", "windowAppearance",
             "sourcePlayer", "scrubPreview", "exportJob", "timelineTextModel", "subtitleListModel", "account"}) {
        const QMetaProperty property = meta->property(meta->indexOfProperty(name));
        ASSERT_TRUE(property.isValid()) << name;
        // A constant property has no change signal and bindings do not read it again, so its
        // object has to exist from construction on.
        EXPECT_TRUE(property.isConstant()) << name;
        EXPECT_NE(property.read(editor.editor.get()).value<QObject*>(), nullptr) << name;
    }
    EXPECT_EQ(editor->agentObject()->parent(), editor.editor.get());
    EXPECT_EQ(editor->codeAnimationsObject()->parent(), editor.editor.get());
}

TEST(EditorControllerConstruction, AutosaveTimerFollowsThePreference)
{
    // With 5 minutes already stored, the later change to 5 would not show that the timer follows
    // the preference.
    QSettings().remove(QStringLiteral("preferences/autosaveMinutes"));
    EditorFixture editor;
    // The timer has no getter here and is found by its object name, which therefore must stay as
    // it is.
    QTimer* timer = editor->findChild<QTimer*>(QStringLiteral("projectAutoSaveTimer"));
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->parent(), editor.editor.get());
    EXPECT_EQ(timer->timerType(), Qt::PreciseTimer);
    EXPECT_FALSE(timer->isActive());
    const int minutes = editor->preferencesObject()->values().value(QStringLiteral("autosaveMinutes")).toInt();
    // The preference is in minutes and the timer in milliseconds: 5 minutes make 5 * 60000 =
    // 300000.
    EXPECT_EQ(timer->interval(), minutes * 60000);

    ASSERT_TRUE(editor->preferencesObject()->setValue(QStringLiteral("autosaveMinutes"), 5));
    EXPECT_EQ(timer->interval(), 300000);

    // Entering a project starts it.
    emit editor->projectEntered();
    // The signal alone is enough to start the timer; no project is opened in this test.
    EXPECT_TRUE(timer->isActive());
}

// `qmlTypeId` gives a negative number for an unknown type. Registering a type again would hand out
// a new id, so an unchanged id after the second controller shows that the first registration still
// stands.
TEST(EditorControllerConstruction, RegistersTheMediaItemsOncePerProcess)
{
    EditorFixture first;
    const int mixer = qmlTypeId("Tesk.Media", 1, 0, "VisualMixer");
    EXPECT_GE(mixer, 0);
    for (const char* type : {"CodeHighlight", "TimelineClipVisual", "ScrubPreviewVisual", "PreviewCornerMask"})
        EXPECT_GE(qmlTypeId("Tesk.Media", 1, 0, type), 0) << type;
    EditorFixture second;
    EXPECT_EQ(qmlTypeId("Tesk.Media", 1, 0, "VisualMixer"), mixer);
}

// Left to the QObject destructor, the children would die after the controller's own members,
// because a base class is destroyed last. The expected order shows that they go first, while the
// members they use still exist.
TEST(EditorControllerConstruction, DestroysTheChildrenBeforeTheMembersTheyUse)
{
    auto editor = std::make_unique<EditorFixture>();
    // QPointer turns null when its object dies, so both can be tested after the reset without
    // touching freed memory.
    QPointer<QObject> agent = (*editor)->agentObject();
    QPointer<QObject> animations = (*editor)->codeAnimationsObject();
    // The lambdas hold this list by reference and run during the reset, so it has to outlive the
    // editor.
    QStringList order;
    QObject::connect(animations.data(), &QObject::destroyed, [&] { order.append(QStringLiteral("codeAnimations")); });
    QObject::connect(agent.data(), &QObject::destroyed, [&] { order.append(QStringLiteral("agent")); });
    // Members built after the agent's pointer, such as the previews and the export job, go after it.
    QObject::connect(
        (*editor)->exportJobObject(), &QObject::destroyed, [&] { order.append(QStringLiteral("exportJob")); });
    QObject::connect(
        (*editor)->scrubPreviewObject(), &QObject::destroyed, [&] { order.append(QStringLiteral("scrubPreview")); });
    editor.reset();
    EXPECT_TRUE(agent.isNull());
    EXPECT_TRUE(animations.isNull());
    EXPECT_EQ(order,
        (QStringList{QStringLiteral("codeAnimations"), QStringLiteral("agent"), QStringLiteral("exportJob"),
            QStringLiteral("scrubPreview")}));
}

// Compares the signals in the order of their declaration. A new, renamed or moved signal must be
// changed at the same place in the list.
TEST(EditorControllerSignals, AreDeclaredInTheirFixedOrder)
{
    EditorFixture editor;
    const QStringList expected{"proxyChanged", "clipEffectsChanged", "audioSettingsChanged", "speedSettingsChanged",
        "subtitleTasksChanged", "textVisibilityChanged", "textTrackingChanged", "textCatalogFavoritesChanged",
        "textStyleChanged", "fontCatalogChanged", "textPreviewChanged", "visualPropertiesChanged",
        "presentationChanged", "deformationEditingChanged", "customColorsChanged", "screenColorPicked",
        "clipOperationsChanged", "videoPlayerChanged", "previewChanged", "taskChanged", "musicGenerationChanged",
        "exportVerificationChanged", "timelineExportStarted", "audioLevelChanged", "projectEntered",
        "editorPointerMoved", "editorPointerPressed", "selectionChanged", "inspectorPagesChanged",
        "transitionSelectionChanged", "seamTransitionsChanged", "timelineSelectionChanged", "timelineSettingsChanged",
        "toolModeChanged", "historyChanged", "playbackStateChanged", "clipFadesChanged", "statusChanged",
        "transportChanged", "projectInfoChanged", "clipColorsChanged", "changed", "clipsChanged", "assetsChanged",
        "playheadChanged", "previewPositionChanged", "clipTransformChanged", "beautyPresetsChanged",
        "playerSelectionChanged", "error", "taskCompleted", "closeSaveFailed"};
    QStringList declared;
    const QMetaObject* meta = editor->metaObject();
    // Starting at the method offset leaves out what QObject declares, such as `destroyed`. The
    // meta-object lists slots and invokable methods too, hence the check of the type.
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        if (meta->method(i).methodType() == QMetaMethod::Signal)
            declared.append(QString::fromLatin1(meta->method(i).name()));
    }
    EXPECT_EQ(declared, expected);
}

// One row of the cascade table: a signal name, and the exact number of emissions expected, where 0
// states that `changed` must not reach it.
struct CascadeCase {
    const char* signal;
    int count; // how often one `changed` emits it
};

// GoogleTest prints a parameter through this operator, so a failing row shows its signal's name
// instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const CascadeCase& c)
{
    return out << c.signal;
}

class ChangedCascade : public ::testing::TestWithParam<CascadeCase> { };

TEST_P(ChangedCascade, ReNotifiesWhatDependsOnTheProject)
{
    EditorFixture editor;
    // Attached after construction, so that signals sent while the controller is built are not
    // counted.
    SignalRecorder spy(editor.editor.get());
    // A misspelt name would count 0 and let the rows that expect 0 pass, so the name is checked
    // first.
    ASSERT_TRUE(spy.knows(GetParam().signal));
    emit editor->changed();
    EXPECT_EQ(spy.count(GetParam().signal), GetParam().count);
}

// Each row runs as its own test on a new controller, so the counts hold for the first `changed` of
// an empty editor. They add up over the paths: `presentationChanged` comes once directly and once
// for each of two `previewChanged`, which makes 3. A connection added or removed in the controller
// can shift several rows at once.
INSTANTIATE_TEST_SUITE_P(OneChanged, ChangedCascade,
    ::testing::Values(
        // Forwarded straight from `changed`.
        CascadeCase{"changed", 1}, CascadeCase{"timelineSettingsChanged", 1}, CascadeCase{"toolModeChanged", 1},
        CascadeCase{"historyChanged", 1}, CascadeCase{"playbackStateChanged", 1}, CascadeCase{"statusChanged", 1},
        CascadeCase{"transportChanged", 1}, CascadeCase{"taskChanged", 1}, CascadeCase{"projectInfoChanged", 1},
        CascadeCase{"clipColorsChanged", 1}, CascadeCase{"selectionChanged", 1}, CascadeCase{"clipFadesChanged", 1},
        // The first change makes the first proxy plan: it announces itself and its empty queue, and the
        // preview once.
        CascadeCase{"proxyChanged", 2}, CascadeCase{"previewChanged", 2},
        // From `changed`, `selectionChanged` and the operations notice that the text selection sends.
        CascadeCase{"subtitleTasksChanged", 3},
        // Reached twice: from `changed` and again through `selectionChanged` or `clipFadesChanged`.
        CascadeCase{"textStyleChanged", 2}, CascadeCase{"audioSettingsChanged", 2},
        // From `changed` directly and through both `previewChanged`.
        CascadeCase{"presentationChanged", 3},
        // Through `selectionChanged`.
        CascadeCase{"speedSettingsChanged", 1}, CascadeCase{"timelineSelectionChanged", 1},
        CascadeCase{"clipTransformChanged", 1}, CascadeCase{"playerSelectionChanged", 1},
        CascadeCase{"clipEffectsChanged", 1}, CascadeCase{"textTrackingChanged", 1},
        CascadeCase{"clipOperationsChanged", 1},
        // Text images are redrawn after every change.
        CascadeCase{"textPreviewChanged", 1},
        // Never part of the cascade.
        CascadeCase{"textCatalogFavoritesChanged", 0}, CascadeCase{"fontCatalogChanged", 0},
        CascadeCase{"deformationEditingChanged", 0}, CascadeCase{"customColorsChanged", 0},
        CascadeCase{"videoPlayerChanged", 0}, CascadeCase{"musicGenerationChanged", 0},
        CascadeCase{"exportVerificationChanged", 0}, CascadeCase{"audioLevelChanged", 0},
        CascadeCase{"playheadChanged", 0}, CascadeCase{"previewPositionChanged", 0},
        CascadeCase{"beautyPresetsChanged", 0}, CascadeCase{"projectEntered", 0}, CascadeCase{"error", 0},
        CascadeCase{"taskCompleted", 0},
        // Only when their content changed, which an empty controller's does not.
        CascadeCase{"clipsChanged", 0}, CascadeCase{"assetsChanged", 0}, CascadeCase{"textVisibilityChanged", 0},
        CascadeCase{"transitionSelectionChanged", 0}));

// A moving playhead must not set off the whole cascade of `changed`. The audio, speed and text
// style signals are still sent once each, along with the preview position.
TEST(EditorControllerSignals, PlayheadMovesNotifyThePreviewPositionOnly)
{
    EditorFixture editor;
    SignalRecorder spy(editor.editor.get());
    emit editor->playheadChanged();
    EXPECT_EQ(spy.count("previewPositionChanged"), 1);
    EXPECT_EQ(spy.count("audioSettingsChanged"), 1);
    EXPECT_EQ(spy.count("speedSettingsChanged"), 1);
    EXPECT_EQ(spy.count("textStyleChanged"), 1);
    EXPECT_EQ(spy.count("changed"), 0);
    EXPECT_EQ(spy.count("selectionChanged"), 0);
}

TEST(EditorControllerStatus, SetStatusStoresTheSourceAndNotifies)
{
    EditorFixture editor;
    SignalRecorder spy(editor.editor.get());
    editor->setStatus(QStringLiteral("已保存"));
    EXPECT_EQ(editor->statusText(), QStringLiteral("已保存"));
    EXPECT_EQ(spy.count("changed"), 1);
    // `changed` already forwards to `statusChanged`, so a count of 1 also shows that `setStatus`
    // does not send it a second time.
    EXPECT_EQ(spy.count("statusChanged"), 1);
}

// The job's signals are emitted by hand, so no export runs. The recorder is never cleared and its
// counts add up over the three outcomes.
TEST(EditorControllerStatus, TimelineExportOutcomesSetTheStatus)
{
    EditorFixture editor;
    SignalRecorder spy(editor.editor.get());
    emit editor->exportJobObject()->completed(QStringLiteral("/out/a.mp4"));
    EXPECT_EQ(editor->statusText(), QStringLiteral("导出完成：/out/a.mp4"));
    EXPECT_EQ(spy.count("taskCompleted"), 1);

    emit editor->exportJobObject()->failed(QStringLiteral("磁盘已满"));
    // The status leaves out the reason given by the job; the failure itself is announced by
    // `error`.
    EXPECT_EQ(editor->statusText(), QStringLiteral("导出失败"));
    EXPECT_EQ(spy.count("error"), 1);

    emit editor->exportJobObject()->cancelled();
    EXPECT_EQ(editor->statusText(), QStringLiteral("已取消导出"));
    // Still 1 from the failure above: cancelling sends neither an error nor a completion.
    EXPECT_EQ(spy.count("error"), 1);
    EXPECT_EQ(spy.count("taskCompleted"), 1);
}

TEST(EditorControllerStatus, IsTranslatedAtEveryReadAfterALanguageSwitch)
{
    // The program's own English table, once compiled in, takes precedence over this one.
    const QString scratch = qEnvironmentVariable("TESK_TEST_TMP", QDir::tempPath()) + QStringLiteral("/tables");
    ASSERT_TRUE(installFixtureTable(
        scratch, R"({"选择工程继续编辑，或新建工程开始创作。": "Choose a project to continue, or create one."})"));
    UiLanguage* language = UiLanguage::instance();
    ASSERT_NE(language, nullptr);
    // The language object is shared by the whole process, so the test sets Chinese itself; the
    // later switch to English is then a real change.
    language->setLanguage(QStringLiteral("zh"));

    EditorFixture editor;
    const QString source = QStringLiteral("选择工程继续编辑，或新建工程开始创作。");
    ASSERT_EQ(editor->statusText(), source);
    EXPECT_EQ(editor->status(), source);

    SignalRecorder spy(editor.editor.get());
    language->setLanguage(QStringLiteral("en"));
    EXPECT_EQ(spy.count("statusChanged"), 1);
    EXPECT_EQ(spy.count("projectInfoChanged"), 1);
    // A language switch announces the translated texts directly and leaves out `changed`, since
    // the project stays the same.
    EXPECT_EQ(spy.count("changed"), 0);
    const QString english = editor->status();
    // Needed beside the next check, which would also hold if no translation were found and both
    // sides gave back the source.
    EXPECT_NE(english, source);
    // Compared with the table in use and not with the fixture's words, because the program's own
    // table may word it differently.
    EXPECT_EQ(english, language->text(source));
    // The stored text stays in its source form.
    EXPECT_EQ(editor->statusText(), source);

    // Also puts the shared language back for later tests. Only non-fatal checks follow the switch
    // to English, so a failed one cannot skip this line.
    language->setLanguage(QStringLiteral("zh"));
    EXPECT_EQ(spy.count("statusChanged"), 2);
    EXPECT_EQ(editor->status(), source);
}

// A command that changes the project says what it did: the line never keeps telling of an earlier
// one (a clip put on the timeline) after a text, a cue or a folder was made.
TEST(EditorControllerStatus, EachEditSaysWhatItDid)
{
    OpenedEditor editor(projectWithClips(1));
    const QString srt = editor.folder.filePath(QStringLiteral("talk.srt"));
    {
        // The inner block closes the file, and so flushes it, before a row imports it.
        QFile file(srt);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("1\n00:00:01,000 --> 00:00:02,000\nfirst\n\n2\n00:00:02,500 --> 00:00:03,000\nsecond\n");
    }
    // Asks for the id when a row runs, because the text does not exist until the first row has
    // made it. On an empty list `value(0)` gives a default object instead of failing.
    const auto firstText = [&editor] { return editor.current().texts.value(0).id; };
    struct Row {
        const char* name;
        std::function<bool(EditorController&)> act;
        const char* status;
    };
    // The rows share one editor and depend on their order: the second changes the text made by the
    // first, and the replacement needs the word "first" from the imported file.
    const Row rows[] = {
        {"a new text", [](EditorController& e) { return e.addTextClip(QStringLiteral("标题"), 0, -1); }, "已新建文本"},
        {"its words changed",
            [&](EditorController& e) {
                return e.updateTextClip(firstText(), {{QStringLiteral("text"), QStringLiteral("新标题")}}, true);
            },
            "文本已更新"},
        {"a subtitle file imported", [&](EditorController& e) { return e.importSubtitles(QUrl::fromLocalFile(srt)); },
            "字幕已导入"},
        {"a new cue", [](EditorController& e) { return e.newManualSubtitle(); }, "已新建字幕"},
        {"the cues edited as a whole",
            [](EditorController& e) {
                // The result counts as success only above 0, so a replacement that finds nothing
                // fails the row.
                return e.subtitleAction(QStringLiteral("replace"), QStringLiteral("first"), QStringLiteral("one")) > 0;
            },
            "字幕已更新"},
        {"a library folder",
            [](EditorController& e) { return e.libraryAction(QStringLiteral("folder"), {}, QStringLiteral("片头")); },
            "已新建文件夹"},
    };
    for (const Row& row : rows) {
        // Puts back an unrelated line before each row, so a command that leaves the status alone
        // cannot pass on the text of the row before.
        editor->setStatus(QStringLiteral("素材已放入时间线"));
        ASSERT_TRUE(row.act(*editor)) << row.name;
        EXPECT_EQ(editor->statusText(), QString::fromUtf8(row.status)) << row.name;
    }
}

// A toast's message leaves in its source form whatever the language: the window words it while
// it shows, so a switch made while it shows rewords it.
TEST(EditorControllerStatus, ToastMessagesLeaveInTheirSourceForm)
{
    UiLanguage* language = UiLanguage::instance();
    ASSERT_NE(language, nullptr);
    // In English a message translated too early would no longer match the Chinese source expected
    // below.
    language->setLanguage(QStringLiteral("en"));
    // Clip a ends at 3000, where b starts on the same lane, so the timeline does have a seam; the
    // transition row names the clip a as its target and expects to be refused.
    OpenedEditor editor(Timeline().clip("a", 0, 0, 3000).clip("b", 0, 3000, 2000).project);
    const QJsonObject crossfade{{QStringLiteral("id"), QStringLiteral("transition-crossfade")},
        {QStringLiteral("kind"), QStringLiteral("transition")},
        {QStringLiteral("definition"), QJsonObject{{QStringLiteral("type"), QStringLiteral("fx-12")}}}};
    struct Row {
        const char* name;
        std::function<void(EditorController&)> act;
        // Chooses the signal that must carry the message: `taskCompleted` when true, `error` when
        // false.
        bool completion;
        const char* source;
    };
    const Row rows[] = {
        {"an agent request ends",
            [](EditorController& e) { emit static_cast<EditorAgent*>(e.agentObject())->requestCompleted(); }, true,
            "剪辑助手任务完成"},
        {"the idle cache is cleared", [](EditorController& e) { emit e.preferencesObject()->cacheCleared(); }, true,
            "闲置缓存清理完成"},
        {"a transition dropped where no seam is",
            [&](EditorController& e) { e.applyTransitionResource(crossfade, QStringLiteral("a")); }, false,
            "请将转场拖到同一视频轨道上两个相邻素材的接缝"},
    };
    for (const Row& row : rows) {
        // New spies for every row, so each count starts at 0 and the first entry belongs to this
        // row.
        QSignalSpy completed(editor.editor.get(), &EditorController::taskCompleted);
        QSignalSpy failed(editor.editor.get(), &EditorController::error);
        row.act(*editor);
        const QSignalSpy& said = row.completion ? completed : failed;
        ASSERT_EQ(said.count(), 1) << row.name;
        EXPECT_EQ(said.at(0).at(0).toString(), QString::fromUtf8(row.source)) << row.name;
    }
    // The language outlives this test, so it goes back to Chinese.
    language->setLanguage(QStringLiteral("zh"));
}

} // namespace
