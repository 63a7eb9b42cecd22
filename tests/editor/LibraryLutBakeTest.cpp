/*
 * Checks baking a colour table into a library asset, which swaps the asset's media but keeps its
 * id, and taking such a bake off again, both for assets and for clips on the timeline. A test
 * opens a small project in an editor, calls applyLut, waits for the background work where there is
 * any, and then compares the project, its Media folder, the undo depth and the emitted signals.
 * Tests of colour run without a fake encoder and sample a frame of the result, while failures,
 * timing and closing are driven by a FakeFfmpeg script.
 */
#include "editor/Canvas/LibraryLutBake.h"

#include "../export/FakeFfmpeg.h"
#include "EditorTestSupport.h"
#include "LutFixtures.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tesk {
namespace {

using test::colourMedia;
using test::cubeTable;
using test::expectColour;

// The checks look the asset up by this id and bake() by index 0, so both must mean the same asset.
const QString kAsset = QStringLiteral("flat");

struct LibraryBakeEditor : OpenedEditor {
    explicit LibraryBakeEditor(const Project& project)
        : OpenedEditor(project)
    {
    }
    // The Media folder next to the project file. The path is cleaned so that it can be compared as
    // text with the absolute paths of the files in it.
    QString mediaFolder() const
    {
        return QDir::cleanPath(QFileInfo(editor->openProjectPath()).dir().filePath(QStringLiteral("Media")));
    }
    // Also gives an empty list when the folder does not exist, so "no files" holds before anything
    // has been baked.
    QStringList mediaFiles() const { return QDir(mediaFolder()).entryList(QDir::Files | QDir::NoDotAndDotDot); }
    // Writes the table into the test's folder and replaces an earlier one of the same name. With
    // invert the table turns colours into their complement; without it they stay as they are.
    QUrl table(bool invert, const QString& name = QStringLiteral("look.cube"))
    {
        const QString path = folder.filePath(name);
        test::writeFile(path, cubeTable(invert));
        return QUrl::fromLocalFile(path);
    }
    // True means only that the bake was accepted; its result is in the project after settled().
    // The last argument selects library assets by index instead of the selected clips.
    bool bake(const QUrl& lut) { return editor->applyLut({0}, lut, false); }
    // Waits with the event loop running, since the result of the bake arrives through it. Gives
    // false if the editor is still busy after 60 seconds.
    bool settled()
    {
        return QTest::qWaitFor([this] { return !editor->isBusy(); }, 60000);
    }
    // The reference points into m_last and is overwritten by the next call, so a caller that
    // compares two states must copy the asset. The project must contain kAsset.
    const Asset& asset() const
    {
        m_last = current();
        return *m_last.asset(kAsset);
    }
    QJsonObject entry() const { return current().library.value(kAsset).toObject(); }

private:
    // Keeps the project alive behind the reference that asset() returns; current() alone would
    // leave it pointing into a temporary.
    mutable Project m_last;
};

TEST(LibraryLutBake, TheAssetShowsItsMediaThroughTheTableUnderItsOwnId)
{
    // Covers both kinds of output: a still becomes a .png without sound, a video with sound an
    // .mp4 that keeps it.
    for (const char* kind : {"still", "sound"}) {
        SCOPED_TRACE(kind);
        // One side is a std::string so that the text is compared and not two pointers.
        const bool still = kind == std::string("still");
        const QString media = colourMedia(QString::fromLatin1(kind));
        ASSERT_FALSE(media.isEmpty());
        LibraryBakeEditor editor(test::lutProject(media, still, !still));
        // Connected before the bake starts, so the completion signal cannot be missed.
        QSignalSpy done(editor.editor.get(), &EditorController::taskCompleted);
        const int undo = editor.undoDepth();

        // The suffix is read without regard to case.
        ASSERT_TRUE(editor.bake(editor.table(true, QStringLiteral("invert.CUBE"))));
        EXPECT_TRUE(editor->isBusy());
        EXPECT_EQ(editor->status(), QStringLiteral("正在应用 LUT…"));
        // Nothing else starts on the editor meanwhile.
        EXPECT_FALSE(editor.bake(editor.table(false)));
        ASSERT_TRUE(editor.settled());
        ASSERT_EQ(done.count(), 1);
        EXPECT_EQ(done.at(0).at(0).toString(), QStringLiteral("LUT 应用完成"));
        EXPECT_EQ(editor->status(), QStringLiteral("LUT 已应用，原始素材保持不变"));

        // A copy, because asset() is called again after the second bake and the two paths are
        // compared.
        const Asset baked = editor.asset();
        // The clip needs no change: it refers to the asset by id, and only the media behind that
        // id is new.
        EXPECT_EQ(editor.current().clips.value(0).assetId, kAsset);
        EXPECT_FALSE(baked.internalGenerated);
        EXPECT_EQ(baked.stillImage, still);
        EXPECT_EQ(baked.hasAudio, !still);
        EXPECT_EQ(QFileInfo(baked.path).absolutePath(), editor.mediaFolder());
        EXPECT_TRUE(QFileInfo(baked.path).fileName().startsWith(QStringLiteral("lut-")));
        EXPECT_TRUE(baked.path.endsWith(still ? QStringLiteral(".png") : QStringLiteral(".mp4")));
        const QJsonObject entry = editor.entry();
        // The source's path and id are kept in the entry; a later bake or a removal needs them to
        // get back to the unbaked media.
        EXPECT_EQ(entry.value(QStringLiteral("lutOriginalPath")).toString(), media);
        EXPECT_EQ(entry.value(QStringLiteral("lutOriginalAsset")).toString(), kAsset);
        // The entry keeps the source's file name, although the media file itself is now called
        // lut-something.
        EXPECT_EQ(entry.value(QStringLiteral("name")).toString(), QFileInfo(media).fileName());
        const QString copy = entry.value(QStringLiteral("lut")).toString();
        EXPECT_EQ(QFileInfo(copy).absolutePath(), editor.mediaFolder());
        // The copy and the media share the new id.
        EXPECT_EQ(
            QStringLiteral("lut-") + QFileInfo(copy).completeBaseName(), QFileInfo(baked.path).completeBaseName());
        EXPECT_EQ(test::readFile(copy), cubeTable(true));
        // 0xC83C64 turned into its complement.
        expectColour(test::frameColour(baked.path, editor.folder.path()), 55, 195, 155);
        EXPECT_EQ(editor.undoDepth(), undo + 1);
        // The source file must still have its content after the bake.
        EXPECT_EQ(test::readFile(media).isEmpty(), false);

        // A second table starts again from the unbaked source: the picture is not inverted twice.
        ASSERT_TRUE(editor.bake(editor.table(false)));
        ASSERT_TRUE(editor.settled());
        const Asset again = editor.asset();
        // Each bake writes a new file. Reusing the first one would leave undo with the wrong
        // picture.
        EXPECT_NE(again.path, baked.path);
        EXPECT_EQ(editor.entry().value(QStringLiteral("lutOriginalPath")).toString(), media);
        // The neutral table gives the source's own 200, 60, 100. Had the bake started from the
        // first result, 55, 195, 155 would show here.
        expectColour(test::frameColour(again.path, editor.folder.path()), 200, 60, 100);

        // Undo gives back the first look's media and entry.
        editor->undo();
        EXPECT_EQ(editor.asset().path, baked.path);
        EXPECT_EQ(editor.entry().value(QStringLiteral("lut")).toString(), copy);
    }
}

TEST(LibraryLutBake, RemovalGivesTheAssetOrTheClipItsSourceBack)
{
    const QString media = colourMedia(QStringLiteral("silent"));
    ASSERT_FALSE(media.isEmpty());
    {
        SCOPED_TRACE("library");
        LibraryBakeEditor editor(test::lutProject(media, false, false));
        // Nothing to remove before a bake.
        EXPECT_FALSE(editor->applyLut({0}, QUrl(), false));
        ASSERT_TRUE(editor.bake(editor.table(true)));
        ASSERT_TRUE(editor.settled());
        ASSERT_NE(editor.asset().path, media);
        ASSERT_TRUE(editor->applyLut({0}, QUrl(), false));
        ASSERT_TRUE(editor.settled());
        EXPECT_EQ(editor.asset().path, media);
        // All three fields must go, or the asset would still count as baked and a second removal
        // would have something to act on.
        const QJsonObject entry = editor.entry();
        EXPECT_FALSE(entry.contains(QStringLiteral("lutOriginalPath")));
        EXPECT_FALSE(entry.contains(QStringLiteral("lutOriginalAsset")));
        EXPECT_FALSE(entry.contains(QStringLiteral("lut")));
    }
    {
        SCOPED_TRACE("timeline");
        // A retimed clip whose own bake re-pointed its media.
        Project project = test::lutProject(media, false, false);
        // The generated asset uses the same file as the source, so in this block only the asset
        // ids tell the two apart.
        project.assets
            << test::TestAsset(QStringLiteral("baked"), media).lasting(1000).picture(64, 48).rate(25).generated();
        // This entry is the link from the baked asset back to its source, which removal from a
        // clip follows.
        project.library.insert(QStringLiteral("baked"),
            QJsonObject{{QStringLiteral("lutOriginalAsset"), kAsset}, {QStringLiteral("lutOriginalPath"), media}});
        Clip& clip = project.clips[0];
        clip.assetId = QStringLiteral("baked");
        clip.outMs = 500;
        // At rate 2.0 the source range of 0 to 1000 ms plays in 500 ms, hence the outMs above. The
        // timing names the asset a second time in sourceAsset, and removal has to change both
        // places.
        clip.timing = QJsonObject{{QStringLiteral("rate"), 2.0}, {QStringLiteral("live"), true},
            {QStringLiteral("sourceIn"), 0}, {QStringLiteral("sourceOut"), 1000},
            {QStringLiteral("sourceAsset"), QStringLiteral("baked")}};
        ASSERT_TRUE(project.valid());
        LibraryBakeEditor editor(project);
        // Nothing selected: nothing to remove from.
        editor->clearClipSelection();
        EXPECT_FALSE(editor->applyLut({}, QUrl(), true));
        editor->selectIndices({0}, {}, {});
        const int undo = editor.undoDepth();
        // No wait follows: taking a bake off a clip only re-points it, so the result can be read
        // at once.
        ASSERT_TRUE(editor->applyLut({}, QUrl(), true));
        const Clip back = editor.current().clips.value(0);
        EXPECT_EQ(back.assetId, kAsset);
        EXPECT_EQ(back.timing.value(QStringLiteral("sourceAsset")).toString(), kAsset);
        // Only the clip lets go of the baked asset; the asset itself stays in the project.
        EXPECT_TRUE(editor.current().asset(QStringLiteral("baked")) != nullptr);
        EXPECT_EQ(editor.undoDepth(), undo + 1);
        // The clip plays its source now: there is no bake left to remove.
        EXPECT_FALSE(editor->applyLut({}, QUrl(), true));
    }
    {
        SCOPED_TRACE("timeline table");
        // A table picked from the clip menu is the clip's own bake.
        LibraryBakeEditor editor(test::lutProject(media, false, false));
        editor->selectIndices({0}, {}, {});
        ASSERT_TRUE(editor->applyLut({}, editor.table(true), true));
        // A clip's own bake is listed as an operation of that clip, so the wait below asks
        // clipBusy() for "c" and not isBusy().
        EXPECT_EQ(editor->clipOperations().value(QStringLiteral("c")).toMap().value(QStringLiteral("operation")),
            QStringLiteral("应用 LUT"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !editor->clipBusy(QStringLiteral("c")); }, 60000));
        // Unlike a library bake, this one gives the clip another asset id and leaves kAsset alone.
        EXPECT_NE(editor.current().clips.value(0).assetId, kAsset);
        ASSERT_TRUE(editor->applyLut({}, QUrl(), true));
        EXPECT_EQ(editor.current().clips.value(0).assetId, kAsset);
    }
}

