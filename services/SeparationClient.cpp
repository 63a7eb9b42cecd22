/*
 * Sends a stretch of a local media file to a remote service, which separates it, converts its
 * voice or transcribes it, and brings the result back. One run at a time goes through ffmpeg
 * extraction, upload, polling and download, each step starting the next from a signal handler. The
 * mode string and the transcript flag choose audio format, endpoints and result handling. cancel()
 * is the common cleanup for success, failure and destruction, and it raises a generation counter
 * so that callbacks left over from an ended run can be told apart from those of the current one.
 */
#include "services/SeparationClient.h"

#include "app/TextPatterns.h"
#include "platform/FfmpegArgs.h"
#include "platform/FfmpegLocator.h"
#include "platform/LocalFiles.h"
#include "platform/ProcessPriority.h"
#include "platform/TempFolders.h"
#include "services/Account.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QNetworkReply>

namespace tesk {

namespace {

// The longest stretch the service takes: 30 minutes.
constexpr qint64 maxDurationMs = 1800000;
// A transcript is held in memory whole; it may not be larger than this.
constexpr qint64 maxTranscriptBytes = 16 * 1024 * 1024;
// How much of ffmpeg's complaint a failure shows.
constexpr int errorTailChars = 300;
// A killed ffmpeg gets this long to go.
constexpr int processStopMs = 2000;

using platform::ffmpeg::seconds;

// Builds a part held in memory. The audio part is made with an empty body and then gets a file
// device instead.
QHttpPart formPart(const QByteArray& disposition, const QByteArray& body = {})
{
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader, disposition);
    part.setBody(body);
    return part;
}

} // namespace

