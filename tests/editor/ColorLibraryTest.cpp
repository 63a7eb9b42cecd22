/*
 * Checks the colour helpers directly, without an editor. Palette, library and label helpers take a
 * list or table and return the changed one, so the tests pass each result on to the next call. The
 * picture and copy helpers run on real files in temporary folders, where refusals show as a null
 * image or false. LUT files are identified by a digest of their content, which serves as the
 * library id and, shortened, as the prefix of a project copy's name.
 */
#include "editor/Canvas/ColorLibrary.h"
#include "../support/TestProject.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tesk;
using namespace tesk::looks;

TEST(CustomColors, ColourTextsBecomeOneNameAndThePaletteStaysWithinItsSize)
{
    const struct {
        const char* text;
        const char* name;
    } forms[] = {{"#ABCDEF", "#abcdef"}, {"red", "#ff0000"}, {"#80ff0000", "#ff0000"}, {"#f00", "#ff0000"},
        {"no colour", ""}, {"", ""}, {"#12345", ""}};
    // Each accepted form ends as "#rrggbb": alpha is dropped and "#f00" is widened. Five digits
    // are no colour form, and whatever is not a colour gives an empty name.
    for (const auto& form : forms)
        EXPECT_EQ(colorName(form.text), QString::fromLatin1(form.name)) << form.text;

    QStringList palette;
    // Adds the reds 0 to 128, which is 129 different names for 128 places. The last one is turned
    // away; the older colours are not pushed out.
    for (int i = 0; i < kMaxCustomColors + 1; ++i)
        palette = savedCustomColors(palette, QColor(i, 0, 0).name(), false);
    EXPECT_EQ(palette.size(), kMaxCustomColors) << "the 129th colour is not kept";
    EXPECT_FALSE(palette.contains(QColor(kMaxCustomColors, 0, 0).name()));
    palette = savedCustomColors(palette, "#000000", false);
    EXPECT_EQ(palette.count("#000000"), 1) << "a colour is kept once";
    // Leaves 127 colours, so the next new one fits.
    palette = savedCustomColors(palette, "#000000", true);
    EXPECT_FALSE(palette.contains("#000000"));
    palette = savedCustomColors(palette, "#abcdef", false);
    EXPECT_EQ(palette.last(), "#abcdef") << "removing one made room at the end";
}

