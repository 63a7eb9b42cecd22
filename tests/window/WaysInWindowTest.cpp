// Features whose controls were pressed only over the QML tests' stand-in controller, reached
// here as a user reaches them: through the control in the real editor window, by its name, on
// the real controller.
#include "../editor/SilentMicrophone.h"
#include "../media/MediaFixtures.h"
#include "EditorWindowRun.h"
#include "model/settings/GraphicStyle.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlError>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

using tesk::test::centreOf;
using tesk::test::EditorWindowRun;
using tesk::test::waitFor;

namespace {

// The editor window over a project saved from `project`, with every QML message it gives.
struct ShownProject {
    explicit ShownProject(const tesk::Project& project)
    {
        const QString path = work.filePath(QStringLiteral("ways/ways.tesk"));
        window = run.shownProjectWindow(path, project, QSize(1500, 900), &messages);
    }

    // The item named `name` once it shows with a size, else null.
    QQuickItem* shown(const QString& name) const { return run.shownItem(name); }

    // A left click in the middle of the item named `name`, scrolled into its page's view first as
    // a user would; false when it never shows.
    bool press(const QString& name)
    {
        QQuickItem* item = shown(name);
        if (!item)
            return false;
        reveal(item);
        tesk::test::nextFrame(window);
        QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(item));
        return true;
    }

    // Scrolls the page that holds `item` until the item lies inside its view.
    static void reveal(QQuickItem* item)
    {
        QQuickItem* flick = item->parentItem();
        while (flick && !flick->inherits("QQuickFlickable"))
            flick = flick->parentItem();
        if (!flick)
            return;
        const QPointF top = item->mapToItem(flick, QPointF(0, 0));
        const double contentY = flick->property("contentY").toDouble();
        if (top.y() + item->height() > flick->height())
            flick->setProperty("contentY", contentY + top.y() + item->height() - flick->height() + 10);
        else if (top.y() < 0)
            flick->setProperty("contentY", contentY + top.y() - 10);
        QCoreApplication::processEvents();
    }

    // A press on the library category at `index`: when it lies past the header's edge, the
    // header's arrow on its side first, as often as it takes. False when it cannot be reached.
    bool pressCategory(int index)
    {
        return shown(QStringLiteral("assetCategory%1").arg(index))
            && tesk::test::pressLibraryCategory(run, window, index);
    }

    // A press at `from`, moves in ten steps and a release at `to`.
    void drag(QPoint from, QPoint to)
    {
        QTest::mousePress(window, Qt::LeftButton, {}, from);
        for (int step = 1; step <= 10; ++step)
            QTest::mouseMove(window, from + (to - from) * step / 10);
        QTest::mouseRelease(window, Qt::LeftButton, {}, to);
    }

    tesk::Project current() const { return run.editor.captureHistory().project; }
    std::string allMessages() const { return messages.join(QLatin1Char('\n')).toStdString(); }

    QTemporaryDir work;
    EditorWindowRun run;
    QQuickWindow* window = nullptr;
    QStringList messages;
};

// The main inspector tab that reads `label`, found among the bar's tabs.
QQuickItem* inspectorTab(ShownProject& shown, const QString& label)
{
    const auto reads = [&label](QQuickItem* tab) {
        QList<QQuickItem*> texts;
        tesk::test::collectItems(
            tab,
            [&label](QQuickItem* item) {
                return item->inherits("QQuickText") && item->property("text").toString() == label;
            },
            &texts);
        return !texts.isEmpty();
    };
    QList<QQuickItem*> tabs;
    waitFor(
        [&] {
            tabs.clear();
            tesk::test::collectItems(
                shown.run.item(QStringLiteral("inspectorPanel")),
                [&](QQuickItem* item) {
                    return item->isVisible()
                        && item->objectName().contains(QRegularExpression(QStringLiteral("^inspectorTab\\d+$")))
                        && reads(item);
                },
                &tabs);
            return !tabs.isEmpty();
        },
        60000);
    return tabs.isEmpty() ? nullptr : tabs.first();
}

QJsonArray cutoutStrokes(const ShownProject& shown)
{
    const tesk::Project project = shown.current();
    return project.clips.isEmpty() ? QJsonArray()
                                   : project.clips.first().transform.visual.value("cutoutStrokes").toArray();
}

