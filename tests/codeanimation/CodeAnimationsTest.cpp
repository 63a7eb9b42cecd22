// The code-animation controller on a scripted editor, its renderers on the stand-in code host.
#include "codeanimation/CodeAnimations.h"
#include "../support/ScriptedCodeEditor.h"
#include "../support/TestProject.h"
#include "FakeRuntime.h"
#include "codeanimation/CodeAnimationRenderer.h"
#include "model/settings/CodeAnimation.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace tesk {
namespace {

const QString kClip = QStringLiteral("clip-a");

// One clip from 1 s to 4 s showing 200..3200 ms of its document, selected.
struct OneClip : ::testing::Test {
    // Members are destroyed from the last to the first, so the controller goes before the editor
    // it works on and the runtime its renderers use.
    FakeRuntime runtime;
    test::ScriptedCodeEditor editor;
    std::unique_ptr<CodeAnimations> animations;

    void SetUp() override
    {
        // In point 200, out point 3200, start 1000: 3000 ms of document, shown from 1000 up to
        // 4000 ms.
        editor.project = test::animationProject({test::animationClip(kClip, 200, 3200, 1000)});
        ASSERT_TRUE(editor.project.valid());
        editor.sole = kClip;
        animations = std::make_unique<CodeAnimations>(editor);
    }
    QVariantMap sourceEdit(const QString& text) const
    {
        // Starts from the stored document so that the text is all that differs from it. The clip
        // id is added because a draft must say which clip it is for.
        QVariantMap map = editor.document(0).toVariantMap();
        map.insert(QStringLiteral("clipId"), kClip);
        map.insert(QStringLiteral("source"), text);
        return map;
    }
};

TEST_F(OneClip, StateDescribesOnlyASelectedCodeClip)
{
    struct Row {
        const char* name;
        QString sole;
        bool editing;
        bool available;
    };
    const Row rows[] = {
        {"nothing selected", QString(), true, false},
        {"an unknown clip", QStringLiteral("gone"), true, false},
        {"no project open", kClip, false, false},
        {"the code clip alone", kClip, true, true},
    };
    for (const Row& row : rows) {
        editor.sole = row.sole;
        editor.editing = row.editing;
        const QVariantMap state = animations->state();
        EXPECT_EQ(state.value("available").toBool(), row.available) << row.name;
        if (!row.available) {
            // An unavailable state still has these three keys, so a reader finds an empty id
            // rather than none. A QVariantMap keeps its keys sorted, which makes the comparison
            // exact.
            EXPECT_EQ(state.keys(), (QStringList{"available", "id", "visualEditing"})) << row.name;
            EXPECT_EQ(state.value("id").toString(), QString()) << row.name;
            continue;
        }
        EXPECT_EQ(state.value("id").toString(), kClip);
        // The length on the timeline is out minus in, 3200 - 200 = 3000, while the source duration
        // further down is the out point itself.
        EXPECT_EQ(state.value("duration").toLongLong(), 3000);
        EXPECT_EQ(state.value("start").toLongLong(), 1000);
        EXPECT_EQ(state.value("in").toLongLong(), 200);
        EXPECT_EQ(state.value("sourceDuration").toLongLong(), 3200);
        EXPECT_FALSE(state.value("locked").toBool());
        EXPECT_FALSE(state.contains("error")) << "no renderer yet";
    }
}

// A model is stored inside the document as base64 text. The state passes on its name but leaves
// the model out of the document it shows.
TEST_F(OneClip, StateHidesTheEmbeddedModelAndShowsTheLock)
{
    QJsonObject document = editor.document(0);
    document.insert("model3D", QJsonObject{{"name", "duck.glb"}, {"data", "AAAA"}});
    editor.project.clips[0].codeAnimation = document;
    editor.project.track(false, 0).locked = true;
    QVariantMap state = animations->state();
    EXPECT_EQ(state.value("modelName").toString(), "duck.glb");
    EXPECT_FALSE(state.value("document").toMap().contains("model3D"));
    EXPECT_TRUE(state.value("locked").toBool());
    editor.project.track(false, 0).locked = false;
    editor.busy = true;
    EXPECT_TRUE(animations->state().value("locked").toBool()) << "a busy editor locks every clip";
}

TEST_F(OneClip, StateCarriesThePagesTreeFlattened)
{
    // The clip is selected, so this pass gives it a renderer though no preview time was ever
    // announced.
    animations->sync();
    CodeAnimationRenderer* renderer = animations->renderer(kClip);
    ASSERT_NE(renderer, nullptr) << "the selected clip has a renderer";
    QSignalSpy rects(animations.get(), &CodeAnimations::rectChanged);
    // The tree is three levels deep below two roots: root holds title and logo, title holds word.
    // Only logo brings a depth of its own.
    const QJsonArray tree{
        QJsonObject{{"id", "root"},
            {"children",
                QJsonArray{QJsonObject{{"id", "title"}, {"children", QJsonArray{QJsonObject{{"id", "word"}}}}},
                    QJsonObject{{"id", "logo"}, {"depth", 7}}}}},
        QJsonObject{{"id", "second"}}};
    // The rect is the last event, so when its signal arrives the tree, the selection and the
    // metadata have been read too.
    renderer->action(emitting(
        QJsonArray{QJsonObject{{"event", "tree"}, {"nodes", tree}}, QJsonObject{{"event", "selected"}, {"id", "title"}},
            QJsonObject{{"event", "metadata"}, {"component", "Scene"}, {"props", QJsonObject{{"speed", 2}}}},
            QJsonObject{{"event", "rect"}, {"rect", QJsonObject{{"x", 4}, {"y", 5}, {"width", 6}, {"height", 7}}}}}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rects.isEmpty(); }, 60000));
    const QVariantMap state = animations->state();
    QStringList order;
    QList<int> depths;
    for (const QVariant& node : state.value("nodes").toList()) {
        order << node.toMap().value("id").toString();
        depths << node.toMap().value("depth").toInt();
        EXPECT_FALSE(node.toMap().contains("children"));
    }
    // Parents come before their children and a branch is finished before its sibling: root, title,
    // word, logo, second. Depths count from 0 and fall back to 0 at the second root; logo would be
    // 1 by its place, but its own 7 wins.
    EXPECT_EQ(order, (QStringList{"root", "title", "word", "logo", "second"}));
    EXPECT_EQ(depths, (QList<int>{0, 1, 2, 7, 0})) << "a node's own depth stays";
    EXPECT_EQ(state.value("selected").toString(), "title");
    EXPECT_EQ(state.value("component").toString(), "Scene");
    EXPECT_EQ(state.value("props").toMap().value("speed").toInt(), 2);
    EXPECT_EQ(animations->selectionRect().value("width").toInt(), 6);
    // The rect belongs to the selected clip, so without a selection there is none, even though the
    // renderer still knows it.
    editor.sole.clear();
    EXPECT_TRUE(animations->selectionRect().isEmpty());
}

