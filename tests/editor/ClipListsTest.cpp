/*
 * Turns small projects into the lists of maps that describe video clips and music clips, and
 * checks the values in them. The first cases call markerOffsets, clipMaps and musicClipMaps
 * directly, with keyframes supplied through an optional callback. The last case goes through an
 * opened editor and checks that the change signal follows the content of the clip maps. A clip's
 * map joins data from the clip, its asset and the asset's library entry, so the cases vary these
 * three separately.
 */
#include "editor/Lists/ClipLists.h"
#include "EditorTestSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tesk;

namespace {

// The parameter type turns plain literals into qint64 before they are wrapped, so the variants
// hold 64-bit values.
QVariantList offsets(std::initializer_list<qint64> values)
{
    QVariantList list;
    for (qint64 value : values)
        list.append(value);
    return list;
}

// The visible part runs from 1000 up to but not including 3000. Forward, the offset is marker
// minus in point, so 1500 gives 500. Reversed, it is out point minus 1 minus marker, so 1500 gives
// 1499 and 2999 gives 0. Reversal also flips the order of the markers, and the result must still
// ascend.
TEST(ClipLists, MarkerOffsetsKeepTheVisiblePartInAscendingOrder)
{
    struct Row {
        const char* name;
        QList<qint64> markers;
        bool reversed;
        QVariantList expected;
    };
    const Row rows[] = {
        {"forward: in point gives 0, out point is left out", {1000, 1500, 3000}, false, offsets({0, 500})},
        {"reversed: in point gives length - 1", {1000, 1500, 3000}, true, offsets({1499, 1999})},
        {"outside before the in point", {999}, false, {}},
        {"last millisecond of a forward clip", {2999}, false, offsets({1999})},
        {"last millisecond of a reversed clip gives 0", {2999}, true, offsets({0})},
    };
    for (const Row& row : rows)
        EXPECT_EQ(markerOffsets(row.markers, 1000, 3000, row.reversed), row.expected) << row.name;
}

// The effect marks leave beside the name in source form: the timeline words them as it shows
// the label.
TEST(ClipLists, NamesComeFromTheLibraryElseTheFileAndEffectMarksComeBesideThem)
{
    // The entry is the library record of the clip's asset. The same expected name is used for the
    // video clip and the music clip.
    struct Row {
        const char* name;
        QJsonObject entry;
        QString clipName;
        QStringList marks;
    };
    // An empty string counts as a name, so it is kept, while a value of another type falls back to
    // the file name. The marks need effectReady as well as their own flag, and stabilisation comes
    // before motion.
    const Row rows[] = {
        {"no entry: file name", {}, QStringLiteral("clip-0.mp4"), {}},
        {"empty library name stays empty", {{QStringLiteral("name"), QString()}}, QString(), {}},
        {"a name that is not a string", {{QStringLiteral("name"), 3}}, QStringLiteral("clip-0.mp4"), {}},
        {"both marks in order",
            {{QStringLiteral("name"), QStringLiteral("海边")}, {QStringLiteral("effectReady"), true},
                {QStringLiteral("effectStabilized"), true}, {QStringLiteral("effectMotion"), true}},
            QStringLiteral("海边"), {QStringLiteral("[防抖] "), QStringLiteral("[运动模糊] ")}},
        {"motion only", {{QStringLiteral("effectReady"), true}, {QStringLiteral("effectMotion"), true}},
            QStringLiteral("clip-0.mp4"), {QStringLiteral("[运动模糊] ")}},
        {"flags without effectReady give no mark",
            {{QStringLiteral("effectStabilized"), true}, {QStringLiteral("effectMotion"), true}},
            QStringLiteral("clip-0.mp4"), {}},
    };
    for (const Row& row : rows) {
        Project project = projectWithClips(1);
        // The music clip uses the same asset as the video clip, so both lists have to resolve the
        // name in the same way.
        project.music.append(musicClip(QStringLiteral("m"), QStringLiteral("asset-0"), 0, 1000));
        // An empty entry is not inserted, so the first row tests an asset that has no library
        // record at all.
        if (!row.entry.isEmpty())
            project.library.insert(QStringLiteral("asset-0"), row.entry);
        const QVariantMap clip = clipMaps(project, {}).at(0).toMap();
        EXPECT_EQ(clip.value(QStringLiteral("name")).toString(), row.clipName) << row.name;
        EXPECT_EQ(clip.value(QStringLiteral("effectMarks")).toStringList(), row.marks) << row.name;
        const QVariantMap music = musicClipMaps(project).at(0).toMap();
        EXPECT_EQ(music.value(QStringLiteral("name")).toString(), row.clipName) << row.name;
    }
}

// The three clips stand for a file that exists, a file that does not, and an asset id that leads
// nowhere. Clip 1 also carries the optional features, so their flags can be compared with the
// plain clip 0.
TEST(ClipLists, ClipMapsCarryEveryKeyFromTheClipAndItsAsset)
{
    QTemporaryDir dir;
    Project project = projectWithClips(3);
    // Clip 0's file exists, clip 1's does not, clip 2's asset is gone from the project.
    const QString file = dir.filePath(QStringLiteral("here.mp4"));
    // Opening for writing creates an empty file, and the temporary closes it at the end of the
    // statement. That is enough, since the file only has to exist.
    QFile(file).open(QIODevice::WriteOnly);
    project.assets[0].path = file;
    project.clips[2].assetId = QStringLiteral("gone");
    project.clips[1].reversed = true;
    project.clips[1].groupId = QStringLiteral("g");
    project.clips[1].transform.visual
        = QJsonObject{{QStringLiteral("gradeFilterLayer"), true}, {QStringLiteral("gradeAdjustmentLayer"), true},
            {QStringLiteral("clipEffects"), QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("blur")}}}}};
    project.clips[1].codeAnimation = QJsonObject{{QStringLiteral("source"), QStringLiteral("x")}};

    // Counts the callback's calls: one for each clip. Multiplying the index by 100 shows that a
    // clip receives its own keyframes, so clip 1 must carry 100.
    int asked = 0;
    const QVariantList list = clipMaps(project, [&](int index) {
        ++asked;
        return QVariantList{index * 100};
    });
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(asked, 3);
    // The size holds for the clip without an asset too, so a reader finds the same keys in all
    // three maps.
    for (const QVariant& row : list)
        EXPECT_EQ(row.toMap().size(), 25);

    const QVariantMap first = list.at(0).toMap();
    EXPECT_EQ(first.value(QStringLiteral("source")).toUrl(), QUrl::fromLocalFile(file));
    EXPECT_FALSE(first.value(QStringLiteral("missing")).toBool());
    EXPECT_EQ(first.value(QStringLiteral("start")).toLongLong(), 0);
    EXPECT_EQ(first.value(QStringLiteral("sourceDuration")).toLongLong(), 10000);
    EXPECT_TRUE(first.value(QStringLiteral("hasAudio")).toBool());
    EXPECT_FALSE(first.value(QStringLiteral("filter")).toBool());
    EXPECT_TRUE(first.value(QStringLiteral("effects")).toList().isEmpty());

    const QVariantMap second = list.at(1).toMap();
    EXPECT_TRUE(second.value(QStringLiteral("missing")).toBool());
    EXPECT_EQ(second.value(QStringLiteral("start")).toLongLong(), 4000) << "sequential start sums the lengths";
    EXPECT_TRUE(second.value(QStringLiteral("reversed")).toBool());
    EXPECT_EQ(second.value(QStringLiteral("groupId")).toString(), QStringLiteral("g"));
    EXPECT_TRUE(second.value(QStringLiteral("filter")).toBool());
    EXPECT_TRUE(second.value(QStringLiteral("adjustment")).toBool());
    EXPECT_TRUE(second.value(QStringLiteral("codeAnimation")).toBool());
    EXPECT_EQ(second.value(QStringLiteral("effects")).toList().size(), 1);
    EXPECT_EQ(second.value(QStringLiteral("keyframes")).toList(), QVariantList{100});

    // Without an asset the fields taken from it fall back to empty, false or 0, and "missing" is
    // false as well. Length and asset id come from the clip itself and survive.
    const QVariantMap absent = list.at(2).toMap();
    EXPECT_EQ(absent.value(QStringLiteral("name")).toString(), QString());
    EXPECT_TRUE(absent.value(QStringLiteral("source")).toUrl().isEmpty());
    EXPECT_FALSE(absent.value(QStringLiteral("missing")).toBool());
    EXPECT_FALSE(absent.value(QStringLiteral("virtualCompound")).toBool());
    EXPECT_FALSE(absent.value(QStringLiteral("hasAudio")).toBool());
    EXPECT_EQ(absent.value(QStringLiteral("sourceDuration")).toLongLong(), 0);
    EXPECT_EQ(absent.value(QStringLiteral("length")).toLongLong(), 4000);
    EXPECT_EQ(absent.value(QStringLiteral("assetId")).toString(), QStringLiteral("gone"));
}

