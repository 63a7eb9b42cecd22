/*
 * Runs real media files through the editor's import and checks what reaches the project, the undo
 * history, the status text and the error signal. A list is checked as a whole first, and a remote
 * URL, too many assets or only known files end the call at once without a batch. Otherwise the
 * editor turns busy and reads the files one after another from the event loop, so tests must let
 * events run until it is idle. Failures are gathered into one error at the end, and files that
 * could be read are kept.
 */
#include "../media/MediaFixtures.h"
#include "EditorTestSupport.h"

#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

namespace tesk {
namespace {

using testing::MediaFixtures;

QUrl fileUrl(const QString& path)
{
    return QUrl::fromLocalFile(path);
}

// Imports and waits for the batch to end.
void importAndWait(EditorController& editor, const QList<QUrl>& urls)
{
    editor.importVideos(urls);
    // qWaitFor runs the event loop while it waits, which the batch needs to move on. The limit is
    // one minute.
    const bool ended = QTest::qWaitFor([&editor] { return !editor.isBusy(); }, 60000);
    // A failed ASSERT leaves only this helper; the calling test carries on with its next line.
    ASSERT_TRUE(ended);
}

TEST(ImportBatch, FirstImportPlacesMediaWithOneUndoPoint)
{
    EditorFixture editor;
    const QString video = MediaFixtures::videoWithSound();
    const QString image = MediaFixtures::png();
    const QString audio = MediaFixtures::wav();
    ASSERT_FALSE(video.isEmpty() || image.isEmpty() || audio.isEmpty());
    // The spies are set up before the import, as they record only signals sent after their
    // creation.
    QSignalSpy completed(editor.editor.get(), &EditorController::taskCompleted);
    QSignalSpy errors(editor.editor.get(), &EditorController::error);
    importAndWait(*editor, {fileUrl(video), fileUrl(image), fileUrl(audio)});
    ASSERT_TRUE(editor->isEditing()) << "an import without a project makes one";
    EXPECT_EQ(errors.count(), 0) << (errors.isEmpty() ? "" : errors.at(0).at(0).toString().toStdString());
    const Project project = currentProject(*editor);
    ASSERT_EQ(project.assets.size(), 3);
    // The video and the picture become clips in the order of the list, while the sound goes to the
    // music at 0 ms. The picture has no length of its own and gets 5000 ms.
    ASSERT_EQ(project.clips.size(), 2);
    EXPECT_EQ(project.clips.at(0).assetId, project.assets.at(0).id);
    EXPECT_EQ(project.clips.at(1).assetId, project.assets.at(1).id);
    EXPECT_EQ(project.clips.at(1).outMs, 5000);
    ASSERT_EQ(project.music.size(), 1);
    EXPECT_EQ(project.music.at(0).assetId, project.assets.at(2).id);
    EXPECT_EQ(project.music.at(0).startMs, 0);
    EXPECT_DOUBLE_EQ(project.music.at(0).volume, 0.5);
    EXPECT_FALSE(project.primaryTrackAudio);
    EXPECT_EQ(editor->selectedClipIndex(), 0);
    EXPECT_EQ(editor->selectedMusicIndex(), 0);
    EXPECT_EQ(editor->statusText(), QStringLiteral("素材已导入"));
    ASSERT_EQ(completed.count(), 1);
    EXPECT_EQ(completed.at(0).at(0).toString(), QStringLiteral("素材已导入"));
    // The sound has an entry here too, although its row below shows no thumbnail.
    EXPECT_EQ(editor->assetThumbnails().size(), 3);
    for (const Asset& asset : project.assets)
        EXPECT_TRUE(project.library.value(asset.id).toObject().value(QStringLiteral("imported")).isDouble());

    // The asset list shows the batch's thumbnails.
    const QVariantList rows = editor->assets();
    ASSERT_EQ(rows.size(), 3);
    for (const QVariant& row : rows) {
        EXPECT_TRUE(row.toMap().value(QStringLiteral("added")).toBool());
        // Compares two booleans: the thumbnail is empty exactly when the asset is audio only.
        EXPECT_EQ(row.toMap().value(QStringLiteral("thumbnail")).toUrl().isEmpty(),
            row.toMap().value(QStringLiteral("audioOnly")).toBool());
    }

    // The whole batch is one undo point.
    ASSERT_EQ(undoDepth(*editor), 1);
    editor->undo();
    // One undo takes back assets and clips together, so the library never keeps assets from an
    // import that was undone halfway.
    EXPECT_TRUE(currentProject(*editor).assets.isEmpty());
    EXPECT_TRUE(currentProject(*editor).clips.isEmpty());
}

TEST(ImportBatch, TheNextProbeStartsOnALaterTurn)
{
    // A picture wider than any the editor takes is refused inside the prober's own start call.
    const QString tooWide = MediaFixtures::folder() + QStringLiteral("/too-wide.png");
    ASSERT_TRUE(MediaFixtures::make(QStringLiteral("too-wide.png"),
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("color=c=black:s=32770x2"),
            QStringLiteral("-frames:v"), QStringLiteral("1")}));
    EditorFixture editor;
    editor->newProject();
    // Collects each status as it appears, since statusText() holds only the latest and the
    // progress of the first file is soon replaced.
    QStringList statuses;
    QObject::connect(editor.editor.get(), &EditorController::statusChanged,
        [&editor, &statuses] { statuses.append(editor->statusText()); });
    QSignalSpy errors(editor.editor.get(), &EditorController::error);
    editor->importVideos({fileUrl(tooWide), fileUrl(MediaFixtures::png())});
    // The refusal is in, but the batch moves on only once control is back in the event loop.
    EXPECT_TRUE(editor->isBusy());
    ASSERT_FALSE(statuses.isEmpty());
    // Had the second probe started within the first one's refusal, the last status would already
    // read 2 / 2.
    EXPECT_TRUE(statuses.last().startsWith(QStringLiteral("正在读取素材 1 / 2"))) << statuses.last().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&editor] { return !editor->isBusy(); }, 60000));
    EXPECT_TRUE(std::any_of(statuses.cbegin(), statuses.cend(),
        [](const QString& status) { return status.startsWith(QStringLiteral("正在读取素材 2 / 2")); }));
    EXPECT_EQ(currentProject(*editor).assets.size(), 1);
    // The refused picture still counts as 1 of 2 in the progress, and its reason is reported once,
    // when the batch is over.
    ASSERT_EQ(errors.count(), 1);
    EXPECT_TRUE(errors.at(0).at(0).toString().contains(QStringLiteral("图片尺寸不受支持。")))
        << errors.at(0).at(0).toString().toStdString();
}