namespace separation {

// The prefix is matched with its case: "vc-personal" is a conversion, while "VC-personal" and
// "transcript" are not. Format, endpoints and form fields all hang on this test.
bool voiceConversion(const QString& mode)
{
    return mode.startsWith(QLatin1String("vc-"), Qt::CaseSensitive);
}

// The condition reads as (transcript || conversion) ? 1 : 2, so stereo is kept for separation
// alone.
int channelCount(const QString& mode, bool transcript)
{
    return transcript || voiceConversion(mode) ? 1 : 2;
}

// Conversion is tested before the transcript flag and wins if both hold. With 16-bit samples,
// separation at 44100 Hz stereo makes 176,400 bytes a second, about 317 MB for 30 minutes; a mono
// transcript at 16000 Hz makes 32,000 a second, about 58 MB.
int sampleRate(const QString& mode, bool transcript)
{
    if (voiceConversion(mode))
        return 22050;
    return transcript ? 16000 : 44100;
}

QString submissionPath(const QString& mode, bool transcript)
{
    if (voiceConversion(mode))
        return QStringLiteral("/v1/tts/convert");
    return transcript ? QStringLiteral("/v1/transcriptions") : QStringLiteral("/v1/jobs");
}

// For job "7" and mode "x" this gives /v1/jobs/7/results/x: a separation mode is itself the last
// path segment, so it must be a name the service knows.
QString resultPath(const QString& jobId, const QString& mode, bool transcript)
{
    const QString job = QStringLiteral("/v1/jobs/") + jobId;
    if (transcript)
        return job + QStringLiteral("/transcript");
    if (voiceConversion(mode))
        return job + QStringLiteral("/audio");
    return job + QStringLiteral("/results/") + mode;
}

// Error-level logging matters to the caller: extractionFinished() shows the tail of stderr, which
// would otherwise be filled with banner and progress lines. Channel count and rate come from the
// same mode and flag that later choose the endpoint, so the WAV and the request agree.
QStringList extractionArguments(const QString& source, qint64 startMs, qint64 durationMs, bool reversed,
    const QString& mode, bool transcript, const QString& inputPath)
{
    QStringList arguments{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")};
    arguments << platform::ffmpeg::input(source, {startMs})
              << QStringList{QStringLiteral("-t"), seconds(durationMs), QStringLiteral("-vn"), QStringLiteral("-ac"),
                     QString::number(channelCount(mode, transcript)), QStringLiteral("-ar"),
                     QString::number(sampleRate(mode, transcript))};
    if (reversed)
        arguments << QStringLiteral("-af") << QStringLiteral("areverse");
    arguments << QStringLiteral("-c:a") << QStringLiteral("pcm_s16le") << inputPath;
    return arguments;
}

} // namespace separation

SeparationClient::SeparationClient(QObject* parent)
    : QObject(parent)
{
    m_poll.setInterval(m_timing.pollMs);
    connect(&m_poll, &QTimer::timeout, this, &SeparationClient::check);
    connect(&m_ffmpeg, &QProcess::finished, this, &SeparationClient::extractionFinished);
    connect(&m_ffmpeg, &QProcess::errorOccurred, this, &SeparationClient::extractionError);
}

SeparationClient::~SeparationClient()
{
    cancel();
}

// The poll interval takes effect at once, even on a running timer. The transfer timeout is copied
// into the address by start(), so a run under way keeps its old one; the download limits are read
// when the result is fetched.
void SeparationClient::setTiming(const Timing& timing)
{
    m_timing = timing;
    m_poll.setInterval(timing.pollMs);
}

// A share runs from 0 to 1 during upload and download; -1 means that no share is known, as before
// the upload, after the job is accepted and once the run is over.
void SeparationClient::setProgress(double progress)
{
    m_progress = progress;
    emit changed();
}

QNetworkRequest SeparationClient::request(const QString& path) const
{
    return speech::jobRequest(m_address, path, m_requestNonce);
}

// Checks and prepares a run, then launches ffmpeg and returns; the rest follows from the process's
// signals. A call during a run is ignored without a signal. The login and duration refusals emit
// failed() directly because there is nothing to clean up yet; from the busy flag on, failures go
// through fail().
void SeparationClient::start(const QString& source, qint64 startMs, qint64 durationMs, bool reversed,
    const QString& mode, const QString& outputPath)
{
    if (m_busy)
        return;
    Account* account = Account::instance();
    if (!account->requireLogin()) {
        emit failed(QStringLiteral("请先登录"));
        return;
    }
    // Address and token are fixed here for the whole run, so polls, downloads and deletes go to
    // the service that took the job even if the account changes meanwhile.
    m_address = {account->serviceUrl(), account->serviceToken(), m_timing.transferTimeoutMs};
    if (durationMs < 1 || durationMs > maxDurationMs) {
        emit failed(QStringLiteral("分离片段须在 30 分钟以内。"));
        return;
    }
    m_requestNonce = speech::newRequestId();
    m_busy = true;
    // Handlers compare the number they captured with this one, so late signals of an earlier run
    // no longer match. Progress is set directly because changed() is emitted further down, once
    // the local checks have passed.
    ++m_generation;
    m_progress = -1;
    m_mode = mode;
    m_outputPath = outputPath;
    m_jobId.clear();

    // A fresh folder that only its owner may enter: nobody else can plant or read a file there.
    const QString folder = platform::ownedTempFolderStem(kSeparationFolderPrefix) + speech::newRequestId();
    // mkdir, unlike mkpath, fails when the folder already exists, so a folder made by someone else
    // is not taken over.
    if (!QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        fail(QStringLiteral("无法创建音频临时目录。"));
        return;
    }
    // Set only after the folder exists: cancel() takes a non-empty path as leave to delete the
    // file and its folder.
    m_inputPath = folder + QStringLiteral("/input.wav");

    // The source is outside input: only a regular local file reaches ffmpeg, by its absolute path.
    const QString local = platform::regularLocalFile(source);
    if (local.isEmpty()) {
        fail(QStringLiteral("提取片段音频失败：源文件不存在或不是普通文件。"));
        return;
    }
    emit changed();
    emit message(QStringLiteral("提取音频"));
    platform::endWithEditor(m_ffmpeg);
    m_ffmpeg.setStandardOutputFile(QProcess::nullDevice());
    m_ffmpeg.start(platform::ffmpegExecutable(),
        separation::extractionArguments(local, startMs, durationMs, reversed, m_mode, m_transcript, m_inputPath),
        QIODevice::ReadWrite);
}

// The busy test must come before the flag and options are stored, or a refused call would change
// the kind of the run in progress. The mode "transcript" lacks the conversion prefix, and the
// output path is empty because the result is delivered as JSON.
void SeparationClient::startTranscript(
    const QString& source, qint64 startMs, qint64 durationMs, bool reversed, const QJsonObject& options)
{
    if (m_busy)
        return;
    m_transcript = true;
    m_options = options;
    start(source, startMs, durationMs, reversed, QStringLiteral("transcript"), QString());
}

// A clean exit leads straight to the upload. The status is checked beside the code because a
// crashed process has no meaningful exit code.
void SeparationClient::extractionFinished(int exitCode, QProcess::ExitStatus status)
{
    if (!m_busy)
        return;
    if (exitCode != 0 || status != QProcess::NormalExit) {
        const QString errors = QString::fromUtf8(m_ffmpeg.readAllStandardError());
        fail(QStringLiteral("提取片段音频失败：%1").arg(errors.right(errorTailChars)));
        return;
    }
    submit();
}

// Needed beside the finished handler: a process that fails to start emits errorOccurred but not
// finished, and the run would otherwise stay busy for good.
void SeparationClient::extractionError()
{
    if (!m_busy)
        return;
    fail(QStringLiteral("无法启动音频提取程序。"));
}

// Posts the extracted WAV as a multipart form and, once the service names a job, starts polling.
// Transcripts add their options as JSON; conversions add the target voice.
void SeparationClient::submit()
{
    auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    // The file belongs to the form, and the form later to the reply, so the file stays open while
    // the upload reads from it and all three are freed together.
    auto* input = new QFile(m_inputPath, form);
    if (!input->open(QIODevice::ReadOnly)) {
        delete form;
        fail(QStringLiteral("无法读取待分离音频。"));
        return;
    }
    QHttpPart file = formPart(QByteArrayLiteral("form-data; name=\"file\"; filename=\"audio.wav\""));
    file.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("audio/wav"));
    file.setBodyDevice(input);
    form->append(file);
    if (m_transcript)
        form->append(formPart(
            QByteArrayLiteral("form-data; name=\"options\""), QJsonDocument(m_options).toJson(QJsonDocument::Compact)));
    if (separation::voiceConversion(m_mode)) {
        // "vc-personal" sends the target "personal" with a reference recording and a consent
        // field; another conversion mode is sent whole as the target, prefix included.
        const bool personal = m_mode == QLatin1String("vc-personal");
        form->append(formPart(
            QByteArrayLiteral("form-data; name=target"), personal ? QByteArrayLiteral("personal") : m_mode.toLatin1()));
        if (personal) {
            form->append(formPart(QByteArrayLiteral("form-data; name=reference; filename=reference.pcm"), m_reference));
            form->append(formPart(QByteArrayLiteral("form-data; name=consent"), QByteArrayLiteral("true")));
        }
    }