// One reason to refuse a bake, set up through the table, the project or both.
struct RefusalRow {
    const char* name;
    // The table picked, made in the test's folder; empty for none.
    std::function<QUrl(LibraryBakeEditor&)> table;
    // Applied before the project is opened, whereas the table is made afterwards because it is
    // written to the opened editor's folder.
    std::function<void(Project&)> change;
    // Whether the refusal emits one error signal; otherwise bake() just returns false.
    bool message;
};

TEST(LibraryLutBake, RefusalsChangeNothingAndSayWhyOnlyOfTheTableAndCompounds)
{
    const QString media = colourMedia(QStringLiteral("silent"));
    ASSERT_FALSE(media.isEmpty());
    // Sets the file to exactly the given number of bytes, so that the cap and one byte more can be
    // tried with files that begin alike.
    const auto sized = [](qint64 size) {
        return [size](LibraryBakeEditor& editor) {
            const QUrl url = editor.table(true, QStringLiteral("big.cube"));
            QFile file(url.toLocalFile());
            EXPECT_TRUE(file.resize(size));
            return url;
        };
    };
    const auto plain = [](LibraryBakeEditor& editor) { return editor.table(true); };
    const auto keep = [](Project&) {};
    // Silent rows have a table that is not a local .cube file, or an asset without a usable
    // picture file. A table that is missing, too large or lacks its size line is reported, and so
    // is a compound asset.
    const QList<RefusalRow> rows = {
        {"suffixIsNotCube", [](LibraryBakeEditor& editor) { return editor.table(true, QStringLiteral("look.txt")); },
            keep, false},
        {"tableNotLocal", [](LibraryBakeEditor&) { return QUrl(QStringLiteral("http://127.0.0.1:9/t.cube")); }, keep,
            false},
        {"tableOneByteOverTheCap", sized(kLutFileCap + 1), keep, true},
        {"noTableSize",
            [](LibraryBakeEditor& editor) {
                const QString path = editor.folder.filePath(QStringLiteral("t.cube"));
                test::writeFile(path, "TITLE \"x\"\n0 0 0\n1 1 1\n");
                return QUrl::fromLocalFile(path);
            },
            keep, true},
        {"missingTable",
            [](LibraryBakeEditor& editor) {
                return QUrl::fromLocalFile(editor.folder.filePath(QStringLiteral("no.cube")));
            },
            keep, true},
        {"audioOnlyAsset", plain,
            [](Project& project) {
                project.assets[0]
                    = test::TestAsset(kAsset, testing::MediaFixtures::wav()).lasting(1000).rate(30).sound().audioOnly();
                project.clips.clear();
            },
            false},
        {"compoundAsset", plain,
            [](Project& project) {
                project.library.insert(kAsset, QJsonObject{{QStringLiteral("virtualCompound"), true}});
            },
            true},
        {"sourceIsAFolder", plain,
            [media](Project& project) { project.assets[0].path = QFileInfo(media).absolutePath(); }, false},
    };
    for (const RefusalRow& row : rows) {
        SCOPED_TRACE(row.name);
        Project project = test::lutProject(media, false, false);
        row.change(project);
        LibraryBakeEditor editor(project);
        // The changed project must really open, or the bake would be refused for having no project
        // and the row would prove nothing.
        ASSERT_TRUE(editor->isEditing());
        const Project before = editor.current();
        QSignalSpy errors(editor.editor.get(), &EditorController::error);
        EXPECT_FALSE(editor.bake(row.table(editor)));
        EXPECT_FALSE(editor->isBusy());
        EXPECT_EQ(errors.count(), row.message ? 1 : 0);
        // The refusal has to come before the table is copied into the Media folder.
        EXPECT_TRUE(editor.mediaFiles().isEmpty());
        EXPECT_TRUE(editor.current() == before);
    }
    {
        SCOPED_TRACE("exactlyTheCap");
        LibraryBakeEditor editor(test::lutProject(media, false, false));
        // Only acceptance at the exact cap matters here, so the encoder fails at once instead of
        // processing the padded table.
        test::FakeFfmpeg fake("exit 1");
        EXPECT_TRUE(editor.bake(sized(kLutFileCap)(editor)));
        EXPECT_TRUE(editor.settled());
    }
    {
        SCOPED_TRACE("wrongIndices");
        LibraryBakeEditor editor(test::lutProject(media, false, false));
        // In turn: no index, the same index twice, an index past the end, and a value that is not
        // a number.
        EXPECT_FALSE(editor->applyLut({}, editor.table(true), false));
        EXPECT_FALSE(editor->applyLut({0, 0}, editor.table(true), false));
        EXPECT_FALSE(editor->applyLut({3}, editor.table(true), false));
        EXPECT_FALSE(editor->applyLut({QStringLiteral("x")}, editor.table(true), false));
    }
}