// With the single clip selected, the cut-out page's custom cut-out switched on and its brush
// taken, as a user does: the player's stroke area once the brush paints on it, else null.
QQuickItem* cutoutBrushArea(ShownProject& shown)
{
    shown.run.editor.selectClip(0, false);
    if (!shown.press(QStringLiteral("pictureInspectorTabs-1"))
        || !shown.press(QStringLiteral("customCutoutSectionSwitch"))
        || !waitFor(
            [&] { return shown.current().clips.first().transform.visual.value("cutoutEnabled").toBool(); }, 60000))
        return nullptr;
    // The switch may leave the section folded: its header opens it.
    QQuickItem* brush = shown.run.item(QStringLiteral("matteTool-brush"));
    if ((!brush || !brush->isVisible()) && !shown.press(QStringLiteral("customCutoutSectionHeader")))
        return nullptr;
    if (!shown.press(QStringLiteral("matteTool-brush")))
        return nullptr;
    // The stroke area's own switch, which is on while a tool paints (the item it is stays
    // enabled either way).
    QQuickItem* area = shown.shown(QStringLiteral("matteStrokeArea"));
    if (!area || !waitFor([area] { return area->property("enabled").toBool(); }, 60000))
        return nullptr;
    tesk::test::nextFrame(shown.window);
    return area;
}

} // namespace

// On the cut-out page the custom cut-out is switched on, the brush taken, and a stroke drawn
// over the player's picture: one stroke of the brush on the clip, undone in one step.
TEST(WaysIn, ABrushStrokeOnThePlayerFromTheCutoutPageMarksTheClip)
{
    const QString video = tesk::testing::MediaFixtures::videoWithSound();
    ASSERT_FALSE(video.isEmpty());
    ShownProject shown(tesk::test::clipsEndToEnd(QStringLiteral("ways"), video, 1));
    ASSERT_NE(shown.window, nullptr);
    shown.run.editor.seekTimeline(200);
    QQuickItem* area = cutoutBrushArea(shown);
    ASSERT_NE(area, nullptr) << "the brush paints on the player";
    ASSERT_GT(area->width(), 50);
    const QPoint from = area->mapToScene(QPointF(area->width() * 0.3, area->height() * 0.5)).toPoint();
    const QPoint to = area->mapToScene(QPointF(area->width() * 0.7, area->height() * 0.5)).toPoint();
    shown.drag(from, to);

    ASSERT_TRUE(waitFor([&] { return !cutoutStrokes(shown).isEmpty(); }, 60000));
    const QJsonArray strokes = cutoutStrokes(shown);
    ASSERT_EQ(strokes.size(), 1) << "one drag is one stroke";
    const QJsonObject stroke = strokes.first().toObject();
    EXPECT_NE(stroke.value("erase").toBool(), true);
    const QJsonArray points = stroke.value("points").toArray();
    ASSERT_GE(points.size(), 2) << QJsonDocument(stroke).toJson().toStdString();
    // From three tenths to seven tenths across the picture, along its middle.
    const QJsonArray first = points.first().toArray();
    const QJsonArray last = points.last().toArray();
    EXPECT_NEAR(first.at(0).toDouble(), 0.3, 0.03);
    EXPECT_NEAR(last.at(0).toDouble(), 0.7, 0.03);
    EXPECT_NEAR(first.at(1).toDouble(), 0.5, 0.03);
    shown.run.editor.undo();
    EXPECT_TRUE(cutoutStrokes(shown).isEmpty()) << "the stroke is one undo step";
    EXPECT_EQ(shown.allMessages(), std::string());
}

