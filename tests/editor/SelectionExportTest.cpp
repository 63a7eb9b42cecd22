/*
 * Exports selected clips through the editor controller and checks both the written media and what
 * the editor reports meanwhile. An export first waits for an account check, answered by a fake
 * server, and then runs as an ExportJob. The fixture's signal handlers record errors, completions
 * and snapshots of the clip operations, which the tests read once waitForEnd() sees both stages
 * over. Some tests decode the result of real ffmpeg; others put a shell script in its place to
 * hold, fail or cancel a job at a known point.
 */
#include "../export/FakeFfmpeg.h"
#include "../export/VideoTestSupport.h"
#include "../services/AccountTestSupport.h"
#include "TimelineBuilder.h"

#include "editor/Export/SelectionExport.h"

#include <QJsonArray>

namespace tesk {
namespace {

using test::FakeHttpServer;
using test::waitUntil;

// Two one-second colour clips at 12 s and 15 s, an unselected clip at 0, an audio clip at 10 s
// of a constant level and a text clip, on a small canvas.
Project exportProject()
{
    // The selected parts start well after 0, so an export that kept timeline positions would be
    // longer than expected. Red and blue leave a gap from 13 s to 15 s, which the export keeps.
    Project project;
    project.positioned = true;
    project.canvasWidth = 320;
    project.canvasHeight = 240;
    project.canvasFrameRate = 25;
    const auto video = [](const QString& id, const QString& path) {
        return test::TestAsset(id, path).lasting(1000).picture(320, 240).rate(25).sound();
    };
    project.assets = {video(QStringLiteral("red"), test::colourVideo(QStringLiteral("red"), 1)),
        video(QStringLiteral("blue"), test::colourVideo(QStringLiteral("blue"), 1)),
        video(QStringLiteral("green"), test::colourVideo(QStringLiteral("green"), 1)),
        test::TestAsset(QStringLiteral("level"), test::constantWav(QStringLiteral("level-half.wav"), 0.5, 2))
            .lasting(2000)
            .rate(30)
            .sound()
            .audioOnly()};
    project.clips = {test::mainClip(QStringLiteral("green"), 0, 1000, 0),
        test::mainClip(QStringLiteral("red"), 0, 1000, 12000), test::mainClip(QStringLiteral("blue"), 0, 1000, 15000)};
    project.clips[0].id = QStringLiteral("green");
    project.clips[1].id = QStringLiteral("red");
    project.clips[2].id = QStringLiteral("blue");
    MusicClip music = test::musicClip(QStringLiteral("level"), 0, 2000, 10000);
    music.id = QStringLiteral("music");
    // The source level is 0.5 and the volume 0.5, so the full output level is 0.25, reached after
    // the one-second fade-in.
    music.volume = 0.5;
    music.fadeInMs = 1000;
    project.music = {music};
    TextClip text;
    text.id = QStringLiteral("title");
    text.text = QStringLiteral("片头");
    text.startMs = 20000;
    text.durationMs = 400;
    text.enabled = true;
    text.fontSize = 48;
    project.texts = {text};
    project.textTracks = {TrackState{}};
    return project;
}

// What the clip views of the editor showed for the clips a clip export holds, in order.
struct OperationLog {
    // One snapshot for each clipOperationsChanged signal, keyed by clip id. Keeping them lets a
    // test ask about states that are gone by the time the export has ended.
    QList<QVariantMap> views;