TEST(ImportBatch, DuplicatesAreTakenOnce)
{
    EditorFixture editor;
    const QString video = MediaFixtures::silentVideo();
    importAndWait(*editor, {fileUrl(video), fileUrl(video)});
    ASSERT_EQ(currentProject(*editor).assets.size(), 1);
    const QString linked = MediaFixtures::folder() + QStringLiteral("/linked.mp4");
    // The link has another path but leads to the same file, so comparing the plain paths would not
    // find the duplicate. QFile::link does not overwrite, so this name must still be free in the
    // fixture folder.
    ASSERT_TRUE(QFile::link(video, linked));
    QSignalSpy errors(editor.editor.get(), &EditorController::error);
    editor->importVideos({fileUrl(linked)});
    // No batch starts when nothing new is left. This is told through the status only and is not an
    // error.
    EXPECT_FALSE(editor->isBusy());
    EXPECT_EQ(editor->statusText(), QStringLiteral("所选素材已在素材库中。"));
    EXPECT_EQ(errors.count(), 0);
    EXPECT_EQ(currentProject(*editor).assets.size(), 1);
}

TEST(ImportBatch, ARemoteUrlRefusesTheWholeList)
{
    EditorFixture editor;
    editor->newProject();
    QSignalSpy errors(editor.editor.get(), &EditorController::error);
    // The two local files come first and are valid, yet nothing of them is imported: one remote
    // URL is enough to refuse the list before a batch begins.
    editor->importVideos({fileUrl(MediaFixtures::png()), fileUrl(MediaFixtures::wav()),
        QUrl(QStringLiteral("https://example.com/a.mp4"))});
    EXPECT_FALSE(editor->isBusy());
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.at(0).at(0).toString(), QStringLiteral("请选择存在的本地视频文件。"));
    EXPECT_TRUE(currentProject(*editor).assets.isEmpty());
}