// One way for a started bake to fail, played by a script in place of ffmpeg.
struct FailureRow {
    const char* name;
    // The fake ffmpeg's body; $out is the output.
    QByteArray body;
    // Left empty where only the number of errors is checked and not the text.
    QString message;
    bool cubeKept;
};

TEST(LibraryLutBake, EveryFailureLeavesTheProjectAndRemovesWhatItMade)
{
    const QString media = colourMedia(QStringLiteral("silent"));
    // A valid file of 400 ms, used as a result that is too short for the clip already on the
    // timeline.
    const QString shorter = colourMedia(QStringLiteral("silent"), 400);
    ASSERT_FALSE(media.isEmpty());
    ASSERT_FALSE(shorter.isEmpty());
    // The first row leaves partial output and a failing exit code, and its error text ends up in
    // the message. The other two exit with 0, so the faulty result is found only when the output
    // is examined: one is no media at all, the other is playable but too short.
    const QList<FailureRow> rows = {
        {"ffmpegFails", "echo 'Invalid 3D LUT' >&2; echo partial > \"$out\"; exit 1",
            QStringLiteral("LUT 处理失败：Invalid 3D LUT\n"), false},
        {"probeFails", "echo 'not a picture' > \"$out\"; exit 0", {}, true},
        {"tooShortForTheClip", "cp '" + shorter.toLocal8Bit() + "' \"$out\"; exit 0",
            QStringLiteral("LUT 处理后的媒体时长无法容纳现有剪辑，已保留原内容。"), true},
    };
    for (const FailureRow& row : rows) {
        SCOPED_TRACE(row.name);
        LibraryBakeEditor editor(test::lutProject(media, false, false));
        const Project before = editor.current();
        const int undo = editor.undoDepth();
        test::FakeFfmpeg fake(row.body);
        QSignalSpy errors(editor.editor.get(), &EditorController::error);
        ASSERT_TRUE(editor.bake(editor.table(true)));
        ASSERT_TRUE(editor.settled());
        ASSERT_EQ(errors.count(), 1);
        if (!row.message.isEmpty()) {
            EXPECT_EQ(errors.at(0).at(0).toString(), row.message);
        }
        EXPECT_TRUE(editor.current() == before);
        EXPECT_EQ(editor.undoDepth(), undo);
        // Only the table's copy may stay, and only after ffmpeg succeeded.
        const QStringList left = editor.mediaFiles();
        // With cubeKept the one remaining file must be the table, so the rejected media file has
        // to be gone in every row.
        EXPECT_EQ(left.size(), row.cubeKept ? 1 : 0) << left.join(' ').toStdString();
        if (!left.isEmpty()) {
            EXPECT_TRUE(left.first().endsWith(QStringLiteral(".cube")));
        }
    }
    {
        SCOPED_TRACE("cannotStart");
        LibraryBakeEditor editor(test::lutProject(media, false, false));
        const Project before = editor.current();
        // Points the editor at a program that does not exist, so the process fails to start rather
        // than exiting with an error.
        test::ScopedEnvironment missing(
            "TESK_FFMPEG", editor.folder.filePath(QStringLiteral("none/ffmpeg")).toLocal8Bit());
        QSignalSpy errors(editor.editor.get(), &EditorController::error);
        // The return value is not checked and the error is waited for below, so the test holds
        // whether the failed start is reported during the call or after it.
        editor.bake(editor.table(true));
        ASSERT_TRUE(editor.settled());
        ASSERT_TRUE(QTest::qWaitFor([&] { return errors.count() == 1; }, 60000));
        EXPECT_EQ(errors.at(0).at(0).toString(), QStringLiteral("无法启动 LUT 处理。"));
        EXPECT_TRUE(editor.current() == before);
    }
}