// The record button of the timeline's tool row starts a take from the microphone and, pressed
// again, ends it: the take lands on a new audio track at the time the recording began.
TEST(WaysIn, TheRecordButtonRecordsATakeOntoTheTimeline)
{
    // The sound server comes first: the process finds its devices on the first one it sees.
    tesk::test::SilentMicrophone microphone;
    ASSERT_TRUE(microphone.start()) << microphone.errorText().toStdString();
    const QString video = tesk::testing::MediaFixtures::videoWithSound();
    ASSERT_FALSE(video.isEmpty());
    ShownProject shown(tesk::test::clipsEndToEnd(QStringLiteral("ways"), video, 1));
    ASSERT_NE(shown.window, nullptr);
    tesk::EditorController& editor = shown.run.editor;
    editor.seekTimeline(400);
    QQuickItem* record = shown.shown(QStringLiteral("timelineRecord"));
    ASSERT_NE(record, nullptr);
    ASSERT_TRUE(waitFor([&] { return record->isEnabled(); }, 60000));
    ASSERT_TRUE(shown.press(QStringLiteral("timelineRecord")));
    ASSERT_TRUE(waitFor([&] { return editor.isRecording(); }, 60000)) << "the press starts the take";
    EXPECT_TRUE(record->property("engaged").toBool());
    ASSERT_TRUE(tesk::test::waitForTake(editor));
    ASSERT_TRUE(shown.press(QStringLiteral("timelineRecord")));
    ASSERT_TRUE(
        waitFor([&] { return !editor.isRecording() && !editor.isBusy() && !editor.musicClips().isEmpty(); }, 60000));
    const tesk::Project project = shown.current();
    ASSERT_EQ(project.music.size(), 1);
    EXPECT_EQ(project.music.first().startMs, 400);
    EXPECT_EQ(
        QFileInfo(project.assets.constLast().path).absolutePath(), tesk::recordingsFolder(editor.openProjectPath()));
    EXPECT_FALSE(record->property("engaged").toBool());
    EXPECT_EQ(shown.allMessages(), std::string());
}

// The clip menu packs the selected clips into one compound clip and opens it again: its own
// timeline, with the packed clips, in a tab of its own; the first tab brings the compound back.
TEST(WaysIn, ACompoundClipMadeFromTheClipMenuOpensFromItsTab)
{
    const QString video = tesk::testing::MediaFixtures::videoWithSound();
    ASSERT_FALSE(video.isEmpty());
    ShownProject shown(tesk::test::clipsEndToEnd(QStringLiteral("ways"), video, 2));
    ASSERT_NE(shown.window, nullptr);
    tesk::EditorController& editor = shown.run.editor;
    const QString outer = editor.activeTimelineId();
    ASSERT_NE(shown.shown(QStringLiteral("videoClipDrag-1")), nullptr);
    editor.selectClip(0, false);
    editor.selectClip(1, true);
    QTest::mouseClick(shown.window, Qt::RightButton, {}, centreOf(shown.run.item(QStringLiteral("videoClipDrag-1"))));
    QObject* menu = shown.window->findChild<QObject*>(QStringLiteral("clipContextMenu"));
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(waitFor([&] { return menu->property("opened").toBool(); }, 60000));
    QQuickItem* create = shown.shown(QStringLiteral("createCompound"));
    ASSERT_NE(create, nullptr);
    ASSERT_TRUE(create->isEnabled()) << "two clips selected can be packed";
    QTest::mouseClick(shown.window, Qt::LeftButton, {}, centreOf(create));

    ASSERT_TRUE(waitFor([&] { return shown.current().clips.size() == 1; }, 60000));
    const tesk::Project packed = shown.current();
    const QJsonObject entry = packed.library.value(packed.clips.first().assetId).toObject();
    const QString inner = entry.value("compoundTimeline").toString();
    ASSERT_FALSE(inner.isEmpty());
    EXPECT_EQ(packed.clips.first().outMs - packed.clips.first().inMs, 1600);

    // The new compound clip is selected: its menu opens it.
    ASSERT_TRUE(waitFor([&] { return editor.toolCapabilities().value("compound").toBool(); }, 60000));
    QQuickItem* compound = shown.shown(QStringLiteral("videoClipDrag-0"));
    ASSERT_NE(compound, nullptr);
    QTest::mouseClick(shown.window, Qt::RightButton, {}, centreOf(compound));
    ASSERT_TRUE(waitFor([&] { return menu->property("opened").toBool(); }, 60000));
    QQuickItem* open = shown.shown(QStringLiteral("openCompound"));
    ASSERT_NE(open, nullptr);
    ASSERT_TRUE(open->isEnabled());
    QTest::mouseClick(shown.window, Qt::LeftButton, {}, centreOf(open));
    ASSERT_TRUE(waitFor([&] { return editor.activeTimelineId() == inner; }, 60000));
    EXPECT_EQ(shown.current().clips.size(), 2) << "the compound's own timeline holds the packed clips";
    ASSERT_NE(shown.shown(QStringLiteral("videoClipDrag-1")), nullptr) << "and the timeline shows them";
    ASSERT_NE(shown.shown(QStringLiteral("timelineTab-") + inner), nullptr) << "as a tab of its own";

    ASSERT_TRUE(shown.press(QStringLiteral("timelineTabArea-") + outer));
    ASSERT_TRUE(waitFor([&] { return editor.activeTimelineId() == outer; }, 60000));
    ASSERT_EQ(shown.current().clips.size(), 1);
    EXPECT_EQ(shown.current().clips.first().assetId, packed.clips.first().assetId);
    EXPECT_EQ(shown.allMessages(), std::string());
}