TEST_F(OneClip, TypingBurstIsOneCommitAfterTheLastKeystroke)
{
    // Keystrokes 50 ms apart come well within the 160 ms pause that commits, but a busy machine
    // can stretch any wait past it. Each check that counts on the pause is made only while every
    // measured gap kept inside it; a gap is measured from before its keystroke, so never short.
    constexpr qint64 kWithinPauseMs = 150;
    QElapsedTimer sinceLast;
    sinceLast.start();
    animations->stageSource(sourceEdit("one"));
    bool withinPause = true;
    for (const char* text : {"two", "three"}) {
        QTest::qWait(50);
        withinPause = withinPause && sinceLast.elapsed() < kWithinPauseMs;
        sinceLast.restart();
        animations->stageSource(sourceEdit(text));
    }
    if (withinPause) {
        EXPECT_EQ(editor.commits, 0);
    }
    // By the end of this wait at least 50 + 50 + 100 = 200 ms have passed since the first
    // keystroke but only about 100 since the last. A pause counted from the first would have
    // committed already.
    QTest::qWait(100);
    if (withinPause && sinceLast.elapsed() < kWithinPauseMs) {
        EXPECT_EQ(editor.commits, 0) << "160 ms after the last keystroke, not the first";
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor.commits > 0; }, 60000));
    // Longer than the pause, so a second commit from a timer left running would show up.
    QTest::qWait(200);
    EXPECT_EQ(editor.commits, 1);
    EXPECT_EQ(editor.document(0).value("source").toString(), "three");
}

TEST_F(OneClip, DraftsOfOtherClipsAndOtherTimelinesNeverLand)
{
    QVariantMap other = sourceEdit("other");
    other.insert("clipId", "clip-b");
    animations->stageSource(other);
    animations->flushDraft();
    EXPECT_EQ(editor.commits, 0) << "a draft for a clip not selected is not kept";

    animations->stageSource(sourceEdit("typed"));
    // A draft belongs to the timeline it was typed on. Flushing while another one is open throws
    // it away, so coming back and flushing again finds nothing to store.
    editor.project.timelineId = "second";
    animations->flushDraft();
    editor.project.timelineId = "main";
    animations->flushDraft();
    EXPECT_EQ(editor.commits, 0) << "the draft was dropped at the first flush";
}

TEST_F(OneClip, SetSourceCompletesTheDocumentAndKeepsTheModel)
{
    QJsonObject document = editor.document(0);
    const QJsonObject model{{"name", "duck.glb"}, {"data", "AAAA"}};
    document.insert("model3D", model);
    editor.project.clips[0].codeAnimation = document;
    // No clip id is given, so the selected clip is meant. Version and engine are missing as well
    // and get filled in, and the model is carried over from the stored document, since the edit
    // doesn't mention it.
    ASSERT_TRUE(animations->setSource(QVariantMap{{"source", "<Scene/>"}, {"props", QVariantMap()}, {"fps", 24}}));
    const QJsonObject stored = editor.document(0);
    EXPECT_EQ(stored.value("version").toInt(), 2);
    EXPECT_EQ(stored.value("engine").toString(), "tesk");
    EXPECT_EQ(stored.value("source").toString(), "<Scene/>");
    EXPECT_EQ(stored.value("model3D").toObject(), model);
    // An edit that names another clip than the selected one is refused.
    EXPECT_FALSE(animations->setSource(QVariantMap{{"clipId", "clip-b"}, {"source", "x"}}));
}

// Storing what is already there succeeds, but makes no commit and no signal.
TEST_F(OneClip, AnUnchangedDocumentIsNoEdit)
{
    QSignalSpy changes(animations.get(), &CodeAnimations::changed);
    EXPECT_TRUE(animations->setSource(editor.document(0).toVariantMap()));
    EXPECT_EQ(editor.commits, 0);
    EXPECT_TRUE(changes.isEmpty());
}

