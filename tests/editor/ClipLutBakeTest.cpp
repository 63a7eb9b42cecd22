/*
 * Applies a colour table to a clip by rendering its media through ffmpeg into a new asset, and
 * checks the progress, the arguments, the result and the refusals. The first two cases call the
 * progress reader and the argument builder directly. The others open a project in a BakeEditor,
 * where clip "c" shows asset "flat", and call applyClipLut on the selected clip. That call returns
 * while the render is still running, so a test has to wait for bakeDone before it reads the new
 * asset, the library entry or the files in the Media folder.
 */
#include "editor/Timeline/ClipLutBake.h"

#include "../export/FakeFfmpeg.h"
#include "EditorTestSupport.h"
#include "LutFixtures.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace tesk {
namespace {

using test::colourMedia;
using test::cubeTable;
using test::expectColour;

// The calls form one sequence: pending carries the unfinished end of a chunk into the next call,
// so their order matters. The result is the time in microseconds over the media length in
// milliseconds, so 2500000 over 10000 gives 0.25.
TEST(ClipLutBake, ProgressReadsWholeLinesAcrossChunksAndStaysBelowDone)
{
    QByteArray pending;
    // Nothing yet: the time is not known before the first frame.
    EXPECT_FALSE(lutBakeProgress(pending, "frame=0\nout_time_us=N/A\nout_", 10000).has_value());
    // The complete lines are consumed even when they give no time, and the cut-off start of the
    // next line stays for the following chunk.
    EXPECT_EQ(pending, QByteArray("out_"));
    // The line ends in the next chunk: 2.5 s of 10 s.
    const std::optional<double> quarter = lutBakeProgress(pending, "time_us=2500000\nspeed=1x\n", 10000);
    ASSERT_TRUE(quarter.has_value());
    EXPECT_DOUBLE_EQ(*quarter, 0.25);
    EXPECT_TRUE(pending.isEmpty());
    // The latest time of a chunk counts; an unfinished line waits.
    const std::optional<double> later
        = lutBakeProgress(pending, "out_time_us=3000000\nout_time_us=5000000\nout_time_us=9", 10000);
    ASSERT_TRUE(later.has_value());
    EXPECT_DOUBLE_EQ(*later, 0.5);
    // The next chunk completes this to 9999999 microseconds of a 10 second file. That is a
    // fraction just under 1, which is held at 0.99, and the carriage return before the line end
    // must not spoil the number.
    EXPECT_EQ(pending, QByteArray("out_time_us=9"));
    // Past the end, at the end and before the start: never done, never negative.
    EXPECT_DOUBLE_EQ(*lutBakeProgress(pending, "999999\r\n", 10000), 0.99);
    EXPECT_DOUBLE_EQ(*lutBakeProgress(pending, "out_time_us=10000000\n", 10000), 0.99);
    EXPECT_DOUBLE_EQ(*lutBakeProgress(pending, "out_time_us=-23000\n", 10000), 0.0);
    // A media length of 0 counts as 1 ms.
    EXPECT_DOUBLE_EQ(*lutBakeProgress(pending, "out_time_us=500\n", 0), 0.5);
}

// The two flags after the table name say whether the media is a still and whether it has sound.
// Three combinations are checked: video with sound, video without sound, and a still.
TEST(ClipLutBake, ArgumentsReadOnlyLocalFilesAndFitTheMedia)
{
    const QStringList video = lutBakeArguments(
        QStringLiteral("/m/a.mp4"), QStringLiteral("x.cube"), false, true, QStringLiteral("/p/Media/x.mp4"));
    const qsizetype input = video.indexOf(QStringLiteral("-i"));
    // Two entries are read in front of "-i", so its index must be above 1. A missing "-i" gives -1
    // and stops the test here.
    ASSERT_GT(input, 1);
    // ffmpeg applies an input option to the next input on the command line, so the protocol limit
    // works only when it stands before "-i".
    EXPECT_EQ(video.mid(input - 2, 4),
        (QStringList{QStringLiteral("-protocol_whitelist"), QStringLiteral("file"), QStringLiteral("-i"),
            QStringLiteral("/m/a.mp4")}));
    EXPECT_EQ(video.at(video.indexOf(QStringLiteral("-vf")) + 1), QStringLiteral("lut3d=file='x.cube'"));
    EXPECT_TRUE(video.contains(QStringLiteral("aac")));
    EXPECT_FALSE(video.contains(QStringLiteral("-an")));
    EXPECT_EQ(video.last(), QStringLiteral("/p/Media/x.mp4"));

    const QStringList silent = lutBakeArguments(
        QStringLiteral("/m/a.mp4"), QStringLiteral("x.cube"), false, false, QStringLiteral("/p/Media/x.mp4"));
    EXPECT_TRUE(silent.contains(QStringLiteral("-an")));
    EXPECT_FALSE(silent.contains(QStringLiteral("aac")));

    // A still is written as one frame, without a video encoder and without the switch that drops
    // the sound.
    const QStringList still = lutBakeArguments(
        QStringLiteral("/m/a.png"), QStringLiteral("x.cube"), true, false, QStringLiteral("/p/Media/x.png"));
    EXPECT_EQ(still.at(still.indexOf(QStringLiteral("-frames:v")) + 1), QStringLiteral("1"));
    EXPECT_FALSE(still.contains(QStringLiteral("-an")));
    EXPECT_FALSE(still.contains(QStringLiteral("libx264")));
}

struct BakeEditor : OpenedEditor {
    explicit BakeEditor(const Project& project)
        : OpenedEditor(project)
    {
        // applyClipLut receives the table alone and takes its clip from the selection, so clip 0
        // is selected before any test body runs.
        editor->selectIndices({0}, {}, {});
    }
    QString mediaFolder() const { return QFileInfo(editor->openProjectPath()).dir().filePath(QStringLiteral("Media")); }
    // A folder that does not exist lists as empty, so this also works before a bake has created
    // it.
    QStringList mediaFiles() const { return QDir(mediaFolder()).entryList(QDir::Files | QDir::NoDotAndDotDot); }
    // The two tables have different file names, so writing one leaves the other in place.
    QString cube(bool invert)
    {
        const QString path = folder.filePath(invert ? QStringLiteral("invert.cube") : QStringLiteral("same.cube"));
        test::writeFile(path, cubeTable(invert));
        return path;
    }
    // Runs the event loop for up to a minute, which the bake needs to make progress. True means
    // that the clip is no longer busy, not that the bake succeeded, so callers check the asset
    // afterwards.
    bool bakeDone()
    {
        return QTest::qWaitFor([this] { return !editor->clipBusy(QStringLiteral("c")); }, 60000);
    }
};

// The kind is passed to colourMedia to choose the media. The two flags must describe the same
// media, since they go into the project and are compared with the baked asset.
struct BakeRow {
    const char* kind;
    bool still;
    bool sound;
};

// Runs the whole path for a still, a video with sound and a silent video, then puts a second table
// on the one with sound.
TEST(ClipLutBake, TheClipShowsItsMediaThroughTheTable)
{
    for (const BakeRow& row :
        {BakeRow{"still", true, false}, BakeRow{"sound", false, true}, BakeRow{"silent", false, false}}) {
        SCOPED_TRACE(row.kind);
        const QString media = colourMedia(QString::fromLatin1(row.kind));
        ASSERT_FALSE(media.isEmpty());
        BakeEditor editor(test::lutProject(media, row.still, row.sound));
        ASSERT_TRUE(editor.current().valid());
        QSignalSpy done(editor.editor.get(), &EditorController::taskCompleted);
        const int undo = editor.undoDepth();

        ASSERT_TRUE(editor->applyClipLut(QUrl::fromLocalFile(editor.cube(true))));
        EXPECT_TRUE(editor->clipBusy(QStringLiteral("c")));
        ASSERT_TRUE(editor.bakeDone());
        ASSERT_EQ(done.count(), 1);
        EXPECT_EQ(done.at(0).at(0).toString(), QStringLiteral("应用 LUT完成"));

        const Project project = editor.current();
        const QString bakedId = project.clips.value(0).assetId;
        // The clip must point to a new asset. The first asset stays recorded in the library entry
        // as the original.
        ASSERT_NE(bakedId, QStringLiteral("flat"));
        const Asset* baked = project.asset(bakedId);
        ASSERT_NE(baked, nullptr);
        EXPECT_TRUE(baked->internalGenerated);
        EXPECT_EQ(baked->hasAudio, row.sound);
        EXPECT_EQ(baked->stillImage, row.still);
        EXPECT_TRUE(baked->path.endsWith(row.still ? QStringLiteral(".png") : QStringLiteral(".mp4")))
            << baked->path.toStdString();
        EXPECT_EQ(QFileInfo(baked->path).absolutePath(), QDir::cleanPath(editor.mediaFolder()));
        const QJsonObject entry = project.library.value(bakedId).toObject();
        EXPECT_EQ(entry.value(QStringLiteral("lutOriginalPath")).toString(), media);
        EXPECT_EQ(entry.value(QStringLiteral("lutOriginalAsset")).toString(), QStringLiteral("flat"));
        const QString copy = entry.value(QStringLiteral("lut")).toString();
        EXPECT_EQ(QFileInfo(copy).absolutePath(), QDir::cleanPath(editor.mediaFolder()));
        // The table is copied into the project's Media folder, so the library entry does not
        // depend on the file the user picked.
        EXPECT_EQ(test::readFile(copy), cubeTable(true));
        // 0xC83C64 turned into its complement.
        expectColour(test::frameColour(baked->path, editor.folder.path()), 55, 195, 155);
        EXPECT_EQ(editor.undoDepth(), undo + 1);
        // The two files are the rendered media and the copy of the table.
        EXPECT_EQ(editor.mediaFiles().size(), 2);

        // The kind is a C string. Building a std::string makes this a comparison of the text and
        // not of two pointers.
        if (row.kind != std::string("sound"))
            continue;
        // A second table starts again from the first source: the picture is not inverted twice.
        ASSERT_TRUE(editor->applyClipLut(QUrl::fromLocalFile(editor.cube(false))));
        ASSERT_TRUE(editor.bakeDone());
        const Project again = editor.current();
        const Asset* second = again.asset(again.clips.value(0).assetId);
        ASSERT_NE(second, nullptr);
        ASSERT_NE(second->id, bakedId);
        const QJsonObject secondEntry = again.library.value(second->id).toObject();
        // The original must still be "flat" and not the first bake, or the tables would pile up
        // with each new choice.
        EXPECT_EQ(secondEntry.value(QStringLiteral("lutOriginalAsset")).toString(), QStringLiteral("flat"));
        EXPECT_EQ(secondEntry.value(QStringLiteral("lutOriginalPath")).toString(), media);
        // The second table leaves colours as they are, so 0xC83C64 comes out as 200, 60, 100.
        // Starting from the first bake would give the inverted 55, 195, 155 instead.
        expectColour(test::frameColour(second->path, editor.folder.path()), 200, 60, 100);
    }
}

TEST(ClipLutBake, ARetimedClipKeepsItsLookThroughTheNextSpeedChange)
{
    const QString media = colourMedia(QStringLiteral("silent"));
    ASSERT_FALSE(media.isEmpty());
    Project project = test::lutProject(media, false, false);
    Clip& clip = project.clips[0];
    // At rate 2.0 the source range 0 to 1000 plays in 500, so the out point has to match the
    // timing entry.
    clip.outMs = 500;
    clip.timing
        = QJsonObject{{QStringLiteral("rate"), 2.0}, {QStringLiteral("live"), true}, {QStringLiteral("sourceIn"), 0},
            {QStringLiteral("sourceOut"), 1000}, {QStringLiteral("sourceAsset"), QStringLiteral("flat")}};
    ASSERT_TRUE(project.valid());
    BakeEditor editor(project);
    ASSERT_TRUE(editor->applyClipLut(QUrl::fromLocalFile(editor.cube(true))));
    ASSERT_TRUE(editor.bakeDone());
    const Clip baked = editor.current().clips.value(0);
    EXPECT_NE(baked.assetId, QStringLiteral("flat"));
    // The timing entry names the asset that a speed change starts from. If it still said "flat",
    // the next change would bring back the picture without the table.
    EXPECT_EQ(baked.timing.value(QStringLiteral("sourceAsset")).toString(), baked.assetId);
}

TEST(ClipLutBake, TheClipShowsTheBakeProgressingButNeverDoneBeforeItIs)
{
    const QString media = colourMedia(QStringLiteral("silent"));
    ASSERT_FALSE(media.isEmpty());
    QTemporaryDir gates;
    const QString release = gates.filePath(QStringLiteral("release"));
    // 0.4 s, then a line that arrives in two pieces and lies past the 1 s of media.
    test::FakeFfmpeg fake("case \"$*\" in *lut3d*) printf 'out_time_us=N/A\\nout_time_us=400000\\n'; sleep 0.3; "
                          "printf 'out_time_us=90'; sleep 0.3; printf '00000\\n'; while [ ! -e '"
        + release.toLocal8Bit() + "' ]; do sleep 0.05; done; cp '" + media.toLocal8Bit()
        + "' \"$out\"; exit 0;; esac; exit 1");
    BakeEditor editor(test::lutProject(media, false, false));
    // Collects the progress of clip "c" during the render stage. Values from other stages are left
    // out, because they are not read from the ffmpeg output.
    QList<double> seen;
    QObject::connect(editor.editor.get(), &EditorController::clipOperationsChanged, editor.editor.get(), [&] {
        const QVariantMap entry = editor->clipOperations().value(QStringLiteral("c")).toMap();
        if (entry.value(QStringLiteral("stage")).toString() == QStringLiteral("渲染"))
            seen.append(entry.value(QStringLiteral("progress")).toDouble());
    });
    ASSERT_TRUE(editor->applyClipLut(QUrl::fromLocalFile(editor.cube(true))));
    // The split line joins to 9000000 microseconds, which is 9 s for 1 s of media, and is held at
    // 0.99. The earlier line gives 400000 over 1000 ms, or 0.4.
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.contains(0.99); }, 60000));
    EXPECT_TRUE(seen.contains(0.4));
    EXPECT_LE(*std::max_element(seen.cbegin(), seen.cend()), 0.99);
    // The script loops until this file exists. Then it copies the media to the output path and
    // ends with success.
    test::writeFile(release, "go");
    ASSERT_TRUE(editor.bakeDone());
    EXPECT_NE(editor.current().clips.value(0).assetId, QStringLiteral("flat"));
}