TEST(ClipLists, CompoundAssetsAreNeverMissing)
{
    Project project = projectWithClips(1);
    // This path names no file on disk. The library flag must therefore decide before the lack of a
    // file does.
    project.assets[0].path = QStringLiteral("tesk-compound:inner");
    project.library.insert(QStringLiteral("asset-0"), QJsonObject{{QStringLiteral("virtualCompound"), true}});
    const QVariantMap row = clipMaps(project, {}).at(0).toMap();
    EXPECT_TRUE(row.value(QStringLiteral("virtualCompound")).toBool());
    EXPECT_FALSE(row.value(QStringLiteral("missing")).toBool());
}

TEST(ClipLists, MusicMapsHaveTheirOwnEighteenKeys)
{
    Project project = projectWithClips(1);
    // The clip starts at 2500 on the timeline and its source ends at 3000. With the in point at
    // 500 the length is 3000 - 500 = 2500.
    MusicClip music = musicClip(QStringLiteral("m"), QStringLiteral("asset-0"), 2500, 3000);
    music.inMs = 500;
    music.fadeInMs = 100;
    music.fadeOutMs = 200;
    // The visible part is 500 up to but not including 3000: 400 lies before it, 3000 is the
    // excluded end, and 600 gives the offset 100.
    music.markers = {400, 600, 3000};
    project.music.append(music);
    const QVariantMap row = musicClipMaps(project).at(0).toMap();
    EXPECT_EQ(row.size(), 18);
    EXPECT_EQ(row.value(QStringLiteral("start")).toLongLong(), 2500);
    EXPECT_EQ(row.value(QStringLiteral("length")).toLongLong(), 2500);
    EXPECT_EQ(row.value(QStringLiteral("fadeIn")).toLongLong(), 100);
    EXPECT_EQ(row.value(QStringLiteral("fadeOut")).toLongLong(), 200);
    EXPECT_EQ(row.value(QStringLiteral("markers")).toList(), offsets({100}));
    // These keys belong to the video clip maps and must not appear in a music map.
    for (const char* absent : {"assetId", "hasAudio", "virtualCompound", "keyframes", "effects", "filter"})
        EXPECT_FALSE(row.contains(QString::fromLatin1(absent))) << absent;
}