    QNetworkReply* reply = m_network.post(request(separation::submissionPath(m_mode, m_transcript)), form);
    form->setParent(reply);
    emit message(QStringLiteral("正在上传音频…"));
    // Captured by value, so a progress signal arriving after cancel() or a new start is dropped.
    // The total can be unknown or zero, hence the test before dividing: 3 MB sent of 12 gives
    // 0.25.
    const quint64 generation = m_generation;
    connect(reply, &QNetworkReply::uploadProgress, this, [this, generation](qint64 sent, qint64 total) {
        if (generation == m_generation && total > 0)
            setProgress(double(sent) / double(total));
    });
    speech::awaitJson(this, reply, &m_generation, &m_reply, [this](QNetworkReply* reply, const QJsonObject& body) {
        if (reply->error() != QNetworkReply::NoError) {
            failReply(
                speech::replyStatus(reply), speech::replyFailure(body, reply, QStringLiteral("提交任务失败：%1")));
            return;
        }
        const QString id = speech::acceptedJobId(body);
        if (id.isEmpty()) {
            fail(QStringLiteral("服务未返回任务编号。"));
            return;
        }
        // From here cancel() names the job by this id instead of the nonce.
        m_jobId = id;
        setProgress(-1);
        m_poll.start();
        // Asks at once; the timer alone would first wait a full interval.
        check();
    });
}

// Runs on each timer tick and once right after submission. Success moves on to the download, an
// ended job or a reply error ends the run, and the other phases only update what is shown until
// the next tick.
void SeparationClient::check()
{
    if (!m_busy)
        return;
    speech::pollJob(this, m_network, m_address, m_requestNonce, m_jobId, &m_generation, &m_reply,
        [this](QNetworkReply* reply, const QJsonObject& body, const speech::JobStatus& job) {
            if (reply->error() != QNetworkReply::NoError) {
                failReply(
                    speech::replyStatus(reply), speech::replyFailure(body, reply, QStringLiteral("查询任务失败：%1")));
                return;
            }
            switch (job.phase) {
            case speech::JobPhase::Succeeded:
                // Stopped before the download starts, because polls and the download share m_reply
                // and a further success would start a second fetch.
                m_poll.stop();
                fetch();
                return;
            case speech::JobPhase::Ended:
                fail(QStringLiteral("处理失败：%1").arg(job.error));
                return;
            case speech::JobPhase::Queued:
                // Returns here so that the general separation message below does not replace the
                // queue position.
                emit message(withCount(m_transcript ? QStringLiteral("字幕识别排队中 · 前方 %n 个任务")
                                                    : QStringLiteral("音频分离排队中 · 前方 %n 个任务"),
                    job.ahead));
                return;
            case speech::JobPhase::Running:
                setProgress(job.progress);
                if (m_transcript) {
                    emit message(job.stageGiven ? job.stage : QStringLiteral("识别字幕"));
                    return;
                }
                break;
            case speech::JobPhase::Unknown:
                break;
            }
            emit message(QStringLiteral("正在分离人声与伴奏…"));
        });
}