TEST_F(OneClip, QuickEditsOfOneClipShareAnUndoPoint)
{
    struct Row {
        const char* name;
        int gapMs;
        bool finish;
        int undoPoints;
    };
    // Against the run of 900 ms, a gap of 500 joins the two edits and one of 1000 parts them. In
    // the last row no time passes, and ending the edit is what parts them.
    const Row rows[] = {
        {"500 ms apart", 500, false, 1},
        {"1000 ms apart", 1000, false, 2},
        {"an ended edit between", 0, true, 2},
    };
    // Edits of one clip within 900 ms of each other share an undo point.
    constexpr qint64 kUndoRunMs = 900;
    for (const Row& row : rows) {
        // Closes the run of the row before, whose last edit may be only moments old, so that the
        // first edit here opens an undo point.
        animations->finishEdit();
        editor.undoPoints = 0;
        // Read after the second edit, so it never reads short of the time between the two.
        QElapsedTimer apart;
        apart.start();
        // The two speeds always differ, as do those of neighbouring rows (501 and 502, then 1001
        // and 1002). Setting an equal value would be no edit and would leave the count short.
        ASSERT_TRUE(animations->setProps({{"speed", row.gapMs + 1}})) << row.name;
        QTest::qWait(row.gapMs);
        if (row.finish)
            animations->finishEdit();
        ASSERT_TRUE(animations->setProps({{"speed", row.gapMs + 2}})) << row.name;
        // A busy machine can stretch a short gap past the run; one shared point is sure only
        // while the edits came within it.
        if (row.undoPoints > 1 || apart.elapsed() <= kUndoRunMs) {
            EXPECT_EQ(editor.undoPoints, row.undoPoints) << row.name;
        }
    }
    EXPECT_EQ(editor.document(0).value("props").toObject().value("speed").toInt(), 2);
}

TEST_F(OneClip, PropsAndRateApplyOnlyToCurrentDocuments)
{
    // 0 and 241 lie one step outside the range at either end.
    EXPECT_FALSE(animations->setFps(0)) << "outside 1..240";
    EXPECT_FALSE(animations->setFps(241));
    EXPECT_TRUE(animations->setFps(60));
    EXPECT_EQ(editor.document(0).value("fps").toDouble(), 60);
    QJsonObject old = editor.document(0);
    // Version 1 documents are not edited by property or rate; both calls are refused although the
    // values are valid.
    old.insert("version", 1);
    editor.project.clips[0].codeAnimation = old;
    EXPECT_FALSE(animations->setProps({{"speed", 3}}));
    EXPECT_FALSE(animations->setFps(25));
}

TEST_F(OneClip, CommandsAreCheckedBeforeTheyReachThePage)
{
    // Command types are matched with their case, so the capital letter alone makes this one
    // unknown.
    EXPECT_FALSE(animations->command({{"type", "Patch"}, {"id", "title"}}));
    editor.project.track(false, 0).locked = true;
    EXPECT_FALSE(animations->command({{"type", "patch"}, {"id", "title"}}));
    // A renderer comes into being only when an accepted command needs one, so its absence proves
    // that both refusals came first.
    EXPECT_EQ(animations->renderer(kClip), nullptr) << "nothing was sent";
    editor.project.track(false, 0).locked = false;
    // An edit during playback stops it once, then goes on to the page.
    editor.playing = true;
    EXPECT_TRUE(animations->command({{"type", "patch"}, {"id", "title"}}));
    EXPECT_EQ(editor.stops, 1);
    EXPECT_NE(animations->renderer(kClip), nullptr);
}

TEST_F(OneClip, ALockedTrackRefusesEveryEdit)
{
    editor.project.track(false, 0).locked = true;
    EXPECT_FALSE(animations->setProps({{"speed", 3}}));
    EXPECT_FALSE(animations->setSource(sourceEdit("x")));
    EXPECT_EQ(editor.commits, 0);
}

TEST_F(OneClip, AddAsksTheLibraryForANewClip)
{
    editor.playhead = 4321;
    // With two text tracks at rows 0 and 1, the expected row 2 is the one right behind them.
    editor.project.textTracks.resize(2);
    EXPECT_TRUE(animations->add());
    ASSERT_EQ(editor.libraryRequests.size(), 1);
    const QVariantMap request = editor.libraryRequests.first();
    EXPECT_EQ(request.value("action").toString(), "commit");
    EXPECT_EQ(request.value("kind").toString(), "code-animation");
    EXPECT_EQ(request.value("name").toString(), QStringLiteral("代码动画"));
    EXPECT_EQ(request.value("time").toLongLong(), 4321) << "at the playhead";
    EXPECT_EQ(request.value("row").toInt(), 2);
    EXPECT_TRUE(request.value("insertion").toBool());
    // The library's answer is handed back unchanged. A time given explicitly replaces the
    // playhead.
    editor.libraryAnswer = false;
    EXPECT_FALSE(animations->add(2500));
    EXPECT_EQ(editor.libraryRequests.last().value("time").toLongLong(), 2500);
}

