/*
 * Checks how a selection of clips, audio clips and texts is condensed into one summary, and how
 * that summary decides which inspector pages appear. The first table runs summarizeSelection on a
 * shared sample project, with optional changes per row, and compares chosen keys of the resulting
 * map. Two further tests cover the accepted volume range and the writing of one volume to the
 * whole selection. The page tests skip the project and fill in summary fields by hand, so they pin
 * the choice of pages apart from the way the fields are computed.
 */
#include "editor/Selection/SelectionSummary.h"

#include "EditorTestSupport.h"

#include <QJsonArray>
#include <functional>
#include <gtest/gtest.h>

namespace tesk {
namespace {

// Clips 0-5 over assets 0-5: 0, 1 plain video; 2 adjustment; 3 filter; 4 a
// code animation; 5 a compound clip. Audio a0 (ordinary), a1 (detached).
// Texts: plain, graphic, auto subtitle, imported subtitle.
Project summaryProject()
{
    Project project = projectWithClips(6);
    // The adjustment flag alone makes an adjustment layer. A filter carries this flag and the
    // filter flag together, which is why the filter row expects both hasAdjustment and hasFilter.
    project.clips[2].transform.visual.insert(QStringLiteral("gradeAdjustmentLayer"), true);
    project.clips[3].transform.visual.insert(QStringLiteral("gradeAdjustmentLayer"), true);
    project.clips[3].transform.visual.insert(QStringLiteral("gradeFilterLayer"), true);
    project.clips[4].codeAnimation.insert(QStringLiteral("source"), QStringLiteral("export default 1"));
    // What makes clip 5 a compound is the library entry of its asset, not anything stored on the
    // clip itself.
    project.library.insert(QStringLiteral("asset-5"), QJsonObject{{QStringLiteral("virtualCompound"), true}});
    project.music = {musicClip(QStringLiteral("a0"), QStringLiteral("asset-0"), 0, 3000),
        musicClip(QStringLiteral("a1"), QStringLiteral("asset-1"), 4000, 3000)};
    // Detached audio is still counted as a selected audio clip, but the row that selects a1
    // expects neither volume nor audio parameters for it.
    project.music[1].audioSettings.insert(QStringLiteral("detached"), true);
    // Ids are given explicitly because a selection names texts by id, while it names clips and
    // audio by index.
    const auto text = [](const QString& id, const QJsonObject& subtitle) {
        TextClip clip;
        clip.id = id;
        clip.durationMs = 1000;
        clip.subtitle = subtitle;
        return clip;
    };
    // The `subtitle` object tells the four texts apart: empty for plain text, a `graphic` object
    // for a shape, and an `auto` or `imported` flag for the two kinds of subtitle.
    project.texts = {text(QStringLiteral("plain"), {}),
        text(QStringLiteral("shape"), {{QStringLiteral("graphic"), QJsonObject{{QStringLiteral("kind"), 1}}}}),
        text(QStringLiteral("auto"), {{QStringLiteral("auto"), true}}),
        text(QStringLiteral("imported"), {{QStringLiteral("imported"), true}})};
    // Gives the texts a lane, which the row for a locked text lane then locks through
    // textTracks[0].
    project.textTracks = {TrackState{}};
    return project;
}

// `expected` lists just the keys a row is about; keys left out are not compared for that row.
// `setup` may stay empty, and otherwise changes the project or the context before the summary is
// made.
struct SummaryRow {
    const char* name;
    SelectionLists lists;
    QVariantMap expected;
    std::function<void(Project&, SelectionSummaryContext&)> setup = {};
};

// Builds a mask list with one rectangle per id. Two calls with the same ids give arrays that are
// equal by content, which the mask rows depend on.
QJsonArray shapes(const QStringList& ids)
{
    QJsonArray list;
    for (const QString& id : ids)
        list.append(QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("type"), QStringLiteral("rect")}});
    return list;
}