TEST(LibraryLutBake, AnEditCommittedDuringTheBakeStaysWhenItsResultComesIn)
{
    const QString media = colourMedia(QStringLiteral("silent"));
    ASSERT_FALSE(media.isEmpty());
    Project project = test::lutProject(media, false, false);
    TextClip text;
    text.id = QStringLiteral("t");
    text.text = QStringLiteral("before");
    text.durationMs = 1000;
    text.enabled = true;
    text.fontSize = 48;
    project.texts << text;
    project.textTracks << TrackState();
    ASSERT_TRUE(project.valid());
    LibraryBakeEditor editor(project);
    QTemporaryDir gates;
    const QString release = gates.filePath(QStringLiteral("release"));
    // The script waits until the release file exists, which keeps the bake running for as long as
    // the test needs. It then hands back a copy of the source, a result that certainly fits the
    // clip.
    test::FakeFfmpeg fake("while [ ! -e '" + release.toLocal8Bit() + "' ]; do sleep 0.05; done; cp '"
        + media.toLocal8Bit() + "' \"$out\"; exit 0");
    ASSERT_TRUE(editor.bake(editor.table(true)));
    ASSERT_TRUE(editor->isBusy());
    // A tracking result commits through the text commit, which the bake does not hold back.
    Project tracked = editor.current();
    tracked.texts[0].text = QStringLiteral("tracked");
    // Commits while the bake is running, so the project the bake started from is now out of date.
    ASSERT_TRUE(editor->commitTextProject(tracked));
    test::writeFile(release, "go");
    ASSERT_TRUE(editor.settled());
    // Both changes must be present: the result has to go into the current project, as putting back
    // the one from the start would lose the tracked text.
    const Project after = editor.current();
    EXPECT_EQ(after.texts.value(0).text, QStringLiteral("tracked"));
    EXPECT_NE(after.asset(kAsset)->path, media);
    // One step back is the tracked text on the unbaked media.
    editor->undo();
    EXPECT_EQ(editor.current().texts.value(0).text, QStringLiteral("tracked"));
    EXPECT_EQ(editor.current().asset(kAsset)->path, media);
}