TEST_F(OneClip, ThePagesRewrittenSourceIsStoredInTheClip)
{
    animations->sync();
    CodeAnimationRenderer* renderer = animations->renderer(kClip);
    ASSERT_NE(renderer, nullptr);
    // The number is far above any this renderer has given out, so the source can't be dropped as
    // older than the last document.
    renderer->action(emitting(
        QJsonArray{QJsonObject{{"event", "source"}, {"request", 1000}, {"source", "<Scene title=\"moved\"/>"}}}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor.commits == 1; }, 60000));
    EXPECT_EQ(editor.document(0).value("source").toString(), "<Scene title=\"moved\"/>");
}

// A glTF 2.0 JSON text with `extra` members.
QByteArray gltf(const QJsonObject& extra = {})
{
    QJsonObject root{{"asset", QJsonObject{{"version", "2.0"}}}};
    // Members of `extra` are put in last and replace an equal key, the asset included.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        root.insert(it.key(), it.value());
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

// A GLB file around `json`; `lengthDelta` corrupts the total length in its header.
QByteArray glb(const QByteArray& json, qint64 padding = 0, int lengthDelta = 0)
{
    // The file is a 12-byte header (magic, version 2, total length), an 8-byte chunk header
    // (length, type), the JSON text and `padding` zero bytes. The text is filled with spaces to a
    // multiple of 4: the bare glTF text has 27 bytes, becomes 28 and makes a file of 20 + 28 = 48.
    QByteArray chunk = json;
    while (chunk.size() % 4 != 0)
        chunk.append(' ');
    QByteArray bytes(20, '\0');
    memcpy(bytes.data(), "glTF", 4);
    // The total counts the padding too. With 8 bytes of it and a delta of 4, the header says 60
    // while the file has 56.
    const quint32 total = quint32(20 + chunk.size() + padding) + quint32(lengthDelta);
    qToLittleEndian<quint32>(2, bytes.data() + 4);
    qToLittleEndian<quint32>(total, bytes.data() + 8);
    qToLittleEndian<quint32>(quint32(chunk.size()), bytes.data() + 12);
    qToLittleEndian<quint32>(0x4E4F534A, bytes.data() + 16);
    return bytes + chunk + QByteArray(padding, '\0');
}

TEST_F(OneClip, ModelImportChecksInOrder)
{
    QTemporaryDir folder;
    // Writes a file and returns its address. The QFile is closed when the function ends, so the
    // bytes are on disk before an import reads them.
    const auto file = [&](const QString& name, const QByteArray& bytes) {
        const QString path = folder.filePath(name);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return QUrl::fromLocalFile(path);
    };
    const QString pipe = folder.filePath("pipe.gltf");
    // A plain open of a pipe that nobody writes to blocks, so an importer that tried it would hang
    // here instead of answering.
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString invalid = QStringLiteral("3D 模型文件无效，仅支持 glTF 2.0");
    const QString external = QStringLiteral("模型引用了外部文件，请先导出为内嵌资源的 GLB 或 glTF");
    const QString decoder = QStringLiteral("该模型需要额外的压缩解码器，请导出为未压缩的 GLB 或 glTF");
    struct Row {
        const char* name;
        QUrl url;
        QString message;
    };
    // Each file fails at one check and must get that check's message. The first holds valid glTF
    // and is refused by its suffix alone. An image address that is a number counts as external.
    // The last two pass: the data scheme and the suffix are matched without regard to case, and a
    // compression extension that is used but not required is no obstacle.
    const Row rows[] = {
        {"another format", file("duck.obj", gltf()), QStringLiteral("请选择 GLB 或 glTF 文件")},
        {"9 MiB", file("big.glb", glb(gltf(), 9 * 1024 * 1024)), QStringLiteral("3D 模型不能超过 8 MiB")},
        {"a named pipe", QUrl::fromLocalFile(pipe), QStringLiteral("无法读取 3D 模型")},
        {"a missing file", QUrl::fromLocalFile(folder.filePath("none.glb")), QStringLiteral("无法读取 3D 模型")},
        {"a wrong GLB length", file("short.glb", glb(gltf(), 8, 4)), invalid},
        {"a GLB without header", file("tiny.glb", "glTF"), invalid},
        {"glTF 1.0", file("old.gltf", R"({"asset":{"version":"1.0"}})"), invalid},
        {"an external buffer", file("ext.gltf", gltf({{"buffers", QJsonArray{QJsonObject{{"uri", "duck.bin"}}}}})),
            external},
        {"an external image", file("img.gltf", gltf({{"images", QJsonArray{QJsonObject{{"uri", 5}}}}})), external},
        {"a required basis texture",
            file("basis.gltf", gltf({{"extensionsRequired", QJsonArray{"KHR_texture_basisu"}}})), decoder},
        {"a data URI in capitals",
            file("caps.gltf",
                gltf({{"buffers", QJsonArray{QJsonObject{{"uri", "DATA:application/gltf;base64,AA=="}}}},
                    {"extensionsUsed", QJsonArray{"KHR_draco_mesh_compression"}}})),
            QString()},
        {"a GLB with its binary buffer", file("duck.GLB", glb(gltf({{"buffers", QJsonArray{QJsonObject()}}}), 16)),
            QString()},
    };
    for (const Row& row : rows)
        EXPECT_EQ(animations->importModel3D(row.url), row.message) << row.name;
    // The rows run one after another on the same clip, so what is left is the model of the last
    // accepted one.
    const QJsonObject model = editor.document(0).value("model3D").toObject();
    EXPECT_EQ(model.value("name").toString(), "duck.GLB");
    EXPECT_EQ(QByteArray::fromBase64(model.value("data").toString().toLatin1()),
        glb(gltf({{"buffers", QJsonArray{QJsonObject()}}}), 16))
        << "the whole file";
    // Two rows were accepted, so the refused ones have left no undo point.
    EXPECT_EQ(editor.undoPoints, 2) << "each import is an undo step of its own";
    EXPECT_TRUE(animations->clearModel3D());
    EXPECT_FALSE(editor.document(0).contains("model3D"));
    EXPECT_FALSE(animations->clearModel3D()) << "nothing left to remove";
    editor.project.track(false, 0).locked = true;
    EXPECT_EQ(animations->importModel3D(QUrl::fromLocalFile(folder.filePath("duck.GLB"))),
        QStringLiteral("请先选中未锁定的代码动画片段"));
}

// The clips near the playhead: which get a renderer, and the time each is asked for.
struct NearPlayhead : ::testing::Test {
    FakeRuntime runtime;
    test::ScriptedCodeEditor editor;
    std::unique_ptr<CodeAnimations> animations;

    void start(const QList<Clip>& clips)
    {
        // Can be called again with other clips. Assigning would build the new controller while the
        // old one still followed the same editor, so the tables below reset it at the end of each
        // row.
        editor.project = test::animationProject(clips);
        ASSERT_TRUE(editor.project.valid());
        animations = std::make_unique<CodeAnimations>(editor);
    }
    // Clips c0 to c4 from 0 to 2 s, one on each lane.
    void startFiveLanes()
    {
        QList<Clip> clips;
        // The clips overlap completely, so a playhead between 0 and 2 s makes all five active at
        // once.
        for (int lane = 0; lane < 5; ++lane)
            clips << test::animationClip(QStringLiteral("c%1").arg(lane), 0, 2000, 0, lane);
        start(clips);
    }
    // The time of the frame the clip's renderer was asked for; -1 without a renderer.
    qint64 requested(const QString& id)
    {
        CodeAnimationRenderer* renderer = animations->renderer(id);
        if (!renderer)
            return -1;
        // Waits for a first frame only. A renderer that has drawn before answers at once with the
        // time of its latest frame, even if a newer request is still under way.
        EXPECT_TRUE(QTest::qWaitFor([&] { return renderer->frames() > 0; }, 60000)) << id.toStdString();
        return renderer->frameTime();
    }
};

TEST_F(NearPlayhead, RulesChooseTheClipsAndTheirTimes)
{
    struct Row {
        const char* name;
        Clip clip;
        qint64 t;
        bool selected;
        bool hidden;
        qint64 time;
    };
    Clip disabled = test::animationClip("c", 0, 3000, 0);
    disabled.enabled = false;
    Clip reversed = test::animationClip("c", 500, 2500, 1000);
    reversed.reversed = true;
    // A forward clip shows in + (t - start), for example 100 + (1500 - 1000) = 600. Before its
    // start it is held at its first time, here 100, and past its end at out - 1, so 2999. A
    // reversed one counts down from out - 1: 2499 at its start and 2499 - (2900 - 1000) = 599.
    // Clips up to 1500 ms ahead are included; selection overrides both the distance and the
    // disabled state, and -1 means no renderer.
    const Row rows[] = {
        {"under the playhead", test::animationClip("c", 100, 3100, 1000), 1500, false, false, 600},
        {"starts 1500 ms ahead", test::animationClip("c", 100, 3100, 1500), 0, false, false, 100},
        {"starts 1501 ms ahead", test::animationClip("c", 100, 3100, 1501), 0, false, false, -1},
        {"1501 ms ahead but selected", test::animationClip("c", 100, 3100, 1501), 0, true, false, 100},
        {"at its end", test::animationClip("c", 0, 3000, 0), 3000, false, false, -1},
        {"past its end but selected", test::animationClip("c", 0, 3000, 0), 9000, true, false, 2999},
        {"disabled", disabled, 100, false, false, -1},
        {"disabled but selected", disabled, 100, true, false, 100},
        {"on a hidden track", test::animationClip("c", 0, 3000, 0, 1), 100, false, true, -1},
        {"reversed at its start", reversed, 1000, false, false, 2499},
        {"reversed near its end", reversed, 2900, false, false, 599},
    };
    for (const Row& row : rows) {
        start({row.clip});
        // Only the row for a hidden track puts its clip on lane 1; the others are on lane 0 and
        // not touched by this.
        editor.project.track(false, 1).visible = !row.hidden;
        editor.sole = row.selected ? QStringLiteral("c") : QString();
        editor.previewAt(row.t);
        EXPECT_EQ(requested("c"), row.time) << row.name;
        animations.reset();
    }
}

TEST_F(NearPlayhead, AStepWithinTheFrameLastAskedForAsksNothing)
{
    struct Row {
        const char* name;
        double fps;
        qint64 from;
        qint64 to;
        bool asks;
    };
    // The frame is time * fps / 1000, rounded. At 30, 100 ms is frame 3 and 110 ms is 3.3, still
    // 3, but 120 ms is 3.6 and so 4. At 60, 110 ms is 6.6, so 7 after 6. 50 ms is 1.5 and goes up
    // to 2. 2970 ms is 89.1 and 2984 ms is 89.52, which would be 90, but 3000 ms hold only frames
    // 0 to 89.
    const Row rows[] = {
        {"10 ms on at 30 frames a second", 30, 100, 110, false},
        {"into the next frame at 30", 30, 100, 120, true},
        {"10 ms on at 60 frames a second", 60, 100, 110, true},
        {"half a frame on rounds up at 30", 30, 40, 50, true},
        {"into the next frame at 29.97", 29.97, 100, 120, true},
        {"both held at the last frame", 30, 2970, 2984, false},
        {"back to an earlier frame", 30, 2970, 100, true},
    };
    for (const Row& row : rows) {
        Clip clip = test::animationClip("c", 0, 3000, 0);
        clip.codeAnimation.insert(QStringLiteral("fps"), row.fps);
        start({clip});
        editor.previewAt(row.from);
        // The first frame has to be in before the lines are counted, or its own traffic could pass
        // for a new request.
        ASSERT_EQ(requested("c"), row.from) << row.name;
        const qsizetype before = runtime.lines().size();
        editor.previewAt(row.to);
        if (row.asks) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return animations->renderer("c")->frameTime() == row.to; }, 60000))
                << row.name;
        } else {
            // That nothing is sent can't be waited for, so this gives a wrong request a moment to
            // arrive.
            QTest::qWait(50);
            EXPECT_EQ(runtime.lines().size(), before) << row.name;
            EXPECT_EQ(animations->renderer("c")->frameTime(), row.from) << row.name;
        }
        animations.reset();
    }
}