// On the speed page, the beat button reads the music under the clip and gives the clip a beat
// curve: a burst every 500 ms in the music, a beat at each inside the clip.
TEST(WaysIn, TheBeatButtonOfTheSpeedPageGivesTheClipTheMusicsBeats)
{
    using tesk::testing::MediaFixtures;
    ASSERT_TRUE(MediaFixtures::make(QStringLiteral("ways-beat-video.mp4"),
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("testsrc=size=64x48:rate=25:duration=3"), QStringLiteral("-pix_fmt"),
            QStringLiteral("yuv420p")}));
    ASSERT_TRUE(MediaFixtures::make(QStringLiteral("ways-beat-pulse.wav"),
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("aevalsrc=exprs='if(lt(mod(t\\,0.5)\\,0.02)\\,0.8*sin(2*PI*1000*t)\\,0)':s=8000:d=4"),
            QStringLiteral("-c:a"), QStringLiteral("pcm_s16le")}));
    tesk::Project project = tesk::test::clipsEndToEnd(
        QStringLiteral("ways"), MediaFixtures::folder() + QStringLiteral("/ways-beat-video.mp4"), 1, 3000);
    project.assets.first().width = 64;
    project.assets.first().height = 48;
    project.assets.first().hasAudio = false;
    tesk::Asset pulse;
    pulse.id = QStringLiteral("pulse");
    pulse.path = MediaFixtures::folder() + QStringLiteral("/ways-beat-pulse.wav");
    pulse.durationMs = 4000;
    pulse.hasAudio = true;
    pulse.audioOnly = true;
    pulse.frameRate = 30;
    project.assets.append(pulse);
    tesk::MusicClip music;
    music.id = QStringLiteral("m1");
    music.assetId = pulse.id;
    music.outMs = 4000;
    music.volume = 1.0;
    project.music = {music};
    ShownProject shown(project);
    ASSERT_NE(shown.window, nullptr);
    tesk::EditorController& editor = shown.run.editor;
    editor.selectClip(0, false);
    QQuickItem* speed = inspectorTab(shown, QStringLiteral("变速"));
    ASSERT_NE(speed, nullptr);
    QTest::mouseClick(shown.window, Qt::LeftButton, {}, centreOf(speed));
    // The beat section opens from its header when it is folded.
    ASSERT_NE(shown.shown(QStringLiteral("beatSpeedSectionHeader")), nullptr);
    QQuickItem* folded = shown.run.item(QStringLiteral("detectSpeedBeats"));
    if (!folded || !folded->isVisible()) {
        ASSERT_TRUE(shown.press(QStringLiteral("beatSpeedSectionHeader")));
    }
    QQuickItem* detect = shown.shown(QStringLiteral("detectSpeedBeats"));
    ASSERT_NE(detect, nullptr);
    ASSERT_TRUE(waitFor([&] { return detect->isEnabled(); }, 60000)) << "music lies under the clip";
    ShownProject::reveal(detect);
    QTest::mouseClick(shown.window, Qt::LeftButton, {}, centreOf(detect));
    ASSERT_TRUE(waitFor([&] { return editor.clipBusy(QStringLiteral("c1")); }, 60000)) << "the press starts it";
    ASSERT_TRUE(waitFor([&] { return !editor.clipBusy(QStringLiteral("c1")); }, 60000));
    const tesk::Clip clip = shown.current().clips.first();
    EXPECT_EQ(clip.timing.value("preset").toString(), QStringLiteral("custom"));
    EXPECT_EQ(clip.timing.value("beats").toArray().size(), 5) << "bursts at 0.5 to 2.5 s, none on the ends";
    EXPECT_NEAR(double(clip.outMs - clip.inMs), 3000, 1);
    EXPECT_EQ(shown.allMessages(), std::string());
}

