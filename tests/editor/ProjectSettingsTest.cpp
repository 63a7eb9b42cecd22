/*
 * Tests how a project's stored settings and tracks are turned into the maps and texts that the
 * interface reads. Most tests fill a Project by hand, often through the JSON in its library, and
 * compare single entries of the resulting map. Absent or mistyped settings must give defaults, and
 * indexes outside the lists must give empty results. The last test repeats the source name rules
 * through an opened editor, where selections change by calls.
 */
#include "editor/Project/ProjectSettings.h"
#include "EditorTestSupport.h"
#include "editor/Lists/ClipLists.h"
#include "editor/Selection/SelectionModel.h"

#include <gtest/gtest.h>

using namespace tesk;

namespace {

// Uses the same names for each project, so differences between two maps come from the project
// alone. The empty second text is what the folder entry shows.
QVariantMap info(const Project& project)
{
    return projectInfoMap(project, ProjectInfoContext{QStringLiteral("旅行"), QString(), QStringLiteral("主时间线")});
}

TEST(ProjectSettings, AbsentOrMistypedSettingsReadAsDefaults)
{
    Project project;
    // The group exists but holds one value of the wrong type. This covers both cases at once:
    // freeLayers is mistyped and the other settings are absent. Its default is true, so reading
    // the text "no" as false would be noticed.
    project.library.insert(
        QStringLiteral("projectSettings"), QJsonObject{{QStringLiteral("freeLayers"), QStringLiteral("no")}});
    const QVariantMap map = info(project);
    EXPECT_EQ(map.size(), 16);
    EXPECT_EQ(map.value(QStringLiteral("colorSpace")).toString(), QStringLiteral("Rec.709 SDR"));
    EXPECT_FALSE(map.value(QStringLiteral("floatPipeline")).toBool());
    // The map carries the text shown to the user, not the stored word; code that needs the mode
    // reads copyMedia.
    EXPECT_EQ(map.value(QStringLiteral("importMode")).toString(), QStringLiteral("保留在原有位置"));
    EXPECT_FALSE(map.value(QStringLiteral("copyMedia")).toBool());
    EXPECT_TRUE(map.value(QStringLiteral("freeLayers")).toBool()) << "a string reads as the default";
    EXPECT_EQ(map.value(QStringLiteral("proxyMode")).toString(), QStringLiteral("关闭（原始素材）"));
    EXPECT_EQ(map.value(QStringLiteral("ratioLabel")).toString(), QStringLiteral("适应"));
    EXPECT_EQ(map.value(QStringLiteral("resolutionMode")).toString(), QStringLiteral("auto"));
    EXPECT_EQ(map.value(QStringLiteral("folder")).toString(), QString());
}

TEST(ProjectSettings, ImportModeIsCopyOnlyInExactCase)
{
    struct Row {
        const char* mode;
        bool copy;
    };
    // Anything but the exact word "copy" falls back to leaving media in place. The proxy switch is
    // on in each row, so its text must not depend on the import mode.
    for (const Row& row : {Row{"copy", true}, Row{"Copy", false}, Row{"COPY", false}, Row{"reference", false}}) {
        Project project;
        project.library.insert(QStringLiteral("projectSettings"),
            QJsonObject{
                {QStringLiteral("importMode"), QString::fromLatin1(row.mode)}, {QStringLiteral("proxyEnabled"), true}});
        const QVariantMap map = info(project);
        EXPECT_EQ(map.value(QStringLiteral("copyMedia")).toBool(), row.copy) << row.mode;
        EXPECT_EQ(map.value(QStringLiteral("importMode")).toString(),
            row.copy ? QStringLiteral("复制进工程素材目录") : QStringLiteral("保留在原有位置"))
            << row.mode;
        EXPECT_EQ(map.value(QStringLiteral("proxyMode")).toString(), QStringLiteral("已开启"));
    }
}

TEST(ProjectSettings, TimelineEntryOfTheOpenTimelineOnly)
{
    Project project;
    // Both timelines have an entry with a different label, so reading the main one by mistake
    // would give 1:1.
    project.timelineId = QStringLiteral("t2");
    project.library.insert(QStringLiteral("projectSettings"),
        QJsonObject{{QStringLiteral("timelines"),
            QJsonObject{{QStringLiteral("main"), QJsonObject{{QStringLiteral("ratioLabel"), QStringLiteral("1:1")}}},
                {QStringLiteral("t2"),
                    QJsonObject{{QStringLiteral("ratioLabel"), QStringLiteral("16:9")},
                        {QStringLiteral("resolutionMode"), QStringLiteral("custom")}}}}}});
    const ProjectSettings settings = readProjectSettings(project);
    EXPECT_EQ(settings.ratioLabel, QStringLiteral("16:9"));
    EXPECT_EQ(settings.resolutionMode, QStringLiteral("custom"));
}

// The ratio is the canvas size divided by its greatest common divisor, not the nearest familiar
// name. 1920 by 1080 shares 120 and gives 16:9, while 2560 by 1080 shares only 40 and gives 64:27.
TEST(ProjectSettings, RatioAndResolutionTexts)
{
    struct Row {
        int width, height;
        const char* ratio;
        const char* resolution;
    };
    const Row rows[] = {{1920, 1080, "16:9", "1920 × 1080"}, {1080, 1920, "9:16", "1080 × 1920"},
        {1000, 1000, "1:1", "1000 × 1000"}, {1280, 720, "16:9", "1280 × 720"}, {2560, 1080, "64:27", "2560 × 1080"}};
    for (const Row& row : rows) {
        Project project;
        project.canvasWidth = row.width;
        project.canvasHeight = row.height;
        const QVariantMap map = info(project);
        EXPECT_EQ(map.value(QStringLiteral("ratio")).toString(), QString::fromLatin1(row.ratio)) << row.width;
        EXPECT_EQ(map.value(QStringLiteral("resolution")).toString(), QString::fromUtf8(row.resolution));
    }
    // A width of 0 must not divide by zero: the common divisor of 0 and 500 is 500, which gives
    // 0:1.
    EXPECT_EQ(canvasRatioText(0, 500), QStringLiteral("0:1"));
}

TEST(ProjectSettings, MusicSettingsOfTheSelectedMusicClip)
{
    Project project = projectWithClips(1);
    // Index 0 is already out of range here, since the project has no music yet.
    EXPECT_TRUE(musicSettingsMap(project, 0).isEmpty());
    MusicClip music = musicClip(QStringLiteral("m"), QStringLiteral("asset-0"), 2000, 5000);
    music.fadeOutMs = 300;
    project.music.append(music);
    // Gives the asset a library name that differs from its file name, so the name check can tell
    // the two sources apart.
    project.library.insert(QStringLiteral("asset-0"), QJsonObject{{QStringLiteral("name"), QStringLiteral("歌")}});
    const QVariantMap map = musicSettingsMap(project, 0);
    EXPECT_EQ(map.size(), 8);
    EXPECT_EQ(map.value(QStringLiteral("name")).toString(), QStringLiteral("clip-0.mp4")) << "file name, not library";
    EXPECT_EQ(map.value(QStringLiteral("duration")).toLongLong(), 10000);
    EXPECT_EQ(map.value(QStringLiteral("start")).toLongLong(), 2000);
    EXPECT_EQ(map.value(QStringLiteral("fadeOut")).toLongLong(), 300);
    EXPECT_TRUE(musicSettingsMap(project, -1).isEmpty());
    EXPECT_TRUE(musicSettingsMap(project, 1).isEmpty());
}

// Covers who is heard when the main video and audio tracks are muted, hidden or soloed. Solo on
// one side silences the other, with two exceptions: an audio solo has no effect while there is no
// music, and a hidden video track's solo does not count.
TEST(ProjectSettings, SequentialAudibleRules)
{
    struct Row {
        const char* name;
        bool music;
        TrackState video;
        TrackState audio;
        bool videoAudible;
        bool audioAudible;
    };
    TrackState solo;
    solo.solo = true;
    TrackState muted;
    muted.muted = true;
    // Hidden and solo together, to show that being hidden wins: the track is silent itself and
    // does not silence the audio.
    TrackState hiddenSolo;
    hiddenSolo.solo = true;
    hiddenSolo.visible = false;
    const Row rows[] = {
        {"plain", true, {}, {}, true, true},
        {"audio solo silences video while music exists", true, {}, solo, false, true},
        {"audio solo without music leaves video heard", false, {}, solo, true, true},
        {"video solo silences audio", true, solo, {}, true, false},
        {"hidden video's solo does not silence audio, hidden video is silent", true, hiddenSolo, {}, false, true},
        {"muted video", true, muted, {}, false, true},
    };
    for (const Row& row : rows) {
        Project project = projectWithClips(1);
        if (row.music)
            project.music.append(musicClip(QStringLiteral("m"), QStringLiteral("asset-0"), 0, 1000));
        project.videoTrack = row.video;
        project.audioTrack = row.audio;
        const QVariantMap video = mainTrackSummary(project, false);
        const QVariantMap audio = mainTrackSummary(project, true);
        EXPECT_EQ(video.size(), 5);
        EXPECT_EQ(video.value(QStringLiteral("audible")).toBool(), row.videoAudible) << row.name;
        EXPECT_EQ(audio.value(QStringLiteral("audible")).toBool(), row.audioAudible) << row.name;
        // The stored flag is reported as it is, even in the hidden row where it has no effect.
        EXPECT_EQ(video.value(QStringLiteral("solo")).toBool(), row.video.solo) << row.name;
    }
}

// The name beside the source monitor: the selected clip's asset, else the library asset.
TEST(ProjectSettings, SourceNameFollowsTheSelectedClipElseTheLibraryAsset)
{
    struct Row {
        const char* name;
        int clip;
        int asset;
        const char* expected;
    };
    // A clip index that exists decides the source, even if its asset is missing: clip 2 gives an
    // empty name and does not fall back to library asset 1. With clip index -1 the library
    // selection is used.
    const Row rows[] = {
        {"nothing selected", -1, -1, ""},
        {"library asset without an entry: its file name", -1, 1, "clip-1.mp4"},
        {"the clip's asset wins over the library's, by its library name without prefixes", 0, 1, "开场"},
        {"a clip whose asset is gone shows nothing", 2, 1, ""},
        {"an index past the lists selects nothing", 9, 9, ""},
    };
    Project project = projectWithClips(3);
    // Breaks the link between the third clip and its asset, as the row for clip 2 needs.
    project.clips[2].assetId = QStringLiteral("gone");
    // Only the first asset gets a library entry. The effect flags are set to show that they add
    // nothing to the name, which must come back bare.
    project.library.insert(QStringLiteral("asset-0"),
        QJsonObject{{QStringLiteral("name"), QStringLiteral("开场")}, {QStringLiteral("effectReady"), true},
            {QStringLiteral("effectMotion"), true}});
    for (const Row& row : rows) {
        SelectionFocus focus;
        focus.selectedClip = row.clip;
        focus.selectedAsset = row.asset;
        EXPECT_EQ(assetDisplayName(project, selectedSourceOf(project, focus)), QString::fromUtf8(row.expected))
            << row.name;
    }
}

TEST(ProjectSettingsController, SourceNameFollowsTheSelection)
{
    Project project = projectWithClips(2);
    project.library.insert(QStringLiteral("asset-0"),
        QJsonObject{{QStringLiteral("name"), QStringLiteral("开场")}, {QStringLiteral("effectReady"), true},
            {QStringLiteral("effectMotion"), true}});
    OpenedEditor editor(project);
    // The editor selects the first clip on opening. The checks that follow depend on that, since
    // no call here selects it.
    ASSERT_EQ(editor->selectedClipIndex(), 0);
    EXPECT_EQ(editor->sourceName(), QStringLiteral("开场"));
    editor->selectAsset(1);
    EXPECT_EQ(editor->sourceName(), QStringLiteral("开场")) << "the selected clip still names the source";
    // The second asset has no library entry, so its file name is shown.
    editor->selectClip(1);
    EXPECT_EQ(editor->sourceName(), QStringLiteral("clip-1.mp4"));
    EXPECT_EQ(editor->projectInfo().value(QStringLiteral("name")).toString(), editor->projectName());

    // Without clips the library asset names it.
    project.clips.clear();
    OpenedEditor library(project);
    ASSERT_EQ(library->selectedClipIndex(), -1);
    library->selectAsset(1);
    EXPECT_EQ(library->sourceName(), QStringLiteral("clip-1.mp4"));
    library->selectAsset(0);
    EXPECT_EQ(library->sourceName(), QStringLiteral("开场"));

    // With neither clips nor assets there is nothing to name, and the result is an empty string.
    OpenedEditor empty{Project{}};
    EXPECT_EQ(empty->sourceName(), QString());
}

} // namespace