// A walk over the timeline, back and forth: each step asks exactly for the frames it newly owes,
// also where a clip comes within 1500 ms, at a clip's end and when the selection changes between
// two steps in the same stretch. Each clip shows its own range of document times, so a time
// names its clip.
TEST_F(NearPlayhead, AWalkAsksAtEveryStepTheFramesItOwes)
{
    start({test::animationClip("a", 0, 2000, 0), test::animationClip("b", 10000, 11000, 3000),
        test::animationClip("c", 20000, 20500, 3500, 1)});
    struct Step {
        qint64 t;
        const char* sole;
        QList<qint64> asked;
    };
    // At 1500 clip a is still in the frame asked for at 1499, and b is exactly 1500 ms away, so
    // only b's first frame is owed. At 2000 a has ended and c comes within reach. At 3600 b owes
    // 10000 + 600 and c 20000 + 100. Selecting a there holds it at its last time, 1999, though it
    // is long over. Going back to 100 puts b and c out of reach again.
    const Step walk[] = {
        {0, "", {0}},
        {1499, "", {1499}},
        {1500, "", {10000}},
        {1900, "", {1900}},
        {2000, "", {20000}},
        {2999, "", {}},
        {3000, "", {}},
        {3600, "", {10600, 20100}},
        {3600, "a", {1999}},
        {3650, "a", {10650, 20150}},
        {3650, "", {}},
        {4000, "", {}},
        {100, "", {100}},
        {1600, "", {1600, 10000}},
    };
    // Lines before this index belong to earlier steps.
    qsizetype seen = 0;
    for (const Step& step : walk) {
        editor.sole = QString::fromLatin1(step.sole);
        editor.previewAt(step.t);
        QList<qint64> asked;
        // Collects afresh at every look, as lines keep coming. Those without a time are no frame
        // requests. The times are sorted because the clips have a host each, and the order in
        // which their lines arrive is not fixed.
        const auto readAsked = [&] {
            const QList<QJsonObject> lines = runtime.lines();
            asked.clear();
            for (qsizetype i = seen; i < lines.size(); ++i) {
                if (lines.at(i).contains(QStringLiteral("time")))
                    asked.append(lines.at(i).value(QStringLiteral("time")).toInteger());
            }
            std::sort(asked.begin(), asked.end());
            // At least as many, not exactly as many: surplus requests also end the wait, and the
            // comparison below then reports them.
            return asked.size() >= step.asked.size();
        };
        EXPECT_TRUE(QTest::qWaitFor(readAsked, 60000)) << "at " << step.t;
        // Nothing more arrives for a step than it owes.
        QTest::qWait(30);
        readAsked();
        EXPECT_EQ(asked, step.asked) << "at " << step.t << " with '" << step.sole << "' selected";
        seen = runtime.lines().size();
    }
}