TEST(ClipLists, EmptyProjectGivesEmptyLists)
{
    EXPECT_TRUE(clipMaps(Project{}, {}).isEmpty());
    EXPECT_TRUE(musicClipMaps(Project{}).isEmpty());
}

TEST(ClipListsController, ClipsChangedOnlyWhenAClipMapChanged)
{
    Project project = projectWithClips(2);
    project.music = {musicClip(QStringLiteral("m"), QStringLiteral("asset-0"), 0, 1000)};
    project.music[0].lane = 0;
    ASSERT_TRUE(project.valid());
    // The editor is created without waiting for the project to open, so that the recorder is
    // connected in time to hear the signals sent during opening.
    OpenedEditor editor(project, false);
    SignalRecorder recorder(editor.editor.get());
    editor.waitUntilOpen();
    EXPECT_GE(recorder.count("clipsChanged"), 1) << "opening publishes the clips";
    EXPECT_EQ(editor->clips().size(), 2);

    // A music edit leaves every clip map as it was.
    recorder.clear();
    editor->moveMusic(0, 500);
    // Proves that the edit took effect. Without it, a move that did nothing would also give a
    // count of 0.
    ASSERT_EQ(editor.current().music[0].startMs, 500);
    EXPECT_EQ(recorder.count("clipsChanged"), 0);
    ASSERT_EQ(editor->musicClips().size(), 1);
    EXPECT_EQ(editor->musicClips().at(0).toMap().value(QStringLiteral("start")).toLongLong(), 500);

    editor->selectClip(1);
    ASSERT_TRUE(editor->setSelectionVolume(0.5));
    // The count covers the selection and the volume change together, so selecting a clip must not
    // send the signal by itself.
    EXPECT_EQ(recorder.count("clipsChanged"), 1);
    EXPECT_EQ(editor->clips().at(1).toMap().value(QStringLiteral("volume")).toDouble(), 0.5);
}

} // namespace