// A card of the media library dragged onto the timeline becomes a clip of its media at the
// time under the pointer.
TEST(WaysIn, AMediaCardDraggedToTheTimelineBecomesAClipThere)
{
    const QString video = tesk::testing::MediaFixtures::videoWithSound();
    ASSERT_FALSE(video.isEmpty());
    ShownProject shown(tesk::test::clipsEndToEnd(QStringLiteral("ways"), video, 1));
    ASSERT_NE(shown.window, nullptr);
    tesk::EditorController& editor = shown.run.editor;
    ASSERT_TRUE(shown.pressCategory(0));
    ASSERT_TRUE(shown.press(QStringLiteral("materialTab-0")));
    QQuickItem* card = shown.shown(QStringLiteral("assetDrag-0"));
    ASSERT_NE(card, nullptr);
    QQuickItem* canvas = shown.shown(QStringLiteral("timelineCanvas"));
    ASSERT_NE(canvas, nullptr);
    QQuickItem* clip = shown.shown(QStringLiteral("videoClipDrag-0"));
    ASSERT_NE(clip, nullptr);
    // Past the end of the one clip, on its row.
    const QPoint target = clip->mapToScene(QPointF(clip->width() * 2, clip->height() / 2)).toPoint();
    shown.drag(centreOf(card), target);

    ASSERT_TRUE(waitFor([&] { return shown.current().clips.size() == 2 && !editor.isBusy(); }, 60000));
    const tesk::Project project = shown.current();
    EXPECT_EQ(project.clips.last().assetId, QStringLiteral("a"));
    EXPECT_EQ(project.clips.first().id, QStringLiteral("c1")) << "the clip already there stays";
    EXPECT_EQ(shown.allMessages(), std::string());
}

namespace {

// A card of a library page that makes something new on the timeline, and how to find what it made.
struct LibraryCardDrop {
    const char* name;
    int category;
    // The page's tab or folded section header pressed first, when the card lies behind one.
    const char* tab;
    const char* section;
    const char* card;
    // The start of what the drop made, or -1 when the project holds nothing of the kind.
    qint64 (*made)(const tesk::Project& project);
};

qint64 graphicStart(const tesk::Project& project)
{
    for (const tesk::TextClip& clip : project.texts) {
        if (tesk::isGraphic(clip))
            return clip.startMs;
    }
    return -1;
}

qint64 layerStart(const tesk::Project& project, const QString& kind)
{
    for (int i = 0; i < project.clips.size(); ++i) {
        const tesk::Clip& clip = project.clips.at(i);
        if (clip.id != QLatin1String("c1") && clip.trackKind() == kind)
            return project.startOf(i);
    }
    return -1;
}

qint64 codeAnimationStart(const tesk::Project& project)
{
    for (int i = 0; i < project.clips.size(); ++i) {
        if (!project.clips.at(i).codeAnimation.isEmpty())
            return project.startOf(i);
    }
    return -1;
}

const LibraryCardDrop kCardDrops[] = {
    {"AShapeOfTheStickerPage", 3, "libraryTab-sticker-1", nullptr, "libraryCardDrag-graphic-rectangle", graphicStart},
    {"ANewAdjustment", 7, nullptr, "newAdjustmentSection", "libraryCardDrag-new-adjustment-",
        [](const tesk::Project& project) { return layerStart(project, QStringLiteral("adjustment")); }},
    {"ANewCodeAnimation", 8, nullptr, nullptr, "libraryCardDrag-code-animation-new", codeAnimationStart},
};

void PrintTo(const LibraryCardDrop& drop, std::ostream* out)
{
    *out << drop.name;
}

class LibraryCardDrag : public ::testing::TestWithParam<LibraryCardDrop> { };

} // namespace

