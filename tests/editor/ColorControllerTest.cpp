/*
 * Drives an editor through its colour commands: custom colours, reference pictures and frames, LUT
 * files for the project and the library, and label colours. Tests call a command and read the
 * outcome back from the project, the settings, the files on disk or the emitted signals. Reference
 * and project LUT commands act on the current selection, so it has to be set before the call. A
 * reference file is handled within the call, while a frame under the playhead is analysed in the
 * background, so those tests wait for the clip's operation to end before reading its grade.
 */
#include "../media/MediaFixtures.h"
#include "TimelineBuilder.h"
#include "editor/Canvas/ColorLibrary.h"

#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace tesk {
namespace {

// A 2-point identity cube whose title tells files apart.
QString writeCube(const QString& path, const QString& title = QStringLiteral("grade"))
{
    QFile file(path);
    // QFile does not create missing folders, and callers pass paths such as one/grade.cube.
    EXPECT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("TITLE \"" + title.toUtf8() + "\"\nLUT_3D_SIZE 2\n");
    // Red runs fastest and blue slowest, the order in which a .cube file lists its entries. Each
    // of the 8 rows equals its own grid position, for example "1 0 0" second, which makes the
    // table an identity.
    for (int b = 0; b < 2; ++b) {
        for (int g = 0; g < 2; ++g) {
            for (int r = 0; r < 2; ++r)
                file.write(QByteArray::number(r) + ' ' + QByteArray::number(g) + ' ' + QByteArray::number(b) + '\n');
        }
    }
    // The file is closed and flushed when it goes out of scope, so callers find it complete on
    // disk.
    return path;
}

QJsonObject visualOf(const OpenedEditor& editor, int index)
{
    // value() returns a default clip for an index out of range, so a missing clip reads as one
    // without a grade instead of crashing.
    return editor.current().clips.value(index).transform.visual;
}

// One second of a solid 0x336699 picture; the encoding moves its colours by a step or two at most.
QString solidVideo()
{
    // An empty result means that the video could not be made; callers assert on it before building
    // a project.
    return testing::MediaFixtures::make(QStringLiteral("solid-336699.mp4"),
               {"-f", "lavfi", "-i", "color=c=0x336699:s=64x48:r=25:d=1", "-c:v", "libx264", "-pix_fmt", "yuv420p"})
        ? testing::MediaFixtures::folder() + QStringLiteral("/solid-336699.mp4")
        : QString();
}

// Two clips of the solid video on the main track, 0..1 s and 1..2 s.
Project solidProject(const QString& video)
{
    Project project = Timeline().clip("a", 0, 0, 1000).clip("b", 0, 1000, 1000).project;
    // Replaces the builder's assets with one that points to the real file, since the analysis has
    // to decode an actual frame.
    project.assets = {test::TestAsset("asset", video).lasting(1000).picture(64, 48).rate(25)};
    EXPECT_TRUE(project.valid());
    return project;
}

bool waitIdle(EditorController& editor, const QString& clipId)
{
    // qWaitFor keeps the event loop running, which lets the background result arrive. It returns
    // false if the clip is still busy after 60 s.
    return QTest::qWaitFor([&] { return !editor.clipBusy(clipId); }, 60000);
}

TEST(CustomColorsCommand, SavingAndRemovingAnnounceEveryValidColour)
{
    EditorFixture editor;
    QSignalSpy changed(editor.editor.get(), &EditorController::customColorsChanged);
    editor->saveCustomColor("#ABCDEF");
    editor->saveCustomColor("red");
    editor->saveCustomColor("#80ff0000");
    // "red" and "#80ff0000" both end as "#ff0000", because the alpha part is dropped, so three
    // saves leave two colours.
    EXPECT_EQ(editor->customColors(), (QStringList{"#abcdef", "#ff0000"}));
    EXPECT_EQ(changed.count(), 3) << "also when the colour was there already";
    editor->saveCustomColor("no colour");
    EXPECT_EQ(changed.count(), 3);
    // The second argument removes the colour. Its upper-case form still finds the lower-case
    // entry.
    editor->saveCustomColor("#ABCDEF", true);
    EXPECT_EQ(editor->customColors(), (QStringList{"#ff0000"}));
    // Read through a separate QSettings object, so the list is shown to have reached the settings
    // and not just the editor.
    EXPECT_EQ(QSettings().value("appearance/customColors").toStringList(), (QStringList{"#ff0000"}));
}

TEST(ColorReferenceCommand, APictureFileGradesEverySelectedClip)
{
    QTemporaryDir pictures;
    QImage picture(200, 100, QImage::Format_RGB32);
    // 51, 102 and 153 are 0.2, 0.4 and 0.6 of 255. The blue mean at index 2 is therefore 0.6, and
    // a flat picture has a deviation of 0.
    picture.fill(QColor(51, 102, 153));
    const QString path = pictures.filePath("reference.png");
    ASSERT_TRUE(picture.save(path));
    OpenedEditor editor(Timeline().clip("a", 0, 0, 1000).clip("b", 0, 1000, 1000).project);
    QSignalSpy errors(editor.editor.get(), &EditorController::error);

    editor->selectIndices({}, {}, {});
    EXPECT_FALSE(editor->setColorReference(QUrl::fromLocalFile(path))) << "nothing selected";
    editor->selectIndices({0, 1}, {}, {});
    ASSERT_TRUE(editor->setColorReference(QUrl::fromLocalFile(path)));
    for (const int index : {0, 1}) {
        const QJsonObject visual = visualOf(editor, index);
        EXPECT_TRUE(visual.value("gradeCloneReady").toBool()) << index;
        EXPECT_NEAR(visual.value("gradeCloneMean").toArray().at(2).toDouble(), 0.6, 0.01) << index;
        EXPECT_NEAR(visual.value("gradeCloneStd").toArray().at(0).toDouble(), 0.0, 0.01) << index;
    }
    // Two clips were graded by one call, and one undo step covers both. The refused call added
    // none.
    EXPECT_EQ(editor.undoDepth(), 1);
    EXPECT_EQ(errors.count(), 0);

    EXPECT_FALSE(editor->setColorReference(QUrl::fromLocalFile(pictures.filePath("missing.png"))));
    ASSERT_EQ(errors.count(), 1);
    // An empty URL asks for the frame under the playhead. Both clips are still selected, so the
    // call is refused.
    EXPECT_FALSE(editor->setColorReference(QUrl())) << "a frame needs one selected clip";
    EXPECT_EQ(editor.undoDepth(), 1);
}

TEST(ColorReferenceCommand, TheFrameUnderThePlayheadIsAnalysedInTheBackground)
{
    const QString video = solidVideo();
    ASSERT_FALSE(video.isEmpty());
    OpenedEditor editor(solidProject(video));
    QSignalSpy completed(editor.editor.get(), &EditorController::taskCompleted);
    // The selected clip is b, but 500 ms lies within a. Source and target differ, so the test can
    // tell which of the two receives the grade.
    editor->selectIndices({1}, {}, {});
    editor->seekTimeline(500);
    ASSERT_TRUE(editor->setColorReference(QUrl()));
    EXPECT_TRUE(editor->clipBusy("b")) << "the selected clip holds the operation";
    // The first analysis still holds clip b, so a second call is turned down instead of queued.
    EXPECT_FALSE(editor->setColorReference(QUrl())) << "one analysis at a time";
    ASSERT_TRUE(waitIdle(*editor, "b"));

    const QJsonObject visual = visualOf(editor, 1);
    ASSERT_TRUE(visual.value("gradeCloneReady").toBool());
    const QJsonArray mean = visual.value("gradeCloneMean").toArray();
    // 0x33, 0x66 and 0x99 are 0.2, 0.4 and 0.6 of 255. The tolerance of 0.03, about 7 levels,
    // leaves room for the lossy encoding.
    EXPECT_NEAR(mean.at(0).toDouble(), 0x33 / 255.0, 0.03);
    EXPECT_NEAR(mean.at(1).toDouble(), 0x66 / 255.0, 0.03);
    EXPECT_NEAR(mean.at(2).toDouble(), 0x99 / 255.0, 0.03);
    EXPECT_FALSE(visualOf(editor, 0).contains("gradeCloneReady")) << "the source clip itself is left alone";
    EXPECT_EQ(completed.count(), 1);
    // The result arrives after the call has returned, yet it is still a single undo step.
    EXPECT_EQ(editor.undoDepth(), 1);
}

TEST(ColorReferenceCommand, ATimelineSwitchOrAMissingProgramAppliesNothing)
{
    const QString video = solidVideo();
    ASSERT_FALSE(video.isEmpty());
    OpenedEditor editor(solidProject(video));
    editor->selectIndices({0}, {}, {});
    editor->seekTimeline(500);
    ASSERT_TRUE(editor->setColorReference(QUrl()));
    // The new timeline becomes the shown one while the analysis of clip a is still pending, so its
    // target is no longer in view when it ends.
    ASSERT_TRUE(editor->addTimeline());
    // The analysis ends while the other timeline is shown.
    QSignalSpy operations(editor.editor.get(), &EditorController::clipOperationsChanged);
    ASSERT_TRUE(operations.wait(30000));
    // visualOf reads the shown timeline, so the editor has to return to "main" before clip a can
    // be checked.
    ASSERT_TRUE(editor->switchTimeline("main"));
    ASSERT_FALSE(editor->clipBusy("a"));
    EXPECT_FALSE(visualOf(editor, 0).contains("gradeCloneReady"));
    // A missing entry also reads as an empty string, so this holds whether the operation was
    // dropped or kept without an error.
    EXPECT_EQ(editor->clipOperations().value("a").toMap().value("error").toString(), "")
        << "the operation ends without a message";

    const QByteArray previous = qgetenv("TESK_FFMPEG");
    // Points to a program that does not exist, which makes the start of the analysis fail.
    qputenv("TESK_FFMPEG", "/nonexistent/ffmpeg");
    editor->selectIndices({0}, {}, {});
    const bool started = editor->setColorReference(QUrl());
    // The variable is restored before the assertions, because a failed ASSERT returns at once and
    // would leave the bad path to later tests in this process.
    qputenv("TESK_FFMPEG", previous);
    // qgetenv returns an empty array for an unset variable too. An empty value is not the same as
    // none, so it is removed again.
    if (previous.isEmpty())
        qunsetenv("TESK_FFMPEG");
    // The call itself succeeds even though the program is missing. The failure shows up later as
    // the error of the clip's operation.
    ASSERT_TRUE(started);
    ASSERT_TRUE(waitIdle(*editor, "a"));
    EXPECT_EQ(editor->clipOperations().value("a").toMap().value("error").toString(), "无法启动参考图分析");
    EXPECT_FALSE(visualOf(editor, 0).contains("gradeCloneReady"));
}

TEST(GradeLutCommand, ImportsCopyEachContentOnceIntoTheProject)
{
    QTemporaryDir picks;
    // Both files are called grade.cube and differ only in their title, so a copy named by file
    // name alone would collide.
    const QString grade = writeCube(picks.filePath("one/grade.cube"), "first");
    const QString sameName = writeCube(picks.filePath("two/grade.cube"), "second");
    OpenedEditor editor(Timeline().clip("a", 0, 0, 1000).project);
    QSignalSpy errors(editor.editor.get(), &EditorController::error);
    editor->selectIndices({0}, {}, {});
    const QString luts = QFileInfo(editor->openProjectPath()).absolutePath() + "/Media/LUT";

    ASSERT_TRUE(editor->importGradeLut(QUrl::fromLocalFile(grade)));
    const QString first = visualOf(editor, 0).value("gradeLutPath").toString();
    EXPECT_TRUE(first.startsWith(luts + "/")) << qPrintable(first);
    EXPECT_TRUE(first.endsWith("-grade.cube"));
    // Importing the same content again gives the same path, so no second copy is made.
    ASSERT_TRUE(editor->importGradeLut(QUrl::fromLocalFile(grade)));
    EXPECT_EQ(visualOf(editor, 0).value("gradeLutPath").toString(), first);
    ASSERT_TRUE(editor->importGradeLut(QUrl::fromLocalFile(sameName)));
    EXPECT_NE(visualOf(editor, 0).value("gradeLutPath").toString(), first);
    // Three imports, two contents, two files.
    EXPECT_EQ(QDir(luts).entryList(QDir::Files).size(), 2);
    EXPECT_EQ(errors.count(), 0);

    QFile broken(picks.filePath("broken.cube"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // A size of 2 needs 2 * 2 * 2 = 8 rows. With one row the table is incomplete and the reader
    // rejects it.
    broken.write("LUT_3D_SIZE 2\n0 0 0\n");
    // Closing flushes the text, so the import reads what was written and not an empty file.
    broken.close();
    EXPECT_FALSE(editor->importGradeLut(QUrl::fromLocalFile(broken.fileName())));
    ASSERT_EQ(errors.count(), 1);
    EXPECT_FALSE(errors.at(0).at(0).toString().isEmpty()) << "the reader says why";
    // A rejected file leaves nothing behind in the project's LUT folder.
    EXPECT_EQ(QDir(luts).entryList(QDir::Files).size(), 2);
}

TEST(GradeLutCommand, TheProjectIsSavedBeforeTheCopy)
{
    QTemporaryDir picks;
    const QString grade = writeCube(picks.filePath("grade.cube"));
    EditorFixture editor;
    editor->newProject();
    ASSERT_TRUE(editor->dropFiles({QUrl::fromLocalFile(testing::MediaFixtures::png())}, true));
    // The drop returns before the import is done. Waiting for both conditions ensures that there
    // is a clip to select at index 0.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !editor->isBusy() && !editor->clips().isEmpty(); }, 60000));
    editor->selectIndices({0}, {}, {});
    ASSERT_TRUE(editor->importGradeLut(QUrl::fromLocalFile(grade)));
    Project saved;
    ASSERT_TRUE(loadProject(editor->openProjectPath(), saved));
    ASSERT_EQ(saved.clips.size(), 1) << "the imported clip was saved before the copy";
    // The file on disk has the clip but not the LUT path: the save came before the grade was set,
    // and the grade itself is so far only in the open project.
    EXPECT_FALSE(saved.clips.first().transform.visual.contains("gradeLutPath"));
    const QString copy = currentProject(*editor).clips.value(0).transform.visual.value("gradeLutPath").toString();
    EXPECT_TRUE(copy.startsWith(QFileInfo(editor->openProjectPath()).absolutePath() + "/Media/LUT/"))
        << qPrintable(copy);
    EXPECT_TRUE(QFile::exists(copy));
}

TEST(LutLibraryCommand, AnEntryTheSettingsFileCannotTakeIsNoSuccess)
{
    QTemporaryDir picks;
    const QString grade = writeCube(picks.filePath("grade.cube"));
    EditorFixture editor;
    // A settings file that cannot be written, as on a full disk: a folder stands in its place.
    const QString settingsFile = QSettings().fileName();
    // The present settings are kept in memory so that they can be put back at the end for the
    // tests that follow.
    const QByteArray kept = QFile::exists(settingsFile) ? tesk::test::readFile(settingsFile) : QByteArray();
    QFile::remove(settingsFile);
    // A folder cannot be opened as a file for writing, whatever rights the user has, so the
    // failure does not depend on the machine.
    ASSERT_TRUE(QDir().mkpath(settingsFile));
    QSignalSpy errors(editor.editor.get(), &EditorController::error);
    QSignalSpy changed(editor.editor.get(), &EditorController::textCatalogFavoritesChanged);
    EXPECT_FALSE(editor->importLibraryLut(QUrl::fromLocalFile(grade)));
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.first().first().toString(), QStringLiteral("无法保存 LUT 库，请检查磁盘空间"));
    // No change is announced for an entry that could not be stored.
    EXPECT_EQ(changed.count(), 0);
    // The folder has to go first, or the old settings could not be written to the same path.
    ASSERT_TRUE(QDir(settingsFile).removeRecursively());
    if (!kept.isEmpty())
        tesk::test::writeFile(settingsFile, kept);
}

TEST(LutLibraryCommand, TheLibraryKeepsOneCopyPerContentAndKeepsFilesOnDelete)
{
    QTemporaryDir picks;
    const QString grade = writeCube(picks.filePath("grade.cube"));
    // Same bytes under another name, so the second import meets content that the library already
    // holds.
    ASSERT_TRUE(QFile::copy(grade, picks.filePath("other.cube")));
    EditorFixture editor;
    QSignalSpy changed(editor.editor.get(), &EditorController::textCatalogFavoritesChanged);
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/Library/LUTs";
    // Stops the test before it would write into the user's real data folder.
    ASSERT_TRUE(folder.startsWith(qEnvironmentVariable("XDG_DATA_HOME"))) << "the isolated data folder";

    ASSERT_TRUE(editor->importLibraryLut(QUrl::fromLocalFile(grade)));
    ASSERT_TRUE(editor->importLibraryLut(QUrl::fromLocalFile(picks.filePath("other.cube"))));
    QVariantList entries = editor->importedLuts();
    // The second import reports success without adding an entry or announcing a change. The entry
    // keeps the name of the first file, "grade".
    ASSERT_EQ(entries.size(), 1);
    const QVariantMap entry = entries.first().toMap();
    EXPECT_EQ(entry.value("name").toString(), "grade");
    // The id is also the stem of the copy's file name, which ties an entry to its file.
    EXPECT_EQ(entry.value("path").toString(), folder + "/" + entry.value("id").toString() + ".cube");
    EXPECT_EQ(entry.value("properties").toMap().value("gradeLutPath"), entry.value("path"));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 1);
    EXPECT_EQ(changed.count(), 1);

    editor->deleteLibraryLut("missing");
    EXPECT_EQ(editor->importedLuts().size(), 1);
    EXPECT_EQ(changed.count(), 2) << "announced also when nothing went";
    editor->deleteLibraryLut(entry.value("id").toString());
    EXPECT_TRUE(editor->importedLuts().isEmpty());
    EXPECT_TRUE(QFile::exists(entry.value("path").toString())) << "the copy stays";
    ASSERT_TRUE(QFile::remove(grade));
    writeCube(grade);
    ASSERT_TRUE(editor->importLibraryLut(QUrl::fromLocalFile(grade)));
    // The rewritten file has the same content, hence the same id and path. The copy left behind by
    // the deletion is used again, so the folder still holds one file.
    EXPECT_EQ(editor->importedLuts().value(0).toMap().value("path"), entry.value("path"));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 1);