// The index lists of a row are {clips, audio, texts}. Stale clip and audio indices are left out of
// the counts, so {0, 17} with audio {9} counts 1, whereas an unknown text id is still counted.
TEST(SelectionSummary, SummarisesEachKindOfSelection)
{
    const QString v = QStringLiteral("videoCount");
    const QList<SummaryRow> rows = {
        {"emptySelection", {},
            {{v, 0}, {"audioCount", 0}, {"textCount", 0}, {"count", 0}, {"transformSupported", false},
                {"videoOnly", false}, {"volumeSupported", false}, {"audioParameters", false}, {"locked", false},
                {"maskCompatible", false}, {"grouped", false}, {"volume", 1.0}, {"mixedVolume", false}}},
        {"twoPlainClips", {{0, 1}, {}, {}},
            {{v, 2}, {"count", 2}, {"transformSupported", true}, {"videoOnly", true}, {"adjustmentOnly", false},
                {"volumeSupported", true}, {"audioParameters", true}, {"maskCompatible", true},
                {"codeAnimationOnly", false}}},
        {"staleIndicesSkipped", {{0, 17}, {9}, {}}, {{v, 1}, {"audioCount", 0}, {"count", 1}}},
        {"clipAndTextMixed", {{0}, {}, {QStringLiteral("plain")}},
            {{"count", 2}, {"textCount", 1}, {"transformSupported", false}, {"videoOnly", false},
                {"volumeSupported", false}, {"audioParameters", false}, {"graphicOnly", false},
                {"subtitleOnly", false}}},
        {"clipAndAudioMixed", {{0}, {0}, {}},
            {{"count", 2}, {"audioCount", 1}, {"transformSupported", false}, {"volumeSupported", true},
                {"audioParameters", true}}},
        {"filterLayer", {{3}, {}, {}},
            {{"adjustmentOnly", true}, {"filterOnly", true}, {"hasAdjustment", true}, {"hasFilter", true}}},
        {"adjustmentLayer", {{2}, {}, {}},
            {{"adjustmentOnly", true}, {"filterOnly", false}, {"hasAdjustment", true}, {"hasFilter", false}}},
        {"adjustmentAndPlain", {{0, 2}, {}, {}},
            {{"adjustmentOnly", false}, {"filterOnly", false}, {"hasAdjustment", true}}},
        {"codeAnimation", {{4}, {}, {}}, {{"codeAnimationOnly", true}, {"videoOnly", false}}},
        {"codeAnimationWithAnother", {{0, 4}, {}, {}}, {{"codeAnimationOnly", false}}},
        {"compound", {{5}, {}, {}},
            {{"hasCompound", true}, {"volumeSupported", true}, {"audioParameters", false}, {"videoOnly", true}}},
        {"detachedAudioClip", {{}, {1}, {}}, {{"volumeSupported", false}, {"audioParameters", false}}},
        {"detachedSoundOfAClip", {{0}, {}, {}}, {{"volumeSupported", false}, {"audioParameters", false}},
            [](Project& p, SelectionSummaryContext&) {
                // The flag on a video clip has the same effect as on an audio clip: its sound has
                // moved away, so there is no volume to offer although the clip remains a video.
                p.clips[0].audioSettings.insert(QStringLiteral("detached"), true);
            }},
        {"stillImageClip", {{0}, {}, {}}, {{"videoOnly", false}, {"volumeSupported", false}},
            [](Project& p, SelectionSummaryContext&) { p.assets[0].stillImage = true; }},
        {"missingAsset", {{0}, {}, {}}, {{"videoOnly", false}, {"volumeSupported", false}},
            [](Project& p, SelectionSummaryContext&) { p.clips[0].assetId = QStringLiteral("gone"); }},
        {"stillImageAudioClip", {{}, {0}, {}}, {{"volumeSupported", true}, {"audioParameters", false}},
            [](Project& p, SelectionSummaryContext&) { p.assets[0].stillImage = true; }},
        {"graphicOnly", {{}, {}, {QStringLiteral("shape")}},
            {{"graphicOnly", true}, {"hasGraphic", true}, {"subtitleOnly", false}, {"volumeSupported", false}}},
        {"subtitles", {{}, {}, {QStringLiteral("auto"), QStringLiteral("imported")}},
            {{"subtitleOnly", true}, {"graphicOnly", false}, {"hasGraphic", false}, {"textCount", 2}}},
        {"subtitleAndPlainText", {{}, {}, {QStringLiteral("auto"), QStringLiteral("plain")}},
            {{"subtitleOnly", false}}},
        {"unknownTextIdCounted", {{}, {}, {QStringLiteral("nope")}}, {{"textCount", 1}, {"count", 1}}},
        {"grouped", {{}, {}, {QStringLiteral("plain")}}, {{"grouped", true}},
            [](Project& p, SelectionSummaryContext&) { p.texts[0].groupId = QStringLiteral("g"); }},
        {"lockedTextLane", {{}, {}, {QStringLiteral("plain")}}, {{"locked", true}, {"processing", false}},
            [](Project& p, SelectionSummaryContext&) { p.textTracks[0].locked = true; }},
        {"lockedAudioLane", {{}, {0}, {}}, {{"locked", true}},
            [](Project& p, SelectionSummaryContext&) { p.track(true, 1).locked = true; }},
        {"busyVisualProcessing", {{0, 1}, {}, {}},
            {{"processing", true}, {"locked", true}, {"visualProcessingOnly", true}},
            [](Project&, SelectionSummaryContext& c) {
                // Both clips are selected but only clip-0 has a recorded operation. A clip without
                // one does not prevent visualProcessingOnly, while being busy is enough to report
                // the selection as locked.
                c.busy = true;
                c.operationKinds.insert(QStringLiteral("clip-0"), QStringLiteral("visualProcessing"));
            }},
        {"busyWithAnotherKind", {{0, 1}, {}, {}},
            {{"processing", true}, {"locked", true}, {"visualProcessingOnly", false}},
            [](Project&, SelectionSummaryContext& c) {
                c.busy = true;
                c.operationKinds.insert(QStringLiteral("clip-0"), QStringLiteral("visualProcessing"));
                // One selected clip with a different kind of operation is enough to turn
                // visualProcessingOnly off; compare the row above, where clip-1 has none.
                c.operationKinds.insert(QStringLiteral("clip-1"), QStringLiteral("separation"));
            }},
        {"busyOnALockedTrack", {{0}, {}, {}}, {{"visualProcessingOnly", false}, {"locked", true}},
            [](Project& p, SelectionSummaryContext& c) {
                c.busy = true;
                c.operationKinds.insert(QStringLiteral("clip-0"), QStringLiteral("visualProcessing"));
                // The operation kind would allow visualProcessingOnly here. The track's own lock
                // overrules it, so a lock caused by processing can be told from one set on the
                // track.
                p.videoTrack.locked = true;
            }},
        {"volumeWithinTolerance", {{0, 1}, {}, {}}, {{"volume", 1.0}, {"mixedVolume", false}},
            [](Project& p, SelectionSummaryContext&) { p.clips[1].volume = 1.0000005; }},
        {"mixedVolumeTakesTheFirstClip", {{0, 1}, {0}, {}}, {{"volume", 1.0}, {"mixedVolume", true}},
            [](Project& p, SelectionSummaryContext&) { p.clips[1].volume = 0.5; }},
        {"audioVolumeWithoutClips", {{}, {0}, {}}, {{"volume", 0.25}, {"mixedVolume", false}},
            [](Project& p, SelectionSummaryContext&) { p.music[0].volume = 0.25; }},
        {"mixedAudioVolumes", {{}, {0, 1}, {}}, {{"volume", 0.25}, {"mixedVolume", true}},
            [](Project& p, SelectionSummaryContext&) { p.music[0].volume = 0.25; }},
        {"sameMaskShapes", {{0, 1}, {}, {}}, {{"maskCompatible", true}},
            [](Project& p, SelectionSummaryContext&) {
                // The two lists are built separately, so the match has to come from comparing
                // their contents.
                p.clips[0].transform.visual.insert(QStringLiteral("maskShapes"), shapes({QStringLiteral("m")}));
                p.clips[1].transform.visual.insert(QStringLiteral("maskShapes"), shapes({QStringLiteral("m")}));
            }},
        {"differentMaskShapes", {{0, 1}, {}, {}}, {{"maskCompatible", false}},
            [](Project& p, SelectionSummaryContext&) {
                // Clip 1 has no mask list at all, and that counts as different from a list with
                // one shape.
                p.clips[0].transform.visual.insert(QStringLiteral("maskShapes"), shapes({QStringLiteral("m")}));
            }},
        {"gradeMaskScope", {{0, 1}, {}, {}}, {{"maskCompatible", false}},
            [](Project& p, SelectionSummaryContext& c) {
                // The context chooses which mask list is compared. The maskShapes lists below are
                // equal and would pass under their own key; only clip 1 has gradeMaskShapes, so
                // the result is false.
                c.maskKey = QStringLiteral("gradeMaskShapes");
                p.clips[0].transform.visual.insert(QStringLiteral("maskShapes"), shapes({QStringLiteral("m")}));
                p.clips[1].transform.visual.insert(QStringLiteral("maskShapes"), shapes({QStringLiteral("m")}));
                p.clips[1].transform.visual.insert(QStringLiteral("gradeMaskShapes"), shapes({QStringLiteral("g")}));
            }},
    };

    // Collects the keys that rows have compared, for the completeness check after the loop.
    QStringList checked;
    for (const SummaryRow& row : rows) {
        Project project = summaryProject();
        SelectionSummaryContext context;
        // An empty std::function throws when called, so rows without a setup must be skipped here.
        if (row.setup)
            row.setup(project, context);
        const QVariantMap summary = summarizeSelection(project, row.lists, context).toMap();
        // The size is fixed as well as the values: a key added to the summary needs a new count
        // here and a row that expects it.
        EXPECT_EQ(summary.size(), 24) << row.name;
        for (auto it = row.expected.cbegin(); it != row.expected.cend(); ++it) {
            // A missing key would otherwise read as an invalid QVariant and give a confusing
            // mismatch. A failure here ends the whole test, so later rows do not run.
            ASSERT_TRUE(summary.contains(it.key())) << row.name << " " << it.key().toStdString();
            EXPECT_EQ(summary.value(it.key()), it.value()) << row.name << " " << it.key().toStdString();
            checked.append(it.key());
        }
    }
    // Every key of the summary is pinned by some row.
    const QVariantMap keys = summarizeSelection(summaryProject(), {}, {}).toMap();
    // The map has the same number of keys for every row above, so an empty selection is enough to
    // list them.
    for (auto it = keys.cbegin(); it != keys.cend(); ++it)
        EXPECT_TRUE(checked.contains(it.key())) << it.key().toStdString();
}