TEST_F(NearPlayhead, EditsInPlaceBetweenStepsAreFollowed)
{
    start({test::animationClip("c", 0, 3000, 0, 1), test::animationClip("d", 0, 3000, 0, 2)});
    const auto shows = [&](const QString& id, qint64 time) {
        CodeAnimationRenderer* renderer = animations->renderer(id);
        return renderer && QTest::qWaitFor([&] { return renderer->frameTime() == time; }, 60000);
    };
    editor.previewAt(100);
    ASSERT_TRUE(shows("c", 100));
    ASSERT_TRUE(shows("d", 100));
    // The project is changed without any announcement of it, here and below. The next preview step
    // alone has to make the controller see the new state.
    editor.project.track(false, 1).visible = false;
    editor.previewAt(500);
    EXPECT_TRUE(shows("d", 500));
    EXPECT_EQ(animations->renderer("c")->frameTime(), 100) << "a hidden lane asks for no frame";
    editor.project.clips[1].reversed = true;
    // The reversed clip counts down from 2999, so 600 ms in it shows 2999 - 600 = 2399.
    editor.previewAt(600);
    EXPECT_TRUE(shows("d", 2399)) << "a clip turned round in place";
    editor.project.track(false, 1).visible = true;
    editor.project.clips[1].enabled = false;
    editor.previewAt(700);
    EXPECT_TRUE(shows("c", 700)) << "its lane shown again";
    QTest::qWait(50);
    EXPECT_EQ(animations->renderer("d")->frameTime(), 2399) << "a disabled clip asks for no frame";
}