// One row changes the project before it is opened, or supplies a table that must be turned down.
// The other half of the row stays valid, so the refusal has a single cause.
struct RefusalRow {
    const char* name;
    std::function<void(Project&)> change;
    // The table to apply, made in the test's folder.
    std::function<QUrl(const QString& folder)> table;
};

TEST(ClipLutBake, RefusalsRegisterNothingAndWriteNothing)
{
    const QString media = colourMedia(QStringLiteral("silent"));
    ASSERT_FALSE(media.isEmpty());
    // Builds a maker for a table file of a given size. It writes a valid table and then resizes
    // the file, so the length is what separates the accepted file from the refused one.
    const auto tableOf = [](qint64 size) {
        return [size](const QString& folder) {
            const QString path = QDir(folder).filePath(QStringLiteral("big.cube"));
            test::writeFile(path, cubeTable(true));
            QFile file(path);
            EXPECT_TRUE(file.resize(size));
            return QUrl::fromLocalFile(path);
        };
    };
    const auto plainTable = [](const QString& folder) {
        const QString path = QDir(folder).filePath(QStringLiteral("t.cube"));
        test::writeFile(path, cubeTable(true));
        return QUrl::fromLocalFile(path);
    };
    const auto keep = [](Project&) {};
    const QList<RefusalRow> rows = {
        {"tableOneByteTooLarge", keep, tableOf(kLutFileCap + 1)},
        {"noTableSize", keep,
            [](const QString& folder) {
                const QString path = QDir(folder).filePath(QStringLiteral("t.cube"));
                test::writeFile(path, "TITLE \"x\"\n0 0 0\n1 1 1\n");
                return QUrl::fromLocalFile(path);
            }},
        {"tableIsANamedPipe", keep,
            [](const QString& folder) {
                const QString path = QDir(folder).filePath(QStringLiteral("pipe.cube"));
                // Opening a named pipe for reading normally blocks until a writer appears, and
                // none ever does here. The pipe has to be refused without such an open, or the
                // test would hang.
                EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
                return QUrl::fromLocalFile(path);
            }},
        {"tableNotLocal", keep, [](const QString&) { return QUrl(QStringLiteral("http://127.0.0.1:9/t.cube")); }},
        {"compoundAsset",
            [](Project& project) {
                project.library.insert(QStringLiteral("flat"), QJsonObject{{QStringLiteral("virtualCompound"), true}});
            },
            plainTable},
        {"lockedLane", [](Project& project) { project.videoTrack.locked = true; }, plainTable},
        {"mediaIsAFolder", [media](Project& project) { project.assets[0].path = QFileInfo(media).absolutePath(); },
            plainTable},
        {"mediaIsAUrl",
            [](Project& project) { project.assets[0].path = QStringLiteral("http://127.0.0.1:9/flat.mp4"); },
            plainTable},
    };
    for (const RefusalRow& row : rows) {
        SCOPED_TRACE(row.name);
        Project project = test::lutProject(media, false, false);
        row.change(project);
        BakeEditor editor(project);
        // Shows that the changed project still opens and is valid, so the refusal below comes from
        // applyClipLut and not from a project that failed to load.
        ASSERT_TRUE(editor->isEditing());
        ASSERT_TRUE(editor.current().valid());
        const Project before = editor.current();
        const int undo = editor.undoDepth();
        EXPECT_FALSE(editor->applyClipLut(row.table(editor.folder.path())));
        // A refusal is decided within the call: no operation is registered, no file appears in
        // Media, and the project and the undo depth stay as they were.
        EXPECT_TRUE(editor->clipOperations().isEmpty());
        EXPECT_TRUE(editor.mediaFiles().isEmpty());
        EXPECT_TRUE(editor.current() == before);
        EXPECT_EQ(editor.undoDepth(), undo);
    }

    // A table of exactly the largest size is taken; cancelling the bake takes its files away.
    BakeEditor editor(test::lutProject(media, false, false));
    // The limit is inclusive: kLutFileCap bytes are accepted, and one byte more is refused in the
    // first row.
    ASSERT_TRUE(editor->applyClipLut(tableOf(kLutFileCap)(editor.folder.path())));
    EXPECT_FALSE(editor.mediaFiles().isEmpty());
    // No wait follows the cancel, so the clip must be free and its files gone by the time the call
    // returns.
    editor->cancelSelectedOperations();
    EXPECT_FALSE(editor->clipBusy(QStringLiteral("c")));
    EXPECT_TRUE(editor.mediaFiles().isEmpty());
}

} // namespace
} // namespace tesk