TEST(ColorReference, APictureIsDecodedToFitTheBoxWithItsOrientation)
{
    QTemporaryDir folder;
    QImage wide(200, 100, QImage::Format_RGB32);
    wide.fill(QColor(51, 102, 153));
    const QString widePath = folder.filePath("wide.png");
    ASSERT_TRUE(wide.save(widePath));
    const QImage read = readReferencePicture(widePath);
    // 200x100 grows by 1024 / 200 = 5.12 to 1024x512, keeping its proportions.
    EXPECT_EQ(read.size(), QSize(1024, 512)) << "a small picture is enlarged to touch the box";
    EXPECT_EQ(read.pixelColor(500, 250), QColor(51, 102, 153));

    QImage tall(300, 3000, QImage::Format_RGB32);
    tall.fill(Qt::white);
    const QString tallPath = folder.filePath("tall.jpg");
    ASSERT_TRUE(tall.save(tallPath));
    // The height decides here: 300 * 1024 / 3000 = 102.4, which becomes 102.
    EXPECT_EQ(readReferencePicture(tallPath).size(), QSize(102, 1024));

    // The suffix promises a picture but the content is plain text, so decoding fails and the
    // result is null.
    QFile text(folder.filePath("notes.png"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("no picture here");
    text.close();
    EXPECT_TRUE(readReferencePicture(text.fileName()).isNull());
    EXPECT_TRUE(readReferencePicture(folder.path()).isNull()) << "a folder";
    EXPECT_TRUE(readReferencePicture(folder.filePath("missing.png")).isNull());
}

TEST(ColorReference, TheFrameComesFromTheClipUnderAnAdjustmentLayer)
{
    Project project;
    project.positioned = true;
    project.videoLaneCount = 3;
    project.assets = {test::TestAsset("a", "/media/a.mp4").lasting(60000).picture(640, 360).rate(25)};
    // Each clip covers 10 s from its start. The adjustment flag sits in the visual settings, not
    // in a clip type of its own.
    const auto add = [&project](const QString& id, int lane, qint64 start, bool adjustment) {
        Clip clip = test::mainClip("a", 0, 10000, start);
        clip.id = id;
        clip.lane = lane;
        if (adjustment)
            clip.transform.visual.insert("gradeAdjustmentLayer", true);
        project.clips.append(clip);
    };
    add("main", 0, 0, false);
    add("lane1", 1, 1000, false);
    add("later", 1, 20000, false);
    add("adjust", 2, 0, true);
    // The result is an index into project.clips. At 2000 ms the layer on lane 2 is passed over and
    // lane 1 holds index 1 (1000..11000 ms), which wins over the main lane.
    EXPECT_EQ(referenceSourceClip(project, 2000), 1) << "the highest ordinary lane under the layer";
    EXPECT_EQ(referenceSourceClip(project, 500), 0) << "lane 1 starts later";
    project.track(false, 1).visible = false;
    EXPECT_EQ(referenceSourceClip(project, 2000), 0) << "a hidden lane is skipped";
    // With lane 1 still hidden and the main clip disabled, no ordinary clip remains, and the layer
    // never counts as a source.
    project.clips[0].enabled = false;
    EXPECT_EQ(referenceSourceClip(project, 2000), -1) << "only the layer is left";
    EXPECT_EQ(referenceSourceClip(project, 40000), -1) << "nothing under the playhead";
}

TEST(ColorReference, TheSeekTimeFollowsTheClipAndStaysInsideTheMedia)
{
    const Asset video = test::TestAsset("v", "/media/v.mp4").lasting(5000).picture(640, 360).rate(25);
    const Asset longVideo = test::TestAsset("l", "/media/l.mp4").lasting(60000).picture(640, 360).rate(30);
    const Asset still = test::TestAsset("s", "/media/s.png").lasting(5000).picture(640, 360).still();
    Clip reversed = test::mainClip("l", 0, 10000, 4000);
    reversed.reversed = true;
    const Clip plain = test::mainClip("l", 1000, 11000, 4000);
    // Uses 8000 ms of a video that lasts only 5000 ms, so the playhead can fall beyond the media.
    const Clip overlong = test::mainClip("v", 0, 8000, 0);
    // Plain at 6000: 1000 + (6000 - 4000) = 3000. Past its end: 11000 - 1 = 10999, as the out
    // point is exclusive. Reversed, 2000 ms in: 10000 - 1 - 2000 = 7999. Overlong at 7000: held at
    // the last frame, 5000 - 1000 / 25 = 4960.
    const struct {
        const char* name;
        Clip clip;
        Asset asset;
        qint64 playhead;
        qint64 time;
    } cases[] = {
        {"a plain clip", plain, longVideo, 6000, 3000},
        {"before the clip: its first frame", plain, longVideo, 0, 1000},
        {"past the clip: its last millisecond", plain, longVideo, 20000, 10999},
        {"reversed, 2 s in", reversed, longVideo, 6000, 7999},
        {"a still is read at 0", plain, still, 6000, 0},
        {"past the media's last frame", overlong, video, 7000, 4960},
    };
    for (const auto& c : cases)
        EXPECT_EQ(referenceFrameTime(c.clip, c.clip.startMs, c.playhead, c.asset), c.time) << c.name;

    // Milliseconds become seconds with three decimals. -ss stands before -i, so FFmpeg seeks in
    // the input instead of decoding up to the time; the whitelist limits the input to files, and
    // pipe:1 sends the picture to standard output.
    const QStringList arguments = referenceFrameArguments("/media/v.mp4", 7999);
    EXPECT_EQ(arguments.mid(2, 6), (QStringList{"-ss", "7.999", "-protocol_whitelist", "file", "-i", "/media/v.mp4"}));
    EXPECT_EQ(arguments.last(), "pipe:1");
}

TEST(LutLibrary, EntriesAreKeptByContentAndDeletedById)
{
    EXPECT_TRUE(readLibraryLuts("not json").isEmpty());
    EXPECT_TRUE(readLibraryLuts("{\"id\": 1}").isEmpty()) << "an object is no list";
    const QString id = contentDigest("cube");
    EXPECT_EQ(id.size(), 64);
    EXPECT_EQ(id, id.toLower());
    const QJsonObject entry = libraryLutEntry(id, "grade", "/luts/x.cube");
    EXPECT_EQ(entry.value("properties").toObject(),
        (QJsonObject{{"gradeLutEnabled", true}, {"gradeLutPath", "/luts/x.cube"}, {"gradeLutAmount", 100}}));
    // The same entry is listed twice, so deleting by id has to remove every match and not just the
    // first: three entries become one.
    const QJsonArray entries{entry, libraryLutEntry("other", "b", "/luts/b.cube"), entry};
    EXPECT_TRUE(holdsLibraryLut(entries, id));
    EXPECT_FALSE(holdsLibraryLut(entries, "missing"));
    const QJsonArray left = withoutLibraryLut(entries, id);
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left.at(0).toObject().value("id").toString(), "other");
    EXPECT_EQ(withoutLibraryLut(entries, "missing"), entries);
}

TEST(LutLibrary, CopiesAreWrittenOnceAndNeverThroughALink)
{
    QTemporaryDir folder;
    const QString luts = folder.filePath("Media/LUT");
    const QString target = projectLutPath(folder.path(), "cube", "grade.cube");
    EXPECT_EQ(target, luts + "/" + contentDigest("cube").left(12) + "-grade.cube");
    ASSERT_TRUE(placeCopy(luts, target, "cube"));
    // The content differs, yet the call succeeds and the file keeps "cube". An existing target is
    // not compared or rewritten, since its name already carries the content's digest.
    ASSERT_TRUE(placeCopy(luts, target, "other")) << "an existing copy is reused";
    QFile copy(target);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), "cube");

    QTemporaryDir elsewhere;
    ASSERT_TRUE(QFile::link(elsewhere.path(), folder.filePath("linked")));
    // The folder itself is a link, so a copy would land outside the project.
    EXPECT_FALSE(placeCopy(folder.filePath("linked"), folder.filePath("linked/a.cube"), "cube"));
    // The link points to a file that does not exist. Writing through it would create that file,
    // which is why its absence is checked afterwards.
    ASSERT_TRUE(QFile::link(elsewhere.filePath("outside.cube"), folder.filePath("Media/LUT/b.cube")));
    EXPECT_FALSE(placeCopy(luts, folder.filePath("Media/LUT/b.cube"), "cube"));
    EXPECT_FALSE(QFile::exists(elsewhere.filePath("outside.cube")));
    EXPECT_FALSE(placeCopy(folder.path(), folder.filePath("Media"), "cube")) << "a folder at the target";
}