// Renderers are made when the clips change, one for each shown clip, and start no host until a
// step asks one for a frame; that step takes the one made for its clip.
TEST_F(NearPlayhead, RenderersMadeAheadStartNoHostUntilAsked)
{
    start({test::animationClip("a", 0, 2000, 0), test::animationClip("b", 0, 2000, 10000),
        test::animationClip("c", 0, 2000, 20000), test::animationClip("h", 0, 2000, 0, 1)});
    editor.project.track(false, 1).visible = false;
    editor.previewAt(100);
    ASSERT_EQ(requested("a"), 100);
    const auto madeAhead = [&] {
        // Renderers are direct children of the controller, so this finds the ones not yet tied to
        // a clip as well. The one in use for a is taken out.
        QList<CodeAnimationRenderer*> made
            = animations->findChildren<CodeAnimationRenderer*>(Qt::FindDirectChildrenOnly);
        made.removeAll(animations->renderer("a"));
        return made;
    };
    const QList<CodeAnimationRenderer*> ahead = madeAhead();
    ASSERT_EQ(ahead.size(), 2) << "one for each shown clip away from the playhead, none for the hidden one";
    for (const CodeAnimationRenderer* renderer : ahead)
        EXPECT_FALSE(renderer->hostRunning());
    QPointer<CodeAnimationRenderer> first = ahead.at(0);
    QPointer<CodeAnimationRenderer> second = ahead.at(1);
    editor.project.clips.removeAt(2);
    emit editor.feed.changed();
    ASSERT_EQ(madeAhead().size(), 1) << "the deleted clip's went with it";
    // Which of the two was made for the deleted clip is not known, so the check is that exactly
    // one of them is gone. No event loop has run since the signal, so it was deleted at once.
    EXPECT_NE(first.isNull(), second.isNull());
    CodeAnimationRenderer* forB = madeAhead().first();
    // Clip b starts at 10000, so this step is 100 ms into it. It must use the waiting renderer
    // instead of making another.
    editor.previewAt(10100);
    EXPECT_EQ(animations->renderer("b"), forB);
    EXPECT_EQ(requested("b"), 100);
}

// Between being let go of and being retired at the end of the turn, a renderer's frames, state
// and rewritten sources are no longer its clip's.
TEST_F(NearPlayhead, ARendererLetGoOfSpeaksNoMoreForItsClip)
{
    start({test::animationClip("c", 0, 3000, 0)});
    editor.sole = "c";
    editor.previewAt(100);
    ASSERT_EQ(requested("c"), 100);
    QPointer<CodeAnimationRenderer> before = animations->renderer("c");
    // A host can't change its canvas, so the new width forces a new renderer. The old one is
    // already replaced but lives on until the event loop runs, and the signals sent by hand below
    // fall into that gap.
    editor.project.canvasWidth = 640;
    emit editor.feed.visualPropertiesChanged();
    ASSERT_NE(animations->renderer("c"), before.data());
    ASSERT_FALSE(before.isNull());
    QSignalSpy frames(animations.get(), &CodeAnimations::frameChanged);
    QSignalSpy changes(animations.get(), &CodeAnimations::changed);
    const int commits = editor.commits;
    emit before->frameChanged();
    emit before->stateChanged();
    emit before->remotionSourceChanged(QStringLiteral("rewritten"));
    EXPECT_TRUE(frames.isEmpty());
    EXPECT_TRUE(changes.isEmpty());
    EXPECT_EQ(editor.commits, commits) << "the page it drew is not the clip's";
    EXPECT_TRUE(QTest::qWaitFor([&] { return before.isNull(); }, 60000)) << "and it ends";
}

TEST_F(NearPlayhead, FiveActiveClipsKeepFiveRenderersThenFourStay)
{
    startFiveLanes();
    editor.previewAt(500);
    EXPECT_EQ(animations->rendererCount(), 5);
    QPointer<CodeAnimationRenderer> first = animations->renderer("c0");
    // No clip is near 30 s, so all five renderers are idle, and of idle ones only four are kept.
    editor.previewAt(30000);
    EXPECT_EQ(animations->rendererCount(), 4);
    EXPECT_EQ(animations->renderer("c0"), nullptr) << "the least recently used went";
    EXPECT_TRUE(QTest::qWaitFor([&] { return first.isNull(); }, 60000)) << "and ended";
    // Four of the clips find their renderers again and only c0 needs a new one.
    editor.previewAt(500);
    EXPECT_EQ(animations->rendererCount(), 5) << "the idle ones are reused";
}