    QSignalSpy errors(editor.editor.get(), &EditorController::error);
    // An address that is not a local file is refused without a message, so the count of 1 comes
    // from the missing file alone.
    EXPECT_FALSE(editor->importLibraryLut(QUrl("https://127.0.0.1/grade.cube")));
    EXPECT_FALSE(editor->importLibraryLut(QUrl::fromLocalFile(picks.filePath("missing.cube"))));
    EXPECT_EQ(errors.count(), 1) << "the reader's message for the missing file";
}

TEST(LabelColorCommand, LabelsFollowTheColourFormsAndTheLocks)
{
    Project project = Timeline().clip("a", 0, 0, 1000).audio("s", 0, 0, 1000).text("t", 0, 0, 1000).project;
    // Locks only the main video lane, which holds "a". The sound and the text stay free to take
    // labels.
    project.track(false, 0).locked = true;
    OpenedEditor editor(project);
    SignalRecorder spy(editor.editor.get());

    EXPECT_FALSE(editor->setClipLabelColor("a", "#ff8800")) << "its lane is locked";
    ASSERT_TRUE(editor->setClipLabelColor("s", "#FF8800"));
    ASSERT_TRUE(editor->setClipLabelColor("t", "#80FF8800"));
    // Both forms are stored as "#ff8800", lower case and without alpha, so equal colours compare
    // equal.
    EXPECT_EQ(editor->clipLabelColors(), (QVariantMap{{"s", "#ff8800"}, {"t", "#ff8800"}}));
    EXPECT_EQ(spy.count("clipColorsChanged"), 2);
    // Labels have their own signal and leave the general one silent, so its listeners do not run
    // for a mere label.
    EXPECT_EQ(spy.count("changed"), 0);
    EXPECT_EQ(editor.undoDepth(), 2);

    // Setting the same colour returns true but adds no undo step, so undo never has an empty step
    // to take back here.
    EXPECT_TRUE(editor->setClipLabelColor("s", "#ff8800")) << "the colour it has";
    EXPECT_EQ(editor.undoDepth(), 2);
    EXPECT_FALSE(editor->setClipLabelColor("s", "no colour"));
    EXPECT_FALSE(editor->setClipLabelColor("nobody", "#ff8800"));
    // An empty text removes the label and is a valid request, unlike "no colour", which is
    // refused.
    ASSERT_TRUE(editor->setClipLabelColor("s", ""));
    EXPECT_EQ(editor->clipLabelColors(), (QVariantMap{{"t", "#ff8800"}}));
    // The saved file keeps labels in one table of the project's library, keyed by item id, and not
    // on the clips themselves.
    EXPECT_EQ(editor.stored().library.value("clipColors").toObject(), (QJsonObject{{"t", "#ff8800"}}));
    editor->undo();
    EXPECT_EQ(editor->clipLabelColors().value("s").toString(), "#ff8800");

    // The control is a toggle: the lane was locked at the start, so this call unlocks it.
    editor->toggleTrackControl(false, "locked", 0);
    ASSERT_FALSE(editor.current().track(false, 0).locked);
    EXPECT_TRUE(editor->setClipLabelColor("a", "#438d78")) << "unlocked again";
}

} // namespace
} // namespace tesk