struct VolumeRow {
    const char* name;
    double volume;
    bool accepted;
};

TEST(SelectionSummary, AcceptsVolumesFromSilenceToFourTimes)
{
    // Both ends of the range are accepted: 0.0 and 4.0 pass, 4.01 and -0.01 do not. NaN and
    // infinity need rows of their own because NaN fails every ordered comparison, so a test
    // written as "below 0 or above 4" would let it through.
    const QList<VolumeRow> rows = {
        {"silence", 0.0, true},
        {"unity", 1.0, true},
        {"upperEdge", 4.0, true},
        {"justAbove", 4.01, false},
        {"negative", -0.01, false},
        {"notANumber", std::nan(""), false},
        {"infinite", INFINITY, false},
    };
    for (const VolumeRow& row : rows)
        EXPECT_EQ(acceptableVolume(row.volume), row.accepted) << row.name;
}

TEST(SelectionSummary, VolumeReachesEverySelectedClipAndAudioClip)
{
    const Project project = summaryProject();
    // Index 40 lies past the six clips and must be skipped without stopping the rest. The text id
    // in the same selection must not get in the way either.
    const Project changed = withSelectionVolume(project, {{1, 40}, {0}, {QStringLiteral("plain")}}, 2.5);
    EXPECT_EQ(changed.clips.at(1).volume, 2.5);
    // Clip 0 and audio clip 1 are not selected, so both keep the volume of 1.0 they started with.
    EXPECT_EQ(changed.clips.at(0).volume, 1.0);
    EXPECT_EQ(changed.music.at(0).volume, 2.5);
    EXPECT_EQ(changed.music.at(1).volume, 1.0);
}

} // namespace