// A picked file whose name already nears the file system's limit still gets a copy: the prefix
// would make the name too long, so the end of its stem goes and the suffix stays.
TEST(LutLibrary, ACopyOfALongNamedFileKeepsItsSuffixAndFits)
{
    QTemporaryDir folder;
    // The character takes 3 bytes in UTF-8, so 83 of them are 249. The 254 bytes fit within 255,
    // but the 13 bytes of the prefix would bring them to 267.
    const QString longName = QString(83, QChar(0x8272)) + ".cube"; // 249 + 5 bytes
    const QString target = projectLutPath(folder.path(), "cube", longName);
    const QString name = QFileInfo(target).fileName();
    EXPECT_TRUE(name.startsWith(contentDigest("cube").left(12) + "-" + QString(70, QChar(0x8272)))) << qPrintable(name);
    EXPECT_TRUE(name.endsWith(".cube"));
    EXPECT_LE(name.toUtf8().size(), 255);
    // 255 - 13 - 5 leaves 237 bytes, or 79 whole characters. Cutting goes by whole characters, so
    // at most 2 bytes may stay unused.
    EXPECT_GT(name.toUtf8().size(), 252) << "no more of the name goes than needed";
    EXPECT_TRUE(placeCopy(QFileInfo(target).absolutePath(), target, "cube"));
}

TEST(LabelColors, OnlyItemsOnUnlockedLanesTakeALabel)
{
    Project project;
    project.assets = {test::TestAsset("a", "/media/a.mp4").lasting(60000).picture(640, 360).rate(25)};
    Clip clip = test::mainClip("a", 0, 1000, 0);
    clip.id = "clip";
    clip.lane = 1;
    project.videoLaneCount = 2;
    project.clips = {clip};
    MusicClip sound = test::musicClip("a", 0, 1000, 0);
    sound.id = "sound";
    project.music = {sound};
    TextClip text;
    text.id = "text";
    // The project has no text track states at this point, so lane 3 has none to look up and counts
    // as unlocked.
    text.lane = 3;
    project.texts = {text};
    for (const char* id : {"clip", "sound", "text"})
        EXPECT_TRUE(labelTargetFree(project, id)) << id << ": a text lane without state is unlocked";
    EXPECT_FALSE(labelTargetFree(project, "nobody"));
    project.track(false, 1).locked = true;
    project.track(true, 0).locked = true;
    // The list needs four states to reach lane 3; only the last one is locked.
    project.textTracks = {TrackState{}, TrackState{}, TrackState{}, TrackState{true}};
    for (const char* id : {"clip", "sound", "text"})
        EXPECT_FALSE(labelTargetFree(project, id)) << id;

    QJsonObject table = labelled({}, "clip", "#ff8800");
    EXPECT_EQ(table, (QJsonObject{{"clip", "#ff8800"}}));
    setLabelColors(project, table);
    EXPECT_EQ(labelColors(project), table);
    // An empty colour takes the item out of the table instead of storing an empty value.
    EXPECT_TRUE(labelled(table, "clip", "").isEmpty());
}