// Editing ends and starts again on the same project at the same time: the clips active then are
// the recently used ones again, and the least recently used of them goes first.
TEST_F(NearPlayhead, EditingAgainUsesTheActiveClipsAfresh)
{
    startFiveLanes();
    editor.previewAt(500);
    ASSERT_EQ(animations->rendererCount(), 5);
    editor.editing = false;
    emit editor.feed.changed();
    ASSERT_EQ(animations->rendererCount(), 0);
    editor.editing = true;
    // The time is 500 as before the break, so a controller that waited for a changed time would
    // bring nothing back.
    editor.previewAt(500);
    EXPECT_EQ(animations->rendererCount(), 5);
    editor.previewAt(30000);
    EXPECT_EQ(animations->rendererCount(), 4);
    EXPECT_EQ(animations->renderer("c0"), nullptr) << "the least recently used went";
}

TEST_F(NearPlayhead, ADeletedClipTakesItsRendererAndDraft)
{
    start({test::animationClip("c", 0, 3000, 0), test::animationClip("d", 0, 3000, 3000)});
    editor.sole = "c";
    editor.previewAt(100);
    ASSERT_NE(animations->renderer("c"), nullptr);
    QVariantMap draft = editor.document(0).toVariantMap();
    draft.insert("clipId", "c");
    draft.insert("source", "typed");
    // Typed but not yet committed, so the draft is still waiting when its clip is deleted.
    animations->stageSource(draft);
    editor.project.clips.removeFirst();
    editor.sole.clear();
    emit editor.feed.changed();
    EXPECT_EQ(animations->renderer("c"), nullptr);
    // The clip returns under the same id and is selected. A draft still kept for that id would now
    // be stored by the flush.
    editor.project.clips.prepend(test::animationClip("c", 0, 3000, 0));
    editor.sole = "c";
    animations->flushDraft();
    EXPECT_EQ(editor.commits, 0) << "the draft went with its clip";
}

TEST_F(NearPlayhead, ANewCanvasGetsANewHost)
{
    start({test::animationClip("c", 0, 3000, 0)});
    editor.previewAt(100);
    QPointer<CodeAnimationRenderer> before = animations->renderer("c");
    ASSERT_TRUE(QTest::qWaitFor([&] { return before->frames() > 0; }, 60000));
    editor.previewAt(200);
    EXPECT_EQ(animations->renderer("c"), before.data()) << "the same canvas keeps its host";
    editor.project.canvasWidth = 640;
    emit editor.feed.visualPropertiesChanged();
    ASSERT_NE(animations->renderer("c"), nullptr);
    EXPECT_NE(animations->renderer("c"), before.data());
    EXPECT_TRUE(QTest::qWaitFor([&] { return animations->frame("c").width() == 640; }, 60000));
}

TEST_F(NearPlayhead, AnotherTimelineRetiresEveryRendererAndEndsTheUndoRun)
{
    start({test::animationClip("c", 0, 3000, 0), test::animationClip("d", 0, 3000, 5000)});
    editor.sole = "c";
    // Clip c is over since 3000 but selected, and d starts 1000 ms ahead, so both have a renderer.
    editor.previewAt(4000);
    ASSERT_EQ(animations->rendererCount(), 2);
    ASSERT_TRUE(animations->setProps({{"speed", 1}}));
    editor.project.timelineId = "second";
    // Removes d, which leaves c as the one clip on the second timeline.
    editor.project.clips.removeLast();
    editor.previewAt(100);
    EXPECT_EQ(animations->rendererCount(), 1) << "only the clip of the new timeline at the playhead";
    // This follows the first edit of the same clip closely enough to share its undo point. The
    // change of timeline is what makes it open a second one.
    ASSERT_TRUE(animations->setProps({{"speed", 2}}));
    EXPECT_EQ(editor.undoPoints, 2);
    editor.editing = false;
    emit editor.feed.changed();
    EXPECT_EQ(animations->rendererCount(), 0) << "no project, no hosts";
}

TEST_F(NearPlayhead, FramesAreAnnouncedWithTheirClip)
{
    start({test::animationClip("c", 0, 3000, 0)});
    QSignalSpy frames(animations.get(), &CodeAnimations::frameChanged);
    editor.previewAt(100);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !frames.isEmpty(); }, 60000));
    EXPECT_EQ(frames.first().first().toString(), "c");
    EXPECT_EQ(animations->frame("c").size(), QSize(320, 180));
    EXPECT_TRUE(animations->frame("d").isNull());
}

TEST_F(NearPlayhead, NestedAnnouncementsBecomeOneMorePass)
{
    start({test::animationClip("c", 0, 3000, 0), test::animationClip("d", 0, 3000, 5000)});
    int reads = 0;
    // The editor announces a new preview time while the pass reads the project.
    editor.duringRead = [&] {
        // Only the first read makes the announcement; otherwise each pass would call for another
        // and the exchange would not end.
        if (++reads == 1) {
            editor.preview = 5100;
            emit editor.feed.previewPositionChanged();
            // The first pass is still reading and has made no renderer yet, so one here could come
            // only from a pass run inside it.
            EXPECT_EQ(animations->rendererCount(), 0) << "no pass ran inside the first";
        }
    };
    editor.preview = 100;
    emit editor.feed.visualPropertiesChanged();
    EXPECT_EQ(reads, 2) << "one more pass, not a nested one";
    // At 100 ms clip d, which starts at 5000, is too far off to get a renderer; at 5100 it is
    // under the playhead.
    EXPECT_NE(animations->renderer("d"), nullptr) << "the second pass saw the new time";
}

} // namespace
} // namespace tesk