TEST(ImportBatch, PartialFailureKeepsTheRest)
{
    EditorFixture editor;
    QSignalSpy errors(editor.editor.get(), &EditorController::error);
    const QString bad = MediaFixtures::textAsMp4();
    importAndWait(*editor, {fileUrl(MediaFixtures::silentVideo()), fileUrl(bad)});
    ASSERT_EQ(currentProject(*editor).assets.size(), 1);
    ASSERT_EQ(errors.count(), 1);
    const QString message = errors.at(0).at(0).toString();
    // The message opens by saying that the other files were kept, then names the failed file with
    // its full path.
    EXPECT_TRUE(message.startsWith(QStringLiteral("部分素材导入失败，其余素材已保留：\n无法读取素材：") + bad))
        << message.toStdString();
}

TEST(ImportBatch, AllFailedChangesOnlyTheStatus)
{
    EditorFixture editor;
    editor->newProject();
    // Taken after newProject(), so the comparison covers just the import. With nothing readable
    // the project stays equal and no undo point is made.
    const Project before = currentProject(*editor);
    QSignalSpy errors(editor.editor.get(), &EditorController::error);
    importAndWait(*editor, {fileUrl(MediaFixtures::textAsMp4()), fileUrl(MediaFixtures::truncated())});
    EXPECT_TRUE(currentProject(*editor) == before);
    EXPECT_FALSE(editor->canUndo());
    EXPECT_EQ(editor->statusText(), QStringLiteral("素材读取失败，当前工程已保留。"));
    ASSERT_EQ(errors.count(), 1);
    // Both failures share one error signal, with a blank line between them.
    EXPECT_EQ(errors.at(0).at(0).toString().count(QStringLiteral("无法读取素材：")), 2);
    EXPECT_TRUE(errors.at(0).at(0).toString().contains(QStringLiteral("\n\n")));
}

TEST(ImportBatch, MoreThan128AssetsAreRefused)
{
    Project project;
    // These paths lead to no real file. The project still opens with all 127 assets, which the
    // size check after opening confirms.
    for (int i = 0; i < 127; ++i) {
        Asset asset;
        asset.id = newId();
        asset.path = QStringLiteral("/nowhere/%1.mp4").arg(i);
        asset.durationMs = 1000;
        asset.frameRate = 30.0;
        project.assets.append(asset);
    }
    OpenedEditor editor(project);
    ASSERT_EQ(editor.current().assets.size(), 127);
    const QString status = editor->statusText();
    QSignalSpy errors(editor.editor.get(), &EditorController::error);
    // 127 + 2 = 129 is over the limit, so both files are refused; the list is not cut down to the
    // one that would fit. Unlike a batch in which every file fails, this leaves the status as it
    // was.
    editor->importVideos({fileUrl(MediaFixtures::png()), fileUrl(MediaFixtures::wav())});
    EXPECT_FALSE(editor->isBusy());
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.at(0).at(0).toString(), QStringLiteral("最多支持 128 份素材。"));
    EXPECT_EQ(editor->statusText(), status);
    // Exactly 128 is allowed: the batch starts.
    editor->importVideos({fileUrl(MediaFixtures::png())});
    EXPECT_TRUE(editor->isBusy());
    // Lets the batch finish before the editor goes out of scope.
    const bool ended = QTest::qWaitFor([&editor] { return !editor->isBusy(); }, 60000);
    EXPECT_TRUE(ended);
}

TEST(ImportBatch, LaterImportOnlyAddsVideoToTheLibrary)
{
    EditorFixture editor;
    importAndWait(*editor, {fileUrl(MediaFixtures::silentVideo())});
    ASSERT_EQ(currentProject(*editor).clips.size(), 1);
    importAndWait(*editor, {fileUrl(MediaFixtures::videoWithSound()), fileUrl(MediaFixtures::wav())});
    const Project project = currentProject(*editor);
    ASSERT_EQ(project.assets.size(), 3);
    // The timeline already has a clip, so the new video is not placed. The sound is still added to
    // the music, which was empty until now.
    EXPECT_EQ(project.clips.size(), 1) << "a later video only enters the library";
    ASSERT_EQ(project.music.size(), 1);
    // Index 0 is the asset of the first import, so 1 is the first asset of the second batch. Each
    // of the two imports adds its own undo point.
    EXPECT_EQ(editor->selectedAssetIndex(), 1);
    EXPECT_EQ(undoDepth(*editor), 2);
}

} // namespace
} // namespace tesk