void SeparationClient::fetch()
{
    if (m_transcript)
        fetchTranscript();
    else
        fetchAudio();
}

// The token is copied before fail(), whose signals may lead a listener to start a new run and
// overwrite m_address. The token expired is then the one the service refused, not a newer one.
void SeparationClient::failReply(int status, const QString& text)
{
    const QString token = m_address.serviceToken;
    fail(text);
    if (status == 401)
        Account::instance()->expireServiceToken(token);
}

void SeparationClient::failDownload(int status, const QString& text)
{
    failReply(status, status == 401 ? QStringLiteral("请先登录") : text);
}

// Leaves the body unread in the reply until it has finished, then parses it in one go. That is why
// bytesAvailable() counts everything received so far, and why the size can be checked with it both
// on arrival and at the end: 16,777,216 bytes pass, one more fails.
void SeparationClient::fetchTranscript()
{
    QNetworkReply* reply = m_network.get(request(separation::resultPath(m_jobId, m_mode, true)));
    m_reply = reply;
    TransferLimits limits = m_timing.resultDownload;
    limits.maxBytes = maxTranscriptBytes;
    new TransferGuard(reply, limits.readWhole());
    emit message(QStringLiteral("下载字幕"));
    const quint64 generation = m_generation;
    connect(reply, &QNetworkReply::readyRead, this, [this, reply, generation] {
        if (generation == m_generation && reply->bytesAvailable() > maxTranscriptBytes)
            fail(QStringLiteral("字幕结果超过容量上限。"));
    });
    speech::whenFinished(this, reply, &m_generation, &m_reply, [this, reply] {
        const int status = speech::replyStatus(reply);
        const bool tooLarge = reply->bytesAvailable() > maxTranscriptBytes;
        // An oversized or closed reply is not parsed; it leaves an empty document, which fails the
        // isObject() test below.
        QJsonParseError error{};
        const QJsonDocument document = tooLarge || !reply->isOpen()
            ? QJsonDocument()
            : QJsonDocument::fromJson(reply->read(maxTranscriptBytes), &error);
        // Only a plain 200 carries the transcript: a redirect or an empty answer is no result.
        if (tooLarge || reply->error() != QNetworkReply::NoError || status != 200
            || error.error != QJsonParseError::NoError || !document.isObject()) {
            failDownload(status, QStringLiteral("下载字幕结果失败。"));
            return;
        }
        QJsonObject result = document.object();
        // Must come before the id is cleared, since listeners get it only through this object.
        result.insert(QStringLiteral("jobId"), m_jobId);
        // The service already finished the job: the closing cancel names nothing to drop.
        m_jobId.clear();
        m_requestNonce.clear();
        cancel();
        Account::instance()->refresh();
        emit transcriptCompleted(result);
    });
}