TEST(LibraryLutBake, ClosingDuringTheBakeLeavesTheProjectAsItWas)
{
    const QString media = colourMedia(QStringLiteral("silent"));
    ASSERT_FALSE(media.isEmpty());
    LibraryBakeEditor editor(test::lutProject(media, false, false));
    // Taken before the bake, to compare with what is on disk after closing.
    const Project stored = editor.stored();
    // Far longer than the test takes, so the bake cannot finish by itself before the editor is
    // closed.
    test::FakeFfmpeg fake("sleep 30; exit 0");
    QSignalSpy errors(editor.editor.get(), &EditorController::error);
    QSignalSpy done(editor.editor.get(), &EditorController::taskCompleted);
    ASSERT_TRUE(editor.bake(editor.table(true)));
    // Closing must meet a process that is already running, not one that is still about to start.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fake.startCount() == 1; }, 60000));
    editor->closeEditor();
    EXPECT_FALSE(editor->isEditing());
    EXPECT_FALSE(editor->isBusy());
    // Keeps the event loop running for a while, so that a late signal from the abandoned bake
    // would still be counted.
    QTest::qWait(300);
    EXPECT_EQ(errors.count(), 0);
    EXPECT_EQ(done.count(), 0);
    Project reopened;
    // Read from the file and not from the editor, which shows that closing did not save a
    // half-finished bake.
    ASSERT_TRUE(loadProject(editor.folder.filePath(QStringLiteral("trip/trip.tesk")), reopened));
    EXPECT_EQ(reopened.assets.value(0).path, stored.assets.value(0).path);
    EXPECT_FALSE(reopened.library.value(kAsset).toObject().contains(QStringLiteral("lut")));
}

} // namespace
} // namespace tesk