namespace {

// A summary with the fields a row sets.
SelectionSummary summary(std::function<void(SelectionSummary&)> set)
{
    // Fields that `set` leaves alone keep their defaults, so a row shows only what matters to it.
    // Nothing checks that the combination could come from a real selection.
    SelectionSummary value;
    set(value);
    return value;
}

// Keeps the order of the pages, so the comparisons below pin the order of the tabs as well as
// their presence.
QStringList pageIds(const SelectionSummary& value)
{
    QStringList ids;
    for (const InspectorPage& page : value.pages())
        ids << page.id;
    return ids;
}

} // namespace

TEST(SelectionSummary, TheInspectorsPagesFollowWhatIsSelected)
{
    // The starting point for the video rows. It leaves volumeSupported unset, yet one such video
    // is still expected to have an audio page; with two videos that page appears only in the row
    // that sets the volume and parameter fields.
    const auto video = [](SelectionSummary& s) {
        s.videoCount = 1;
        s.transformSupported = true;
        s.videoOnly = true;
    };
    // Holds `video` by reference, which is sound because both lambdas live until the end of the
    // test and `summary` calls its argument at once.
    const auto twoVideos = [&video](SelectionSummary& s) {
        video(s);
        s.videoCount = 2;
    };
    const struct {
        const char* reason;
        SelectionSummary value;
        QStringList ids;
    } rows[] = {
        {"nothing selected shows the project", {}, {}},
        {"a video has its sound", summary(video), {"picture", "audio", "speed", "animation", "effects", "grading"}},
        {"a still image has no sound", summary([&video](SelectionSummary& s) {
             // videoOnly is what separates a still image from a video with sound; the summary rows
             // above report it as false for a still image.
             video(s);
             s.videoOnly = false;
         }),
            {"picture", "speed", "animation", "effects", "grading"}},
        {"a code animation has its code and no speed", summary([](SelectionSummary& s) {
             // videoOnly stays unset as it does for a still image, and codeAnimationOnly then
             // replaces the speed page with the code page.
             s.videoCount = 1;
             s.transformSupported = true;
             s.codeAnimationOnly = true;
         }),
            {"picture", "animation", "effects", "grading", "code"}},
        {"an audio clip", summary([](SelectionSummary& s) {
             s.audioCount = 1;
             s.volumeSupported = true;
         }),
            {"audio", "speed"}},
        {"a filter is its own page", summary([](SelectionSummary& s) {
             // A filter is an adjustment layer too, so all these fields are set together.
             // filterOnly has to win, or the grading page of a plain adjustment layer would show.
             s.videoCount = 1;
             s.transformSupported = s.adjustmentOnly = s.filterOnly = s.hasFilter = s.hasAdjustment = true;
         }),
            {"filter"}},
        {"a filter among others has none", summary([](SelectionSummary& s) {
             // hasFilter without filterOnly means the filter is mixed with other clips. No page
             // suits them all, not even the picture and grading pages that two plain videos share.
             s.videoCount = 2;
             s.transformSupported = s.hasFilter = s.hasAdjustment = true;
         }),
            {}},
        {"an adjustment layer is graded only", summary([](SelectionSummary& s) {
             s.videoCount = 1;
             s.transformSupported = s.adjustmentOnly = s.hasAdjustment = true;
         }),
            {"grading"}},
        {"two videos share the picture and the grade", summary(twoVideos), {"picture", "grading"}},
        {"two videos with sound share it too", summary([&twoVideos](SelectionSummary& s) {
             twoVideos(s);
             s.volumeSupported = s.audioParameters = true;
         }),
            {"picture", "grading", "audio"}},
        {"two audio clips", summary([](SelectionSummary& s) {
             s.audioCount = 2;
             s.volumeSupported = s.audioParameters = true;
         }),
            {"audio"}},
        {"two texts", summary([](SelectionSummary& s) { s.textCount = 2; }), {"text"}},
        {"two graphics", summary([](SelectionSummary& s) {
             s.textCount = 2;
             s.graphicOnly = s.hasGraphic = true;
         }),
            {"graphic"}},
        {"a text beside a video shares only its placement", summary([](SelectionSummary& s) {
             // transformSupported is left unset because the summary reports false for a clip and a
             // text selected together.
             s.textCount = 1;
             s.videoCount = 1;
         }),
            {}},
        {"a text", summary([](SelectionSummary& s) { s.textCount = 1; }), {"text", "animation", "tracking", "speech"}},
        {"a subtitle cue opens on its cue", summary([](SelectionSummary& s) {
             // The subtitle page comes first and the text pages follow unchanged, so the cue is
             // what the inspector opens on.
             s.textCount = 1;
             s.subtitleOnly = true;
         }),
            {"subtitle", "text", "animation", "tracking", "speech"}},
        {"a graphic is not read aloud", summary([](SelectionSummary& s) {
             // Compared with a plain text, the graphic page replaces the text page and the speech
             // page is dropped.
             s.textCount = 1;
             s.graphicOnly = s.hasGraphic = true;
         }),
            {"graphic", "animation", "tracking"}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(pageIds(row.value), row.ids) << row.reason;
}

TEST(SelectionSummary, PagesKeepTheTabLabelsTheInterfaceShows)
{
    SelectionSummary video;
    video.videoCount = 1;
    video.transformSupported = video.videoOnly = true;
    QStringList labels;
    for (const InspectorPage& page : video.pages())
        labels << page.label;
    // Labels are compared in page order, matching picture, audio, speed, animation, effects and
    // grading from the table above. The map form of a page holds exactly an id and a label.
    EXPECT_EQ(labels, (QStringList{"画面", "音频", "变速", "动画", "特效", "调整"}));
    EXPECT_EQ(video.pages().first().toMap(), (QVariantMap{{"id", "picture"}, {"label", "画面"}}));
}

} // namespace tesk