// Streams the result to disk as it arrives. The output path gets its new content only on commit(),
// so a broken or cancelled download does not leave half a file there.
void SeparationClient::fetchAudio()
{
    QDir().mkpath(QFileInfo(m_outputPath).absolutePath());
    auto output = std::make_unique<platform::AtomicFile>(m_outputPath);
    // The result replaces the output file itself, never what a link there points to.
    if (QFileInfo(m_outputPath).isSymLink() || !output->open()) {
        fail(QStringLiteral("无法保存分离结果。"));
        return;
    }
    // Handed to the member only once open, so that cancel() can discard it from any later failure.
    m_output = std::move(output);
    QNetworkReply* reply = m_network.get(request(separation::resultPath(m_jobId, m_mode, false)));
    m_reply = reply;
    auto* guard = new TransferGuard(reply, m_timing.resultDownload.into(QFileInfo(m_outputPath).absolutePath()));
    emit message(QStringLiteral("正在下载分离结果…"));
    const quint64 generation = m_generation;
    connect(reply, &QNetworkReply::readyRead, this, [this, reply, generation] {
        if (generation != m_generation || !m_output)
            return;
        // Written whatever the status is; the body of an error answer ends here too, but is not
        // committed. The size is checked after the write, so the limit can be passed by one chunk
        // before the run fails.
        const QByteArray bytes = reply->readAll();
        if (!m_output->write(bytes)) {
            fail(QStringLiteral("写入分离结果失败。"));
            return;
        }
        if (m_output->device().size() > speech::maxAudioResultBytes)
            fail(QStringLiteral("下载分离结果失败。"));
    });
    connect(reply, &QNetworkReply::downloadProgress, this, [this, generation](qint64 received, qint64 total) {
        if (generation == m_generation && total > 0)
            setProgress(double(received) / double(total));
    });
    speech::whenFinished(this, reply, &m_generation, &m_reply, [this, reply, guard] {
        const int status = speech::replyStatus(reply);
        bool stored = false;
        // Tested first, so that a full disk gets its own message instead of the general download
        // failure.
        if (guard->stop() == TransferGuard::Stop::NoRoom) {
            fail(QStringLiteral("磁盘空间不足，无法保存分离结果。"));
            return;
        }
        // Only a plain 200 carries the result: a redirect or an empty answer is no result.
        if (m_output && reply->error() == QNetworkReply::NoError && status == 200) {
            // Bytes that no readyRead handler has taken yet are still in the reply and belong to
            // the end of the file.
            const QByteArray rest = reply->readAll();
            stored = m_output->write(rest) && m_output->commit();
        }
        if (!stored) {
            failDownload(status, QStringLiteral("下载分离结果失败。"));
            return;
        }
        // Released before cancel(), which would otherwise call cancel() on a file already
        // committed.
        m_output.reset();
        // Copied because cancel() emits changed() with the busy flag already down; a listener may
        // start another run there and replace m_outputPath.
        const QString path = m_outputPath;
        // With both id and nonce empty, cancel() cleans up locally without asking the service to
        // delete a finished job.
        m_jobId.clear();
        m_requestNonce.clear();
        cancel();
        Account::instance()->refresh();
        emit completed(path);
    });
}

// Not kept in m_reply, so a following cancel() or start does not abort it. The answer is ignored
// and the reply frees itself.
void SeparationClient::sendDelete(const QString& path)
{
    QNetworkReply* reply = m_network.deleteResource(request(path));
    connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
}

// Ends the run from any stage and may be called when idle, where it finds nothing to delete and
// just resets progress. It emits neither failed() nor a completion signal; callers add those
// afterwards.
void SeparationClient::cancel()
{
    // Raised before the abort below, which emits finished() synchronously: handlers must already
    // see the run as over. m_reply is cleared first for the same reason.
    ++m_generation;
    m_poll.stop();
    if (QNetworkReply* reply = m_reply.data()) {
        m_reply = nullptr;
        reply->abort();
        reply->deleteLater();
    }
    if (m_ffmpeg.state() != QProcess::NotRunning) {
        // The busy flag is still up here, so the finished signal of the killed process would make
        // extractionFinished() call fail() and re-enter this method.
        m_ffmpeg.blockSignals(true);
        m_ffmpeg.kill();
        m_ffmpeg.waitForFinished(processStopMs);
        m_ffmpeg.blockSignals(false);
    }
    // Without a job id the submission is named by its nonce.
    if (m_busy && m_jobId.isEmpty() && !m_requestNonce.isEmpty())
        sendDelete(QStringLiteral("/v1/requests/") + m_requestNonce);
    m_requestNonce.clear();
    if (!m_jobId.isEmpty())
        sendDelete(QStringLiteral("/v1/jobs/") + m_jobId);
    if (!m_inputPath.isEmpty()) {
        // File first, then folder: rmdir removes only an empty directory.
        QFile::remove(m_inputPath);
        QDir().rmdir(QFileInfo(m_inputPath).absolutePath());
    }
    m_inputPath.clear();
    m_jobId.clear();
    if (m_output) {
        m_output->cancel();
        m_output.reset();
    }
    // Lowered before setProgress(), so that listeners of changed() see an idle client.
    m_busy = false;
    setProgress(-1);
}

// Cleans up before it reports, so a listener of failed() can start a new run at once. The text
// must not depend on state that cancel() clears.
void SeparationClient::fail(const QString& text)
{
    cancel();
    Account::instance()->refresh();
    emit failed(text);
}

} // namespace tesk