    bool showed(const QString& clipId, const QString& operation, const QString& stage) const
    {
        // A clip missing from a snapshot gives an empty map, whose "busy" reads as false. An empty
        // stage argument matches whatever stage is shown.
        return std::any_of(views.cbegin(), views.cend(), [&](const QVariantMap& view) {
            const QVariantMap entry = view.value(clipId).toMap();
            return entry.value(QStringLiteral("busy")).toBool()
                && entry.value(QStringLiteral("kind")).toString() == QLatin1String(kExportOperationKind)
                && entry.value(QStringLiteral("operation")).toString() == operation
                && (stage.isEmpty() || entry.value(QStringLiteral("stage")).toString() == stage);
        });
    }
    bool showedAnExport() const
    {
        // Iterating a QVariantMap yields its values, so the inner loop sees the entries without
        // their clip ids. Unlike showed(), it also counts entries that are no longer busy.
        return std::any_of(views.cbegin(), views.cend(), [](const QVariantMap& view) {
            return std::any_of(view.cbegin(), view.cend(), [](const QVariant& entry) {
                return entry.toMap().value(QStringLiteral("kind")).toString() == QLatin1String(kExportOperationKind);
            });
        });
    }
};

// Selection exports through the controller, against a fake account service that confirms the
// session at once, with real ffmpeg unless a test puts a stand-in in its place.
class SelectionExports : public test::AccountTest {
protected:
    void SetUp() override
    {
        AccountTest::SetUp();
        // The account object is replaced here and deleted again in TearDown(), so that a session
        // does not carry over between tests. The editor is created after this and removed before
        // the account is.
        delete Account::instance();
        f = std::make_unique<OpenedEditor>(exportProject());
        signIn(*Account::instance());
        ASSERT_TRUE(Account::instance()->loggedIn());
        server.on("GET", "/auth/me", FakeHttpServer::Reply::json(R"({"user":{"id":"u-1"}})"));
        // Forgets the requests made while signing in. The refusal test can then take an empty list
        // for /auth/me as proof that no check was sent.
        server.clearRequests();
        EditorController* editor = f->editor.get();
        QObject::connect(editor, &EditorController::error, [this](const QString& message) { errors.append(message); });
        QObject::connect(
            editor, &EditorController::taskCompleted, [this](const QString& message) { completions.append(message); });
        QObject::connect(editor, &EditorController::clipOperationsChanged,
            [this, editor] { log.views.append(editor->clipOperations()); });
        // Connected after the controller's own handlers, so this sees what they left.
        QObject::connect(editor->exportJobObject(), &ExportJob::completed, [this, editor] {
            flagAtEnd = editor->clipExportActive();
            busyAtEnd = editor->clipBusy(QStringLiteral("red")) || editor->clipBusy(QStringLiteral("music"));
        });
        // Counts the task changes that arrive while no clip export is active, to show that
        // listeners are told again once the flag is down.
        QObject::connect(editor, &EditorController::taskChanged, [this, editor] {
            if (!editor->clipExportActive())
                ++taskChangesAfterFlag;
        });
    }

    void TearDown() override
    {
        // The editor goes first, because its signal handlers write into the members below. Those
        // are declared after f and would otherwise be destroyed while the editor was still alive.
        f.reset();
        delete Account::instance();
        AccountTest::TearDown();
    }

    EditorController& editor() { return *f->editor; }
    QUrl target(const QString& name) const { return QUrl::fromLocalFile(exports.filePath(name)); }
    bool waitForEnd(int timeoutMs = 120000)
    {
        // Both conditions are needed: during the account check the job is not running yet, so
        // testing the job alone would end the wait too early.
        return waitUntil(
            [this] { return !editor().isExportVerifying() && !editor().exportJobObject()->running(); }, timeoutMs);
    }