// A card of a library page dragged onto the timeline, past the end of the one clip, makes its
// item there, at the time under the pointer; one undo takes it away again.
TEST_P(LibraryCardDrag, MakesItsItemAtTheTimeUnderThePointer)
{
    const LibraryCardDrop& drop = GetParam();
    const QString video = tesk::testing::MediaFixtures::videoWithSound();
    ASSERT_FALSE(video.isEmpty());
    ShownProject shown(tesk::test::clipsEndToEnd(QStringLiteral("ways"), video, 1));
    ASSERT_NE(shown.window, nullptr);
    tesk::EditorController& editor = shown.run.editor;
    ASSERT_TRUE(shown.pressCategory(drop.category));
    if (drop.tab) {
        ASSERT_TRUE(shown.press(QString::fromLatin1(drop.tab)));
    }
    if (drop.section) {
        QQuickItem* folded = shown.run.item(QString::fromLatin1(drop.card));
        if (!folded || !folded->isVisible()) {
            ASSERT_TRUE(shown.press(QString::fromLatin1(drop.section) + QStringLiteral("Header")));
        }
    }
    QQuickItem* card = shown.shown(QString::fromLatin1(drop.card));
    ASSERT_NE(card, nullptr);
    ShownProject::reveal(card);
    tesk::test::nextFrame(shown.window);
    QQuickItem* clip = shown.shown(QStringLiteral("videoClipDrag-0"));
    ASSERT_NE(clip, nullptr);
    ASSERT_EQ(drop.made(shown.current()), -1);
    // Half the one clip's length past its end, on its row. The dragged block's leading edge
    // shows where the new item starts.
    const QPoint from = centreOf(card);
    const QPoint to = clip->mapToScene(QPointF(clip->width() * 1.5, clip->height() / 2)).toPoint();
    QTest::mousePress(shown.window, Qt::LeftButton, {}, from);
    for (int step = 1; step <= 10; ++step)
        QTest::mouseMove(shown.window, from + (to - from) * step / 10);
    QList<QQuickItem*> ghosts;
    tesk::test::collectItems(
        shown.window->contentItem(),
        [](QQuickItem* item) {
            return item->objectName().startsWith(QLatin1String("libraryCardGhost-"))
                && item->property("dragging").toBool();
        },
        &ghosts);
    ASSERT_EQ(ghosts.size(), 1) << "the card is dragged";
    QQuickItem* ghost = ghosts.first();
    const double msPerPixel = 800.0 / clip->width();
    const double edge = ghost->mapToScene(QPointF(0, 0)).x() - clip->mapToScene(QPointF(0, 0)).x();
    QTest::mouseRelease(shown.window, Qt::LeftButton, {}, to);

    ASSERT_TRUE(waitFor([&] { return drop.made(shown.current()) >= 0 && !editor.isBusy(); }, 60000));
    const tesk::Project project = shown.current();
    EXPECT_GT(edge, clip->width()) << "the block is past the clip's end";
    EXPECT_NEAR(double(drop.made(project)), edge * msPerPixel, 2 * msPerPixel + 1);
    EXPECT_EQ(project.clips.first().id, QStringLiteral("c1")) << "the clip already there stays";
    EXPECT_EQ(project.clips.first().startMs, 0);
    editor.undo();
    EXPECT_EQ(drop.made(shown.current()), -1) << "the drop is one undo step";
    EXPECT_EQ(shown.allMessages(), std::string());
}

INSTANTIATE_TEST_SUITE_P(Cards, LibraryCardDrag, ::testing::ValuesIn(kCardDrops),
    [](const ::testing::TestParamInfo<LibraryCardDrop>& info) { return std::string(info.param.name); });

