#pragma once

#include "../export/FakeFfmpeg.h"
#include "../media/MediaFixtures.h"
#include "../services/SpeechTestSupport.h"
#include "EditorTestSupport.h"
#include "SilentOutput.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <memory>

namespace tesk::test {

using testing::MediaFixtures;

// Media of the speech tests, made once per fixture folder with lavfi.
inline QString speechVideo()
{
    return testing::fixtures_detail::made(QStringLiteral("speech-video.mp4"),
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("testsrc2=size=160x120:rate=25:duration=4"), QStringLiteral("-f"), QStringLiteral("lavfi"),
            QStringLiteral("-i"), QStringLiteral("sine=frequency=300:duration=4"), QStringLiteral("-pix_fmt"),
            QStringLiteral("yuv420p"), QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-c:a"),
            QStringLiteral("aac"), QStringLiteral("-shortest")});
}

// A tone of `seconds` in a WAV file of its own.
inline QString speechTone(double seconds, int channels = 2)
{
    const QString name = QStringLiteral("speech-tone-%1-%2.wav").arg(seconds).arg(channels);
    return testing::fixtures_detail::made(name,
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("sine=frequency=660:sample_rate=44100:duration=%1").arg(seconds), QStringLiteral("-ac"),
            QString::number(channels)});
}

// The length of a media file's container, in ms; -1 when it cannot be read.
inline qint64 probedDurationMs(const QString& path)
{
    const ToolRun run = runFfprobe({QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
        QStringLiteral("format=duration"), QStringLiteral("-of"), QStringLiteral("csv=p=0"), path});
    bool ok = false;
    const double seconds = QString::fromUtf8(run.output).trimmed().toDouble(&ok);
    return run.succeeded() && ok ? qint64(seconds * 1000.0 + 0.5) : -1;
}

// "type:codec" of each stream, in order.
inline QStringList probedStreams(const QString& path)
{
    const ToolRun run = runFfprobe({QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
        QStringLiteral("stream=codec_type,codec_name"), QStringLiteral("-of"), QStringLiteral("csv=p=0"), path});
    QStringList streams;
    for (const QString& line : QString::fromUtf8(run.output).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList fields = line.trimmed().split(QLatin1Char(','));
        if (fields.size() == 2)
            streams << fields.at(1) + QLatin1Char(':') + fields.at(0);
    }
    return streams;
}

// A signed-in editor on a project of its own, whose speech and music service is the fake peer.
class SpeechJobs : public SpeechServiceTest {
protected:
    void TearDown() override
    {
        const qsizetype managers = applicationManagers();
        opened.reset();
        // A job still running when the editor goes is cancelled through a network manager of
        // the application's, which goes once the peer has answered: let it finish while the
        // peer is still there, so no request is left in flight at exit.
        waitUntil([&] { return applicationManagers() <= managers; }, 10000);
        SpeechServiceTest::TearDown();
    }

    static qsizetype applicationManagers()
    {
        return QCoreApplication::instance()->findChildren<QNetworkAccessManager*>(Qt::FindDirectChildrenOnly).size();
    }

    void open(const Project& project, const QString& name = QStringLiteral("trip"))
    {
        opened = std::make_unique<Opened>(project, name);
        opened->waitUntilOpen();
    }

    EditorController& editor() { return *opened->editor; }
    Project current() const { return currentProject(*opened->editor); }
    QString mediaFolder() const
    {
        return QFileInfo(opened->editor->openProjectPath()).dir().filePath(QStringLiteral("Media"));
    }
    QStringList filesIn(const QString& folder) const
    {
        return QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    }
    bool idle(const QString& clipId, int timeoutMs = 60000)
    {
        return waitUntil([&] { return !opened->editor->clipBusy(clipId); }, timeoutMs);
    }
    QVariantMap entry(const QString& clipId) const { return opened->editor->clipOperations().value(clipId).toMap(); }
    // Waits for the request as long as a loaded machine may need for the ffmpeg runs before it.
    bool requested(const QByteArray& method, const QString& path)
    {
        return waitUntil([&] { return !requestsWith(method, path).isEmpty(); }, 60000);
    }
    QString stageOf(const QString& clipId) const { return entry(clipId).value(QStringLiteral("stage")).toString(); }

    // The service accepts every separation or conversion as `job` and answers its status
    // with what `status` gives; every result is the bytes of `result`.
    void scriptJob(const QString& submitPath, const QString& job, const QString& resultPath, const QByteArray& result,
        std::function<QByteArray()> status = {})
    {
        server.on("POST", submitPath, FakeHttpServer::Reply::json("{\"id\":\"" + job.toUtf8() + "\"}"));
        if (!status)
            status = [] { return QByteArray(R"({"status":"succeeded"})"); };
        server.on("GET", QStringLiteral("/v1/jobs/") + job,
            [status](const FakeHttpServer::Request&) { return FakeHttpServer::Reply::json(status()); });
        FakeHttpServer::Reply download = FakeHttpServer::Reply::bytes(result);
        download.headers.append(qMakePair(QByteArray("X-Tesk-Duration-Ms"), QByteArray("2000")));
        server.on("GET", resultPath, download);
    }

    struct Opened : ProjectFolder, EditorFixture {
        Opened(const Project& project, const QString& name)
            : EditorFixture(silentOutput())
        {
            const QString path = folder.filePath(name + QLatin1Char('/') + name + QStringLiteral(".tesk"));
            EXPECT_TRUE(QDir().mkpath(folder.filePath(name)));
            EXPECT_TRUE(saveProject(path, project));
            editor->openProject(QUrl::fromLocalFile(path));
        }
        void waitUntilOpen()
        {
            EXPECT_TRUE(QTest::qWaitFor([this] { return editor->isEditing() && !editor->isBusy(); }, 60000));
        }
    };
    std::unique_ptr<Opened> opened;
};

} // namespace tesk::test
