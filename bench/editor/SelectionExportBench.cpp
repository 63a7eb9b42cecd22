// An export of 20 selected clips cut from a 60 s 1080p file, from the call to the job's end,
// next to the bare work it wraps: the export job started directly on the same selection project
// in the same process. The session check is answered at once by a fake account service on
// 127.0.0.1.
#include "../../tests/support/FakeHttpServer.h"
#include "BenchWait.h"
#include "editor/EditorController.h"
#include "editor/Export/ExportDetails.h"
#include "model/ProjectFile.h"
#include "platform/FfmpegLocator.h"
#include "services/Account.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <benchmark/benchmark.h>
#include <functional>
#include <memory>

namespace {

using namespace tesk;
using test::FakeHttpServer;

// Ten minutes in milliseconds, the limit both for making the media and for each export.
constexpr int kWaitMs = 600000;
constexpr int kClips = 20;
// The last clip reads 57000 to 58000 ms of the 60000 ms file. Larger values must keep (kClips - 1)
// * 3000 + kClipMs within that length.
constexpr qint64 kClipMs = 1000;

// Blocks until ffmpeg ends; a failed start, a timeout or a non-zero exit code gives false.
bool makeMedia(const QString& path)
{
    const QStringList arguments{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
        QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
        QStringLiteral("testsrc2=size=1920x1080:rate=30:duration=60"), QStringLiteral("-f"), QStringLiteral("lavfi"),
        QStringLiteral("-i"), QStringLiteral("sine=frequency=440:duration=60"), QStringLiteral("-c:a"),
        QStringLiteral("aac"), QStringLiteral("-shortest"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
        QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast"),
        path};
    QProcess ffmpeg;
    ffmpeg.start(platform::ffmpegExecutable(), arguments);
    return ffmpeg.waitForFinished(kWaitMs) && ffmpeg.exitCode() == 0;
}

QByteArray json(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Member order matters: `scratch` must exist before `media` takes a path from it, and as members
// are destroyed in reverse, the folder outlives the server and the editor.
struct SelectionExportFixture {
    QTemporaryDir scratch;
    QString media = scratch.filePath(QStringLiteral("minute.mp4"));
    FakeHttpServer account;
    std::unique_ptr<EditorController> editor;
    int run = 0;

    SelectionExportFixture()
    {
        if (!makeMedia(media))
            qFatal("ffmpeg could not make the benchmark media");
        if (!account.start())
            qFatal("the fake account service did not start");
        // The server has to be running by now, since its address goes into the variable. Both
        // variables are set before signIn() asks for the Account instance.
        qputenv("TESK_ACCOUNT_URL", account.url().toString().toUtf8());
        qputenv("TESK_ACCOUNT_HOME", scratch.filePath(QStringLiteral("account")).toUtf8());
        signIn();

        Project project;
        project.positioned = true;
        Asset minute;
        minute.id = QStringLiteral("minute");
        minute.path = media;
        minute.durationMs = 60000;
        minute.width = 1920;
        minute.height = 1080;
        minute.frameRate = 30;
        minute.hasAudio = true;
        project.assets << minute;
        for (int i = 0; i < kClips; ++i) {
            // Every clip from its own part of the file, end to end on the timeline.
            Clip clip = makeClip(minute.id, i * 3000, i * 3000 + kClipMs);
            // Clip 5, for example, reads 15000 to 16000 ms of the file and sits at 5000 to 6000 ms
            // on the timeline.
            clip.startMs = i * kClipMs;
            project.clips << clip;
        }
        const QString path = scratch.filePath(QStringLiteral("Projects/Cuts/Cuts.tesk"));
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (!saveProject(path, project))
            qFatal("cannot save the benchmark project");
        editor = std::make_unique<EditorController>(nullptr, scratch.filePath(QStringLiteral("Projects")));
        editor->openProject(QUrl::fromLocalFile(path));
        // Opening finishes later than the call, so the clips are selected only once the editor is
        // editing and idle.
        if (!bench::waitFor([this] { return editor->isEditing() && !editor->isBusy(); }, 120000))
            qFatal("the benchmark project did not open");
        QVariantList all;
        for (int i = 0; i < kClips; ++i)
            all << i;
        // The selection is made once and serves every run, for selectionProject() as well as
        // exportSelection().
        editor->selectIndices(all, {}, {});
    }

    // Each request is followed by a wait until the account is no longer busy. The results of the
    // waits are ignored, because the loggedIn() check at the end also catches a timeout.
    void signIn()
    {
        account.on("POST", "/auth/request-code",
            FakeHttpServer::Reply::json(R"({"challengeId":"ch-1","retryAfter":0,"expiresIn":600})"));
        // One day ahead, in seconds, so the session does not expire during the benchmark.
        const double expires = double(QDateTime::currentSecsSinceEpoch() + 24 * 3600);
        account.on("POST", "/auth/verify-code",
            FakeHttpServer::Reply::json(json(
                {{QStringLiteral("accessToken"), QStringLiteral("bench-token")}, {QStringLiteral("expiresAt"), expires},
                    {QStringLiteral("user"),
                        QJsonObject{{QStringLiteral("id"), QStringLiteral("u-1")},
                            {QStringLiteral("name"), QStringLiteral("Bench")}}},
                    {QStringLiteral("modelService"),
                        QJsonObject{{QStringLiteral("token"), QStringLiteral("bench-service")},
                            {QStringLiteral("url"), QStringLiteral("http://127.0.0.1:9/models/")}}}})));
        account.on("GET", "/auth/me", FakeHttpServer::Reply::json(R"({"user":{"id":"u-1"}})"));
        Account* user = Account::instance();
        user->requestCode(QStringLiteral("bench@example.com"));
        bench::waitFor([user] { return !user->busy(); }, 20000);
        user->login(QStringLiteral("bench@example.com"), QStringLiteral("123456"));
        bench::waitFor([user] { return !user->busy(); }, 20000);
        if (!user->loggedIn())
            qFatal("the benchmark could not sign in");
    }

    // Counts up on each call, so no run writes over the file of another.
    QString target() { return scratch.filePath(QStringLiteral("out-%1.mp4").arg(++run)); }

    // Runs `start` and waits for the export job to end; the seconds it took, -1 when it failed.
    double timed(const std::function<bool(const QString&)>& start)
    {
        // Both kinds of run are watched through this one job object, so they must follow each
        // other and never overlap.
        ExportJob* job = editor->exportJobObject();
        // Success sets both flags and failure only `ended`, so the wait stops in either case and
        // the result can still tell them apart.
        bool completed = false;
        bool ended = false;
        const QMetaObject::Connection done = QObject::connect(job, &ExportJob::completed, job, [&] {
            completed = true;
            ended = true;
        });
        const QMetaObject::Connection failed = QObject::connect(job, &ExportJob::failed, job, [&] { ended = true; });
        const QString path = target();
        QElapsedTimer clock;
        clock.start();
        // A refused start skips the wait and goes straight to the clean-up.
        const bool started = start(path) && bench::waitFor([&] { return ended; }, kWaitMs);
        // Read before the clean-up, so that deleting the file and waiting for the flag are not
        // counted.
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        // The handlers hold references to local variables, so they must be gone before this
        // function returns.
        QObject::disconnect(done);
        QObject::disconnect(failed);
        QFile::remove(path);
        // The flag of a clip export goes on the next turn; the next run starts after it.
        bench::waitFor([this] { return !editor->clipExportActive(); }, 2000);
        return started && completed ? seconds : -1;
    }
};

// Built on the first call, outside the timed runs, and kept until the program exits.
SelectionExportFixture& fixture()
{
    static SelectionExportFixture instance;
    return instance;
}

void SelectionExportAgainstBare(benchmark::State& state)
{
    SelectionExportFixture& f = fixture();
    // Taken once before the loop, so the bare time does not include making this project.
    const Project selection = f.editor->selectionProject();
    double bareTotal = 0;
    double jobTotal = 0;
    for (auto _ : state) {
        // Both meet the same load: the bare export first, then the selection export.
        const double bare = f.timed([&f, &selection](const QString& path) {
            ExportRequest request;
            request.encoder = exportEncoderChoice();
            return f.editor->exportJobObject()->start(selection, path, request);
        });
        const double job
            = f.timed([&f](const QString& path) { return f.editor->exportSelection(QUrl::fromLocalFile(path)); });
        // Leaves before the counters are set, so no ratio comes from an incomplete pair.
        if (bare < 0 || job < 0) {
            state.SkipWithError("an export failed");
            return;
        }
        bareTotal += bare;
        jobTotal += job;
        // Only the selection export counts as the iteration's time; the bare run shows up in the
        // counters alone.
        state.SetIterationTime(job);
    }
    // With totals of 6 s bare and 6.3 s for the selection over three iterations, the counters read
    // 2000, 2100 and 1.05.
    const double runs = double(state.iterations());
    state.counters["bareMs"] = bareTotal * 1000 / runs;
    state.counters["jobMs"] = jobTotal * 1000 / runs;
    state.counters["ratio"] = jobTotal / bareTotal;
}
// Manual time is needed because the loop body holds both exports, and the measured wall time would
// add them together. Three iterations mean six exports.
BENCHMARK(SelectionExportAgainstBare)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