// The matte overlay over the player: while the brush paints a cut-out of a still picture, a
// tinted preview shows what the strokes cover and nothing else; once applied, the box of the
// cut-out object frames the painted part, and dragging it moves the object.
TEST(WaysIn, TheMatteOverlayShowsTheBrushedCoverageThenTheAppliedObjectsBox)
{
    using tesk::testing::MediaFixtures;
    ASSERT_TRUE(MediaFixtures::make(QStringLiteral("ways-matte-still.png"),
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("testsrc=size=160x120:rate=1:duration=1"), QStringLiteral("-frames:v"),
            QStringLiteral("1")}));
    tesk::Project project;
    project.name = QStringLiteral("ways");
    project.positioned = true;
    tesk::Asset still;
    still.id = QStringLiteral("a");
    still.path = MediaFixtures::folder() + QStringLiteral("/ways-matte-still.png");
    still.durationMs = 3000;
    still.stillImage = true;
    still.frameRate = 25;
    still.width = 160;
    still.height = 120;
    project.assets = {still};
    tesk::Clip clip = tesk::makeClip(still.id, 0, 3000);
    clip.id = QStringLiteral("c1");
    clip.startMs = 0;
    project.clips = {clip};
    ShownProject shown(project);
    ASSERT_NE(shown.window, nullptr);
    shown.run.editor.seekTimeline(500);
    QQuickItem* area = cutoutBrushArea(shown);
    ASSERT_NE(area, nullptr) << "the brush paints on the player";
    shown.drag(area->mapToScene(QPointF(area->width() * 0.3, area->height() * 0.5)).toPoint(),
        area->mapToScene(QPointF(area->width() * 0.7, area->height() * 0.5)).toPoint());
    ASSERT_TRUE(waitFor([&] { return !cutoutStrokes(shown).isEmpty(); }, 60000));

    // The preview: tinted where the stroke went, clear far from it.
    QQuickItem* preview = shown.shown(QStringLiteral("matteDraftPreview"));
    ASSERT_NE(preview, nullptr);
    const QString prefix = QStringLiteral("data:image/png;base64,");
    ASSERT_TRUE(waitFor([&] { return preview->property("source").toString().startsWith(prefix); }, 60000));
    const QImage coverage = QImage::fromData(
        QByteArray::fromBase64(preview->property("source").toString().mid(prefix.size()).toLatin1()), "PNG");
    ASSERT_FALSE(coverage.isNull());
    const auto at = [&coverage](double x, double y) {
        return coverage.pixelColor(int(x * (coverage.width() - 1)), int(y * (coverage.height() - 1)));
    };
    for (const double x : {0.35, 0.5, 0.65}) {
        SCOPED_TRACE(x);
        const QColor covered = at(x, 0.5);
        EXPECT_GT(covered.alpha(), 0) << "under the stroke";
        EXPECT_LT(covered.alpha(), 255) << "the picture shows through";
        EXPECT_GT(covered.green(), covered.red()) << "a green tint";
    }
    for (const auto& corner :
        {std::pair{0.05, 0.05}, std::pair{0.95, 0.05}, std::pair{0.05, 0.95}, std::pair{0.5, 0.05}})
        EXPECT_EQ(at(corner.first, corner.second).alpha(), 0) << corner.first << ", " << corner.second;

    // Applied: the brush is put down, the preview goes and the object's box frames the stroke.
    ASSERT_TRUE(shown.press(QStringLiteral("applyCutout")));
    ASSERT_TRUE(
        waitFor([&] { return shown.current().clips.first().transform.visual.value("cutoutApplied").toBool(); }, 60000));
    QQuickItem* box = shown.shown(QStringLiteral("cutoutObjectBox"));
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(preview->isVisible());
    QQuickItem* editorItem = shown.run.item(QStringLiteral("previewMatteEditor"));
    ASSERT_NE(editorItem, nullptr);
    const QRectF frame = box->mapRectToItem(editorItem, QRectF(0, 0, box->width(), box->height()));
    const double width = editorItem->width();
    const double height = editorItem->height();
    EXPECT_LT(frame.left(), width * 0.3);
    EXPECT_GT(frame.left(), width * 0.1);
    EXPECT_GT(frame.right(), width * 0.7);
    EXPECT_LT(frame.right(), width * 0.9);
    EXPECT_NEAR(frame.center().y(), height * 0.5, height * 0.05);
    EXPECT_LT(frame.height(), height * 0.5) << "the stroke's height, not the picture's";

    // The box drags the object: a tenth of the frame to the right.
    const QPoint grab = centreOf(box);
    shown.drag(grab, grab + QPoint(int(width / 10), 0));
    ASSERT_TRUE(
        waitFor([&] { return shown.current().clips.first().transform.visual.value("cutoutX").toDouble() > 5; }, 60000));
    EXPECT_NEAR(shown.current().clips.first().transform.visual.value("cutoutX").toDouble(), 10, 2);
    EXPECT_EQ(shown.allMessages(), std::string());
}
