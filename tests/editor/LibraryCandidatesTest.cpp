// Library candidates without the controller: every kind's new clip or laid-over look, the lane
// it lands on (the drop plan's), the resource record, canvas pictures and the refusals.
#include "editor/Resources/LibraryCandidates.h"
#include "../support/TestFiles.h"
#include "../support/TestProject.h"
#include "EditorTestSupport.h"
#include "editor/Canvas/AdjustmentLayers.h"
#include "editor/Resources/LibraryDropPlan.h"
#include "editor/Text/TextLanes.h"
#include "model/settings/CodeAnimation.h"
#include "model/settings/GraphicStyle.h"
#include "model/settings/TextStyle.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace tesk {
namespace {

// Two video clips on the main lane, a text lane holding one caption.
Project editedProject()
{
    // Row numbers in the requests below rest on this layout: row 0 is the single text lane, and
    // rows from 1 on count through orderedTracks().
    Project project;
    project.positioned = true;
    project.assets.append(
        test::TestAsset(QStringLiteral("v"), QStringLiteral("/m/v.mp4")).lasting(20000).picture(640, 360).rate(30));
    Clip first = test::mainClip(QStringLiteral("v"), 0, 4000, 0);
    first.id = QStringLiteral("c1");
    // A grade of the clip's own, which a personal adjustment must remove and a LUT must leave at
    // 20.
    first.transform.visual.insert(QStringLiteral("gradeBrightness"), 20);
    Clip second = test::mainClip(QStringLiteral("v"), 0, 4000, 4000);
    second.id = QStringLiteral("c2");
    project.clips = {first, second};
    TextClip caption;
    caption.id = QStringLiteral("t1");
    caption.text = QStringLiteral("hello");
    caption.durationMs = 3000;
    caption.enabled = true;
    // Differs from the 90 in the personal text preset, so applying that preset is visible.
    caption.fontSize = 56;
    project.texts.append(caption);
    project.textTracks.append(TrackState());
    return project;
}

// Supplies what the builder asks its surroundings for: presets, catalogue, files and folders. Two
// of the callbacks capture this, so the fixture has to stay where it was constructed for as long
// as context is used.
struct CandidateFixture {
    QTemporaryDir project;
    QTemporaryDir cache;
    QTemporaryDir disk;
    QString stickerFile;
    LibraryCandidateContext context;
    QSet<QString> busy;

    CandidateFixture()
    {
        // Twice as wide as high, so the size test can tell whether the sticker keeps its
        // proportions.
        stickerFile = test::savedPicture(disk, QStringLiteral("wide.png"), QSize(1000, 500), Qt::red);
        context.playhead = 1000;
        // Looks at busy when called, so a test may add ids after the fixture is built.
        context.clipBusy = [this](const QString& id) { return busy.contains(id); };
        // Accepts any project, which leaves clipBusy as the callback that can turn a busy target
        // away.
        context.preservesBusyClips = [](const Project&) { return true; };
        // Has scaleX but no scaleY, to show that a property absent from the preset goes back to
        // its default.
        context.textPresets = {QVariantMap{
            {"id", "tp"}, {"name", "Bold"}, {"properties", QVariantMap{{"textFontSize", 90}, {"scaleX", 2.0}}}}};
        // Carries gradeAdjustmentLayer on purpose: it says what a clip is rather than how it
        // looks, and must not reach the clip it is applied to.
        context.adjustmentPresets = {QVariantMap{{"id", "ap"}, {"name", "Warm"},
            {"properties", QVariantMap{{"gradeTemperature", 30}, {"gradeAdjustmentLayer", false}}}}};
        context.luts = {QVariantMap{{"id", "lut"}, {"name", "Film"},
            {"properties", QVariantMap{{"gradeLutPath", "/luts/film.cube"}, {"gradeLutAmount", 80}}}}};
        // Stands in for the downloaded catalogue; an id it does not know gives an empty object.
        // The adj2 item has no definition, so a filter must also build from a resource without
        // properties.
        context.catalogueItem = [](const QString& id) {
            if (id == QLatin1String("adj"))
                return QJsonObject{{"id", id}, {"kind", "adjustment"}, {"version", "3"},
                    {"definition", QJsonObject{{"properties", QJsonObject{{"gradeContrast", 15}}}}}};
            if (id == QLatin1String("adj2"))
                return QJsonObject{{"id", id}, {"kind", "adjustment"}, {"version", "1"}};
            if (id == QLatin1String("st"))
                return QJsonObject{{"id", id}, {"kind", "sticker"}, {"version", "2"},
                    {"definition", QJsonObject{{"file", "s.png"}}}, {"metadata", QJsonObject{{"motion", 5}}}};
            if (id == QLatin1String("tx"))
                return QJsonObject{{"id", id}, {"kind", "textpreset"}, {"version", "1"},
                    {"definition", QJsonObject{{"properties", QJsonObject{{"textFontSize", 70}}}}}};
            if (id == QLatin1String("bub"))
                return QJsonObject{{"id", id}, {"kind", "bubble"}, {"version", "1"}};
            return QJsonObject();
        };
        context.resourceReady = [](const QString& id) { return id != QLatin1String("late"); };
        context.resourceName
            = [](const QJsonObject& item) { return QStringLiteral("Res ") + item.value("id").toString(); };
        // Resolves just the sticker's own file name. Any other pair gives an empty path.
        context.localFile = [this](const QString& id, const QString& path) {
            return id == QLatin1String("st") && path == QLatin1String("s.png") ? stickerFile : QString();
        };
        // The resource record keeps the folder of this path, not the manifest itself:
        // /cache/st/m.json is recorded as /cache/st.
        context.cacheManifest
            = [](const QString& id) { return QStringLiteral("/cache/") + id + QStringLiteral("/m.json"); };
        // Separate folders for project and cache, so a test can see which of them a build wrote
        // to.
        context.projectFolder = project.path();
        context.cacheRoot = cache.path();
        context.newText = QStringLiteral("The new text");
    }