    QTemporaryDir exports;
    std::unique_ptr<OpenedEditor> f;
    QStringList errors;
    QStringList completions;
    OperationLog log;
    // The two defaults are the opposite of what a clip export should leave, so a test of one fails
    // if the completed handler did not run.
    bool flagAtEnd = false;
    bool busyAtEnd = true;
    int taskChangesAfterFlag = 0;
};

QColor centre(const QImage& image)
{
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

TEST_F(SelectionExports, AVideoExportStartsWithTheEarliestClipAndHoldsTheClipsWhileItRuns)
{
    editor().selectIndices({1, 2}, {}, {});
    editor().setStatus(QStringLiteral("之前"));
    ASSERT_TRUE(editor().exportSelection(target(QStringLiteral("two.mp4"))));
    // A true result means the export was accepted, not that it has begun: the account check is
    // still open and the job starts after it.
    ASSERT_TRUE(editor().isExportVerifying());
    ASSERT_TRUE(waitForEnd());
    ASSERT_EQ(errors, QStringList{});
    EXPECT_EQ(completions, QStringList{QStringLiteral("导出完成")});

    for (const char* id : {"red", "blue"})
        EXPECT_TRUE(log.showed(QString::fromLatin1(id), QStringLiteral("导出片段"), QStringLiteral("导出"))) << id;
    // Green is not selected. The empty stage makes this cover a hold at any stage.
    EXPECT_FALSE(log.showed(QStringLiteral("green"), QStringLiteral("导出片段"), {}));
    // When the job has ended the clips are free; the flag goes one turn later.
    EXPECT_TRUE(flagAtEnd);
    EXPECT_FALSE(busyAtEnd);
    EXPECT_EQ(editor().statusText(), QStringLiteral("之前")) << "a clip export sets no status";
    ASSERT_TRUE(waitUntil([this] { return !editor().clipExportActive(); }));
    EXPECT_GE(taskChangesAfterFlag, 1);
    EXPECT_FALSE(editor().taskActive());
    EXPECT_TRUE(editor().clipOperations().isEmpty());

    const QString path = exports.filePath(QStringLiteral("two.mp4"));
    const double seconds = test::probe(path)
                               .value(QStringLiteral("format"))
                               .toObject()
                               .value(QStringLiteral("duration"))
                               .toString()
                               .toDouble();
    // The selection runs from 12 s to 16 s and is moved to start at 0, which gives 4 seconds: red
    // for one, a gap of two, blue for one.
    EXPECT_NEAR(seconds, 4.0, 0.15);
    // At 25 frames a second frame 2 is at 0.08 s, inside red, and frame 85 below is at 3.4 s,
    // inside blue. The colours are compared by thresholds because encoding shifts them slightly.
    const QColor first = centre(test::videoFrame(path, 2, 320, 240));
    EXPECT_GT(first.red(), 180);
    EXPECT_LT(first.blue(), 80);
    const QColor last = centre(test::videoFrame(path, 85, 320, 240));
    EXPECT_GT(last.blue(), 180);
    EXPECT_LT(last.red(), 80);
}

TEST_F(SelectionExports, AnAudioExportWritesTheOneClipFromZeroWithItsVolumeAndFade)
{
    // A selected text clip does not count.
    editor().selectIndices({}, {0}, {QStringLiteral("title")});
    ASSERT_TRUE(editor().exportSelectedAudio(target(QStringLiteral("sound.wav"))));
    ASSERT_TRUE(waitForEnd());
    ASSERT_EQ(errors, QStringList{});
    EXPECT_TRUE(log.showed(QStringLiteral("music"), QStringLiteral("导出音频"), QStringLiteral("导出")));
    EXPECT_TRUE(flagAtEnd);
    EXPECT_FALSE(busyAtEnd);
    ASSERT_TRUE(waitUntil([this] { return !editor().clipExportActive(); }));

    const QVector<float> samples = test::decodeAudio(exports.filePath(QStringLiteral("sound.wav")));
    // The samples are interleaved stereo at 48000 Hz, so 0.1 s is frame 4800 and index 9600, the
    // first channel. A position past the end gives -1, which no expectation here accepts.
    const auto at = [&](double seconds) { return samples.value(qsizetype(seconds * 48000) * 2, -1.0f); };
    EXPECT_NEAR(samples.size() / 2 / 48000.0, 2.0, 0.05) << "the clip alone, from 0";
    // A tenth of the way through the fade the level is 0.25 * 0.1 = 0.025. At 1.5 s the fade is
    // over and the full 0.25 remains.
    EXPECT_NEAR(at(0.1), 0.025, 0.02) << "the fade-in has barely begun";
    EXPECT_NEAR(at(1.5), 0.25, 0.02) << "half the level of the file";
}

TEST_F(SelectionExports, RefusalsBeforeTheCheckSayNothing)
{
    struct Row {
        const char* reason;
        QVariantList clips;
        QVariantList audio;
        bool audioExport;
        QUrl url;
    };
    const QUrl local = target(QStringLiteral("x.wav"));
    // The refusals cover both what is selected and where it goes: an audio export takes exactly
    // one audio clip and no video clip, and both exports need a local file as target.
    const Row rows[] = {
        {"audioWithAVideoClip", {0}, {0}, true, local},
        {"noAudioClip", {}, {}, true, local},
        {"remoteAudioTarget", {}, {0}, true, QUrl(QStringLiteral("https://example.com/x.wav"))},
        {"nothingSelected", {}, {}, false, target(QStringLiteral("x.mp4"))},
        {"remoteVideoTarget", {0}, {}, false, QUrl(QStringLiteral("https://example.com/x.mp4"))},
    };
    for (const Row& row : rows) {
        editor().selectIndices(row.clips, row.audio, {});
        const bool started
            = row.audioExport ? editor().exportSelectedAudio(row.url) : editor().exportSelection(row.url);
        EXPECT_FALSE(started) << row.reason;
        // A refusal must come before the account check begins, so the verifying state is not
        // entered.
        EXPECT_FALSE(editor().isExportVerifying()) << row.reason;
    }

    Project two = exportProject();
    two.music.append(two.music.at(0));
    two.music[1].id = QStringLiteral("second");
    // The copy has the same start and length as the first clip, so it goes on a lane of its own to
    // avoid an overlap.
    two.music[1].lane = 1;
    two.audioLaneCount = 2;
    SelectionLists lists{{}, {0, 1}, {}};
    EXPECT_FALSE(selectedAudioExport(two, lists)) << "two audio clips";
    lists.audio = {5};
    EXPECT_FALSE(selectedAudioExport(two, lists)) << "an index out of range";

    // While another export runs, neither starts.
    test::FakeFfmpeg slow("sleep 30");
    // Started on the job itself, which skips the account check. The script sleeps, so the job is
    // still running when both exports are tried, and cancel() saves waiting for it.
    ASSERT_TRUE(editor().exportJobObject()->start(exportProject(), exports.filePath(QStringLiteral("o.mp4")), {}));
    editor().selectIndices({1}, {}, {});
    EXPECT_FALSE(editor().exportSelection(target(QStringLiteral("y.mp4"))));
    editor().selectIndices({}, {0}, {});
    EXPECT_FALSE(editor().exportSelectedAudio(local));
    editor().exportJobObject()->cancel();
    ASSERT_TRUE(waitForEnd());
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_TRUE(server.requestsTo(QStringLiteral("/auth/me")).isEmpty());
}

TEST_F(SelectionExports, ClipsThatBecameBusyOrWentAwayDuringTheCheckAreNotExported)
{
    FakeHttpServer::Reply slow = FakeHttpServer::Reply::json(R"({"user":{"id":"u-1"}})");
    // The delayed answer opens a window of 300 ms between accepting the export and starting it, in
    // which the test changes the clips.
    slow.delayMs = 300;
    server.on("GET", "/auth/me", slow);

    editor().selectIndices({1, 2}, {}, {});
    ASSERT_TRUE(editor().exportSelection(target(QStringLiteral("busy.mp4"))));
    // Blue was free when the export was accepted. The clips are looked at again after the check,
    // and one busy clip stops the whole export, so red is not held either.
    ASSERT_TRUE(editor().beginClipOperation(QStringLiteral("blue"), false, QStringLiteral("lut"), {}));
    ASSERT_TRUE(waitUntil([this] { return !editor().isExportVerifying(); }));
    EXPECT_EQ(errors, QStringList{QStringLiteral("所选片段正在处理，请稍后重试导出。")});
    EXPECT_FALSE(editor().exportJobObject()->running());
    EXPECT_FALSE(editor().clipBusy(QStringLiteral("red"))) << "no clip is held for an export that did not start";

    errors.clear();
    // Blue still has its operation, but this export concerns the audio clip alone, so that does
    // not affect it.
    editor().selectIndices({}, {0}, {});
    ASSERT_TRUE(editor().exportSelectedAudio(target(QStringLiteral("gone.wav"))));
    editor().deleteSelected();
    ASSERT_TRUE(f->current().music.isEmpty());
    ASSERT_TRUE(waitUntil([this] { return !editor().isExportVerifying(); }));
    EXPECT_EQ(errors, QStringList{QStringLiteral("音频片段已变化或正在处理，请重试导出。")});
    EXPECT_FALSE(editor().exportJobObject()->running());
    EXPECT_FALSE(QFileInfo::exists(exports.filePath(QStringLiteral("gone.wav"))));
}

TEST_F(SelectionExports, AnExportOfTextAloneIsReportedAsAWholeExport)
{
    editor().selectIndices({}, {}, {QStringLiteral("title")});
    const QString path = exports.filePath(QStringLiteral("title.mp4"));
    ASSERT_TRUE(editor().exportSelection(QUrl::fromLocalFile(path)));
    ASSERT_TRUE(waitForEnd());
    ASSERT_EQ(errors, QStringList{});
    EXPECT_FALSE(log.showedAnExport()) << "no clip was held";
    // With no clip to show progress on, the clip export flag stays down and the result goes to the
    // status text, which an export of clips leaves alone.
    EXPECT_FALSE(flagAtEnd);
    EXPECT_EQ(editor().statusText(), QStringLiteral("导出完成：") + path);
    EXPECT_EQ(completions, QStringList{QStringLiteral("导出完成")});
    EXPECT_TRUE(QFileInfo::exists(path));
}

TEST_F(SelectionExports, TheOperationsShowTheJobsProgressAndEndWithIt)
{
    struct Row {
        const char* reason;
        QByteArray script;
        bool cancel;
        bool failed;
    };
    // Each script reports 500000 microseconds written, in ffmpeg's progress format. The first then
    // sleeps until it is cancelled; the second waits half a second, so that the progress can be
    // seen, and fails with "broken" on its error output.
    const Row rows[] = {
        {"cancelled", "printf 'out_time_us=500000\\n'; sleep 30", true, false},
        {"failed", "printf 'out_time_us=500000\\n'; sleep 0.5; echo broken >&2; exit 1", false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.reason);
        test::FakeFfmpeg ffmpeg(row.script);
        errors.clear();
        editor().selectIndices({1}, {}, {});
        ASSERT_TRUE(editor().exportSelection(target(QString::fromLatin1(row.reason) + QStringLiteral(".mp4"))));
        // One second of selection: half of it written is half the job.
        ASSERT_TRUE(waitUntil([this] {
            const QVariantMap entry = editor().clipOperations().value(QStringLiteral("red")).toMap();
            // 500000 of 1000000 microseconds is 0.5, which a double holds exactly, so a plain
            // comparison works.
            return entry.value(QStringLiteral("stage")).toString() == QStringLiteral("导出")
                && entry.value(QStringLiteral("progress")).toDouble() == 0.5;
        }));
        EXPECT_TRUE(editor().clipBusy(QStringLiteral("red")));
        EXPECT_FALSE(editor().taskActive()) << "a clip export is shown on its clips";
        if (row.cancel)
            editor().cancelSelectedOperations();
        ASSERT_TRUE(waitForEnd());
        EXPECT_FALSE(editor().clipBusy(QStringLiteral("red")));
        ASSERT_TRUE(waitUntil([this] { return !editor().clipExportActive(); }));
        // After a failure the clip is no longer busy but keeps an entry with the error text, while
        // a cancelled export leaves no entry at all.
        const QVariantMap after = editor().clipOperations().value(QStringLiteral("red")).toMap();
        if (row.failed) {
            EXPECT_TRUE(after.value(QStringLiteral("error")).toString().contains(QStringLiteral("broken")))
                << after.value(QStringLiteral("error")).toString().toStdString();
            EXPECT_TRUE(errors.isEmpty()) << "the failure is shown on the clip";
        } else {
            EXPECT_TRUE(after.isEmpty());
        }
        // Neither ending may leave a file under the target name.
        EXPECT_FALSE(QFileInfo::exists(exports.filePath(QString::fromLatin1(row.reason) + QStringLiteral(".mp4"))));
    }
}

} // namespace
} // namespace tesk