    // The request is taken by value because a missing action is filled in as commit. A test that
    // wants a preview names the action itself.
    bool build(const Project& edited, QVariantMap request, LibraryCandidate& out)
    {
        if (!request.contains(QStringLiteral("action")))
            request.insert(QStringLiteral("action"), QStringLiteral("commit"));
        return buildLibraryCandidate(edited, request, context, out);
    }
};

// The pointer leads into the given project and is null when the id is absent. Building into the
// same candidate again can leave it dangling, so tests that need the clip longer copy it.
const TextClip* textOf(const Project& project, const QString& id)
{
    for (const TextClip& clip : project.texts)
        if (clip.id == id)
            return &clip;
    return nullptr;
}

const Clip* clipOf(const Project& project, const QString& id)
{
    for (const Clip& clip : project.clips)
        if (clip.id == id)
            return &clip;
    return nullptr;
}

TEST(LibraryCandidates, EveryKindMakesItsClipOnTheLaneTheDropPlanNames)
{
    CandidateFixture fixture;
    const Project edited = editedProject();
    // The text flag decides whether the result is looked up among texts or clips. The recorded
    // flag tells whether the request's id must appear under the library's resources.
    struct Case {
        const char* name;
        QVariantMap request;
        bool text;
        // A text clip's text, or a layer clip's library name.
        QString label;
        bool recorded;
    };
    // Catalogue items are recorded as resources; personal presets, local files and built-in kinds
    // are not. The filter row names c1 as its target and must still add a layer clip instead of
    // changing c1.
    const Case cases[] = {
        {"new text below the text lanes", {{"kind", "new-text"}, {"id", ""}, {"row", 4}}, true, "The new text", false},
        {"a personal text preset", {{"kind", "local-text"}, {"id", "tp"}, {"row", 0}, {"insertion", true}}, true,
            "Bold", false},
        {"a catalogue text preset", {{"kind", "textpreset"}, {"id", "tx"}, {"row", 1}}, true, "Res tx", true},
        {"a line shape", {{"kind", "graphic"}, {"id", "line"}, {"row", 1}}, true, "graphic", false},
        {"a catalogue sticker", {{"kind", "sticker"}, {"id", "st"}, {"row", 1}}, true, "Res st", true},
        {"a local sticker", {{"kind", "local-sticker"}, {"id", "imp"}, {"name", "Mine"}, {"row", 1}}, true, "Mine",
            false},
        {"a new adjustment layer", {{"kind", "new-adjustment"}, {"id", ""}, {"row", 1}}, false, "new-adjustment",
            false},
        {"a catalogue adjustment", {{"kind", "adjustment"}, {"id", "adj"}, {"row", 1}}, false, "Res adj", true},
        {"a filter", {{"kind", "filter"}, {"id", "adj"}, {"row", 1}, {"target", "c1"}}, false, "Res adj", true},
        {"a personal adjustment", {{"kind", "local-adjustment"}, {"id", "ap"}, {"row", 2}}, false, "Warm", false},
        {"a LUT", {{"kind", "local-lut"}, {"id", "lut"}, {"row", 1}}, false, "Film", false},
        {"a code animation", {{"kind", "code-animation"}, {"id", "new"}, {"row", 1}}, false, "code-animation", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QVariantMap request = c.request;
        // Differs from the playhead of 1000, so a start of 6000 shows that the requested time
        // wins.
        request.insert(QStringLiteral("time"), 6000);
        // The local sticker row has no file of its own and takes this one. The catalogue sticker
        // finds its file through localFile.
        request.insert(QStringLiteral("path"), fixture.stickerFile);
        // The drop area sends the plan's row and insertion with its commit.
        LibraryDropContext plan;
        plan.editing = true;
        plan.playhead = 1000;
        // The plan has to come first: its row and insertion replace the case's own values below,
        // and the candidate is then checked against that same plan.
        const QVariantMap planned = planLibraryDrop(edited, request, plan);
        ASSERT_TRUE(planned.value(QStringLiteral("valid")).toBool());
        request.insert(QStringLiteral("row"), planned.value(QStringLiteral("row")));
        request.insert(QStringLiteral("insertion"), planned.value(QStringLiteral("insertingTrack")));
        LibraryCandidate out;
        ASSERT_TRUE(fixture.build(edited, request, out));
        EXPECT_EQ(out.text, c.text);
        // Counted in the result, not in the input, because a new text lane pushes the rows of the
        // layers down by one.
        const int textRows = int(out.project.textTracks.size());
        if (c.text) {
            const TextClip* clip = textOf(out.project, out.selectId);
            ASSERT_NE(clip, nullptr);
            EXPECT_EQ(clip->startMs, 6000);
            EXPECT_EQ(clip->durationMs, 3000);
            EXPECT_EQ(clip->text, c.label);
            EXPECT_EQ(clip->lane, planned.value(QStringLiteral("row")).toInt()) << "the plan's row is the text lane";
            // The project starts with one text lane, so there are two exactly when the plan
            // inserts one.
            EXPECT_EQ(textRows, 1 + (planned.value(QStringLiteral("insertingTrack")).toBool() ? 1 : 0));
        } else {
            const Clip* clip = clipOf(out.project, out.selectId);
            ASSERT_NE(clip, nullptr);
            EXPECT_EQ(clip->startMs, 6000);
            // Layers start out 5000 ms long, against 3000 ms for text.
            EXPECT_EQ(clip->length(), 5000);
            const QList<TrackRef> order = out.project.orderedTracks();
            const int row = planned.value(QStringLiteral("row")).toInt();
            ASSERT_LT(row - textRows, order.size());
            // Rows count the text lanes first, so these are subtracted to get a position among the
            // tracks: row 1 with one text lane is order.at(0).
            EXPECT_EQ(order.at(row - textRows), (TrackRef{false, clip->lane})) << "the layer sits on the plan's row";
            EXPECT_EQ(out.project.library.value(clip->assetId).toObject().value("name").toString(), c.label);
            // The canvas asset has its own fixed length, independent of the 5000 ms of the clip
            // that uses it.
            EXPECT_EQ(out.project.asset(clip->assetId)->durationMs, kAdjustmentAssetMs);
        }
        EXPECT_EQ(
            out.project.library.value(QStringLiteral("resources")).toObject().contains(request.value("id").toString()),
            c.recorded);
        // Text kinds go into texts and leave the number of clips alone; layer kinds add exactly
        // one.
        EXPECT_EQ(out.project.clips.size(), edited.clips.size() + (c.text ? 0 : 1));
        EXPECT_TRUE(out.project.valid());
    }
}

// Without a target a build makes a new clip; the last three builds name a target and restyle the
// clip that is there. Each build starts again from edited, so no look carries over from the one
// before.
TEST(LibraryCandidates, EachKindCarriesItsLook)
{
    CandidateFixture fixture;
    const Project edited = editedProject();
    LibraryCandidate out;
    ASSERT_TRUE(fixture.build(edited, {{"kind", "graphic"}, {"id", "line"}, {"row", 1}}, out));
    QJsonObject visual = textOf(out.project, out.selectId)->transform.visual;
    EXPECT_EQ(visual.value("textShapeHeight").toInt(), 8);
    EXPECT_TRUE(visual.value("textShapeStrokeEnabled").toBool());
    EXPECT_EQ(visual.value("textShapeStrokeColor").toInt(), 16777215);

    ASSERT_TRUE(fixture.build(edited, {{"kind", "sticker"}, {"id", "st"}, {"row", 1}}, out));
    const TextClip sticker = *textOf(out.project, out.selectId);
    // The clip stores the resolved file, not the catalogue's "s.png".
    EXPECT_EQ(sticker.subtitle.value("graphic").toObject(),
        (QJsonObject{{"kind", "sticker"}, {"path", fixture.stickerFile}}));
    // The 1000 by 500 picture becomes 480 wide, and half of that, 240, high.
    EXPECT_EQ(sticker.transform.visual.value("textShapeWidth").toInt(), 480);
    EXPECT_EQ(sticker.transform.visual.value("textShapeHeight").toInt(), 240);
    // The true given as fallback makes a missing key fail: the fill has to be switched off
    // explicitly.
    EXPECT_FALSE(sticker.transform.visual.value("textShapeFillEnabled").toBool(true));
    const QJsonArray effects = sticker.transform.visual.value("clipEffects").toArray();
    ASSERT_EQ(effects.size(), 1) << "the sticker's studio motion";
    // Taken from the motion value 5 in the sticker's metadata.
    EXPECT_EQ(effects.at(0).toObject().value("type").toInt(), 5);
    EXPECT_EQ(out.project.library.value("resources").toObject().value("st").toObject(),
        (QJsonObject{{"version", "2"}, {"kind", "sticker"}, {"directory", "/cache/st"}}));

    ASSERT_TRUE(fixture.build(edited, {{"kind", "filter"}, {"id", "adj"}, {"row", 1}}, out));
    const Clip filter = *clipOf(out.project, out.selectId);
    EXPECT_TRUE(filter.filterLayer());
    EXPECT_EQ(filter.transform.visual.value("gradeContrast").toInt(), 15);
    EXPECT_EQ(out.project.asset(filter.assetId)->path, layerCanvasPath(fixture.project.path(), "Media/Filters"));
    // Compares the whole entry, so an additional key fails too. The filterResource id ties the
    // canvas asset to its filter.
    EXPECT_EQ(out.project.library.value(filter.assetId).toObject(),
        (QJsonObject{{"name", "Res adj"}, {"filterResource", "adj"}}));

    ASSERT_TRUE(fixture.build(edited, {{"kind", "code-animation"}, {"id", "3d"}, {"row", 1}}, out));
    const Clip code = *clipOf(out.project, out.selectId);
    // The expected document is the default 3D scene plus a frame rate, which equals the 30 of the
    // project's video.
    QJsonObject document = defaultScene3DAnimation();
    document.insert("fps", 30.0);
    EXPECT_EQ(code.codeAnimation, document);
    // A code animation is placed like the other layers but must not count as an adjustment layer.
    EXPECT_FALSE(code.adjustmentLayer());
    EXPECT_EQ(out.project.asset(code.assetId)->path, layerCanvasPath(fixture.project.path(), "Media/CodeAnimations"));

    // A text preset over a text clip: styles back to the defaults, then the preset's.
    ASSERT_TRUE(fixture.build(edited, {{"kind", "local-text"}, {"id", "tp"}, {"target", "t1"}}, out));
    EXPECT_EQ(out.selectId, QStringLiteral("t1"));
    const TextClip styled = *textOf(out.project, QStringLiteral("t1"));
    EXPECT_EQ(styled.fontSize, 90);
    EXPECT_EQ(styled.transform.scaleX, 2.0);
    EXPECT_EQ(styled.transform.scaleY, 1.0) << "absent from the preset";
    // The caption was restyled in place, with no second text added.
    EXPECT_EQ(out.project.texts.size(), 1);

    // A personal adjustment clears the clip's own grade; a LUT keeps it.
    ASSERT_TRUE(fixture.build(edited, {{"kind", "local-adjustment"}, {"id", "ap"}, {"target", "c1"}}, out));
    QJsonObject graded = clipOf(out.project, "c1")->transform.visual;
    EXPECT_FALSE(graded.contains("gradeBrightness"));
    EXPECT_EQ(graded.value("gradeTemperature").toInt(), 30);
    EXPECT_FALSE(graded.contains("gradeAdjustmentLayer")) << "identity keys are never written";
    // Starts from edited again, not from the result above, where the brightness of 20 is already
    // gone.
    ASSERT_TRUE(fixture.build(edited, {{"kind", "local-lut"}, {"id", "lut"}, {"target", "c1"}}, out));
    graded = clipOf(out.project, "c1")->transform.visual;
    EXPECT_EQ(graded.value("gradeBrightness").toInt(), 20);
    EXPECT_EQ(graded.value("gradeLutAmount").toInt(), 80);
}

// The asset count tells reuse from creation. It begins at 1 for the video, then reaches 2 with the
// shared adjustment canvas, 4 with two filters and 6 with two code animations.
TEST(LibraryCandidates, CanvasesAreReusedByUseAndPreviewsDrawUnderTheCache)
{
    CandidateFixture fixture;
    Project edited = editedProject();
    LibraryCandidate out;
    ASSERT_TRUE(fixture.build(edited, {{"kind", "new-adjustment"}, {"row", 1}}, out));
    // Input and output are the same candidate here and in the builds that follow, so the builder
    // must have read what it needs from the project before it overwrites out.
    ASSERT_TRUE(fixture.build(out.project, {{"kind", "new-adjustment"}, {"row", 1}, {"time", 12000}}, out));
    EXPECT_EQ(out.project.assets.size(), 2) << "one canvas asset for both adjustment layers";
    ASSERT_TRUE(fixture.build(out.project, {{"kind", "filter"}, {"id", "adj"}, {"row", 1}}, out));
    ASSERT_TRUE(fixture.build(out.project, {{"kind", "filter"}, {"id", "adj2"}, {"row", 1}}, out));
    EXPECT_EQ(out.project.assets.size(), 4) << "each filter resource has its canvas asset";
    ASSERT_TRUE(fixture.build(out.project, {{"kind", "code-animation"}, {"id", "new"}, {"row", 1}}, out));
    ASSERT_TRUE(fixture.build(out.project, {{"kind", "code-animation"}, {"id", "new"}, {"row", 1}}, out));
    EXPECT_EQ(out.project.assets.size(), 6) << "every code animation has an asset of its own";
    EXPECT_TRUE(QFileInfo::exists(fixture.project.filePath("Media/Adjustments/canvas.png")));

    // A fresh folder is needed because the commits above have already written canvases into the
    // first one, and the emptiness check would fail there.
    QTemporaryDir other;
    fixture.context.projectFolder = other.path();
    ASSERT_TRUE(fixture.build(edited, {{"kind", "new-adjustment"}, {"action", "preview"}, {"row", 1}}, out));
    EXPECT_TRUE(QFileInfo::exists(fixture.cache.filePath("LibraryPreview/canvas.png")));
    EXPECT_TRUE(QDir(other.path()).isEmpty()) << "a preview writes nothing into the project";
}

TEST(LibraryCandidates, ALayerBelowAllTracksIsLaneZeroAndLiftsTheOthers)
{
    CandidateFixture fixture;
    Project edited = editedProject();
    edited.videoLaneCount = 2;
    Clip upper = test::mainClip(QStringLiteral("v"), 0, 1000, 0);
    upper.id = QStringLiteral("up");
    upper.lane = 1;
    edited.clips.append(upper);
    // Locks the upper lane, which makes its state recognisable after the lanes have moved.
    edited.videoLaneStates.insert(1, TrackState{true, true, false, false});
    // Equal to the number of rows, so it points one past the last and means below all tracks.
    const int rows = int(edited.textTracks.size() + edited.orderedTracks().size());
    LibraryCandidate out;
    // Insertion is false, yet a lane must be added: the position below the last row has no lane to
    // land on.
    ASSERT_TRUE(fixture.build(edited, {{"kind", "new-adjustment"}, {"row", rows}, {"insertion", false}}, out));
    // The new layer takes lane 0, so c1 goes from 0 to 1, the upper clip from 1 to 2, and the lane
    // count from 2 to 3.
    EXPECT_EQ(clipOf(out.project, out.selectId)->lane, 0);
    EXPECT_EQ(clipOf(out.project, "c1")->lane, 1);
    EXPECT_EQ(clipOf(out.project, "up")->lane, 2);
    EXPECT_EQ(out.project.videoLaneCount, 3);
    EXPECT_TRUE(out.project.track(false, 2).locked) << "lane states move with their lanes";
    // The new bottom lane starts unlocked and inherits nothing from the lanes it lifted.
    EXPECT_FALSE(out.project.track(false, 0).locked);
}

TEST(LibraryCandidates, RefusalsChangeNothing)
{
    CandidateFixture fixture;
    const Project edited = editedProject();
    Project fullText = edited;
    // Fills the text lanes exactly to the limit, so one more insertion is the first that must be
    // refused.
    while (fullText.textTracks.size() < kMaxTextLanes)
        fullText.textTracks.append(TrackState());
    Project fullLanes = edited;
    fullLanes.videoLaneCount = kMaxVideoLanes;
    Project fullAssets = edited;
    // The full project is tried with a code animation because that kind needs an asset of its own
    // and cannot reuse a canvas.
    while (fullAssets.assets.size() < kMaxProjectAssets)
        fullAssets.assets.append(test::TestAsset(newId(), QStringLiteral("/m/x.mp4")).lasting(1000).rate(30));
    const QString pipe = fixture.disk.filePath(QStringLiteral("pipe.png"));
    // Opening a named pipe for reading normally waits for a writer, so a builder that opens the
    // file before checking its type would hang the test here instead of failing it.
    ASSERT_EQ(mkfifo(pipe.toLocal8Bit().constData(), 0600), 0);
    // Affects just the row that targets c1; the other requests do not name this clip.
    fixture.busy.insert(QStringLiteral("c1"));
    struct Case {
        const char* name;
        Project project;
        QVariantMap request;
    };
    const Case cases[] = {
        {"an unknown kind", edited, {{"kind", "video"}}},
        {"a negative time", edited, {{"kind", "new-text"}, {"time", -1}}},
        {"a missing preset", edited, {{"kind", "local-text"}, {"id", "gone"}}},
        {"a resource not downloaded", edited, {{"kind", "adjustment"}, {"id", "late"}}},
        {"a filter that is no adjustment", edited, {{"kind", "filter"}, {"id", "st"}}},
        {"256 text tracks", fullText, {{"kind", "new-text"}, {"row", 0}, {"insertion", true}}},
        {"32 video lanes", fullLanes, {{"kind", "new-adjustment"}, {"row", 1}, {"insertion", true}}},
        {"128 assets", fullAssets, {{"kind", "code-animation"}, {"id", "new"}, {"row", 1}}},
        {"no sticker file", edited, {{"kind", "local-sticker"}, {"path", "/nowhere/x.png"}}},
        {"a named pipe as sticker", edited, {{"kind", "local-sticker"}, {"path", pipe}}},
        {"a busy target", edited, {{"kind", "local-adjustment"}, {"id", "ap"}, {"target", "c1"}}},
        {"a kind that takes no target", edited, {{"kind", "new-text"}, {"target", "t1"}}},
        {"a free polygon without points", edited, {{"kind", "graphic"}, {"id", "custom"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new candidate per row keeps one case's output out of the next.
        LibraryCandidate out;
        EXPECT_FALSE(fixture.build(c.project, c.request, out));
    }
    // With 256 text tracks a free existing lane still takes the text.
    LibraryCandidate out;
    // Lane 5 already exists and no insertion is asked for, so the limit on text lanes does not
    // come into play.
    EXPECT_TRUE(fixture.build(fullText, {{"kind", "new-text"}, {"row", 5}, {"insertion", false}}, out));
}

TEST(LibraryCandidates, PresetLookupAndTextPresetDefaults)
{
    const QVariantList list{QVariantMap{{"id", "a"}, {"name", "first"}}, QVariantMap{{"id", "a"}, {"name", "second"}}};
    // With a duplicate id the first entry in the list wins. An id that is not there gives an empty
    // map, not an error.
    EXPECT_EQ(preset(list, "a").value("name").toString(), QStringLiteral("first"));
    EXPECT_TRUE(preset(list, "b").isEmpty());
    TextClip clip;
    // Keyframes for x and for opacity are treated differently: replacing the text style drops the
    // x keys with the position they animate and keeps the opacity keys.
    clip.transform.visual.insert(QStringLiteral("keys"), QJsonObject{{"x", QJsonArray{}}, {"opacity", QJsonArray{}}});
    clip.transform.x = 50;
    // The preset sets y alone, so x falls from 50 back to 0 and the font size returns to its
    // default. A property the style does not know is left out instead of being stored.
    replaceText(clip, QJsonObject{{"y", 12.0}, {"unknown", 1}});
    EXPECT_EQ(clip.fontSize, textStyleDefaults().value("textFontSize").toDouble());
    EXPECT_EQ(clip.transform.x, 0.0);
    EXPECT_EQ(clip.transform.y, 12.0);
    EXPECT_EQ(clip.transform.visual.value("keys").toObject(), (QJsonObject{{"opacity", QJsonArray{}}}));
    EXPECT_FALSE(clip.transform.visual.contains("unknown"));
}

} // namespace
} // namespace tesk
