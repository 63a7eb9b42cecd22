/*
 * Runs one speech or music job at a time on the remote service: submit, poll, download, report.
 * start and startMusic both claim the client through begin and meet in submitted, which keeps the
 * job id and starts the timer behind check. A succeeded job moves on to fetch, which streams the
 * audio into an atomic file and commits it only when complete. Every failure after submission goes
 * through fail, and so through cancel. m_generation ties callbacks to their job, and m_reply holds
 * the request currently under way.
 */
#include "services/NarrationClient.h"

#include "app/TextPatterns.h"
#include "app/UiLanguage.h"
#include "platform/LocalFiles.h"
#include "services/Account.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>

namespace tesk {

namespace {

// A poll may fail this many times in a row before the job is given up.
constexpr qint32 toleratedPollFailures = 3;
// A stored result shorter than this holds no audio: a WAV header alone is 44 bytes.
constexpr qint64 minResultBytes = 44;

// The audio duration the service reports; 0 when missing or malformed.
qint64 durationHeader(const QNetworkReply* reply)
{
    // The whole value must be an integer: "1200" gives 1200, "12.5" gives 0, which fetch treats as
    // a failed download.
    bool ok = false;
    const qint64 duration = reply->rawHeader(QByteArrayLiteral("X-Tesk-Duration-Ms")).trimmed().toLongLong(&ok);
    return ok ? duration : 0;
}

} // namespace

NarrationClient::NarrationClient(QObject* parent)
    : QObject(parent)
{
    m_poll.setInterval(m_timing.pollMs);
    connect(&m_poll, &QTimer::timeout, this, &NarrationClient::check);
}

// Deleting a busy client also tells the service to drop its job.
NarrationClient::~NarrationClient()
{
    cancel();
}

void NarrationClient::setTiming(const Timing& timing)
{
    // The new transfer time-out reaches requests with the next job, since begin copies it into
    // m_address; the poll interval changes at once.
    m_timing = timing;
    m_poll.setInterval(timing.pollMs);
}

// Picks the wording by m_music, so begin must have run for the current job.
QString NarrationClient::text(const char* music, const char* narration) const
{
    return QString::fromUtf8(m_music ? music : narration);
}

// Uses the address and request id fixed by begin, so submission, download and cancellation of a
// job carry the same id.
QNetworkRequest NarrationClient::request(const QString& path) const
{
    return speech::jobRequest(m_address, path, m_requestId);
}

// Claims the client for a new job. A busy client is refused without a signal, a missing login with
// failed; in both cases the state of the earlier job is untouched.
bool NarrationClient::begin(const QString& outputPath, bool music)
{
    if (m_busy)
        return false;
    Account* account = Account::instance();
    if (!account->requireLogin()) {
        emit failed(QStringLiteral("请先登录"));
        return false;
    }
    // Copied once per job, so a token the account renews meanwhile does not change the requests of
    // this job.
    m_address = {account->serviceUrl(), account->serviceToken(), m_timing.transferTimeoutMs};
    m_outputPath = outputPath;
    m_requestId = speech::newRequestId();
    m_busy = true;
    m_music = music;
    m_jobId.clear();
    // Makes callbacks left over from an earlier job recognise themselves as outdated.
    ++m_generation;
    m_pollFailures = 0;
    return true;
}

void NarrationClient::start(const QString& text, const QString& voiceId, const QString& voiceVersion,
    const QString& language, const QString& outputPath, const QByteArray& referencePcm)
{
    if (!begin(outputPath, false))
        return;
    QNetworkRequest post = request(QStringLiteral("/v1/tts"));
    post.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    QJsonObject body{{QStringLiteral("text"), text}, {QStringLiteral("voiceId"), voiceId},
        {QStringLiteral("voiceVersion"), voiceVersion}, {QStringLiteral("language"), language}};
    // Consent is sent only together with a reference recording; without one, both keys are left
    // out.
    if (!referencePcm.isEmpty()) {
        body.insert(QStringLiteral("consent"), true);
        body.insert(QStringLiteral("referencePcm"), QString::fromLatin1(referencePcm.toBase64()));
    }
    submitted(m_network.post(post, QJsonDocument(body).toJson(QJsonDocument::Compact)));
}

// The form is built before begin, so an unreadable recording is reported without claiming the
// client. Until the post, this method owns the form and has to delete it on each early return.
bool NarrationClient::startMusic(
    const QVariantMap& options, const QString& sourcePath, const QString& referencePath, const QString& outputPath)
{
    auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart optionsPart;
    optionsPart.setHeader(QNetworkRequest::ContentDispositionHeader, QByteArrayLiteral("form-data; name=\"options\""));
    optionsPart.setBody(QJsonDocument(QJsonObject::fromVariantMap(options)).toJson(QJsonDocument::Compact));
    form->append(optionsPart);
    const QList<QPair<QString, QString>> recordings{
        {QStringLiteral("source"), sourcePath}, {QStringLiteral("reference"), referencePath}};
    for (const auto& [name, path] : recordings) {
        // Both recordings are optional; an empty path just leaves its part out.
        if (path.isEmpty())
            continue;
        // The recordings are outside input: only a regular local file is read.
        const QString local = platform::regularLocalFile(path);
        // The form becomes the parent because a part does not own its body device, which must stay
        // open until the upload is over.
        auto* file = new QFile(local, form);
        if (local.isEmpty() || !file->open(QIODevice::ReadOnly)) {
            delete form;
            emit failed(QStringLiteral("无法读取所选音频文件"));
            return false;
        }
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
            QStringLiteral("form-data; name=\"%1\"; filename=\"audio\"").arg(name).toLatin1());
        part.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/octet-stream"));
        part.setBodyDevice(file);
        form->append(part);
    }
    if (!begin(outputPath, true)) {
        delete form;
        return false;
    }
    QNetworkReply* reply = m_network.post(request(QStringLiteral("/v1/music")), form);
    // The network manager doesn't take ownership of the form. As a child of the reply it lives
    // through the upload and is deleted with it.
    form->setParent(reply);
    submitted(reply);
    return true;
}

// Shared second half of both starts; begin must have succeeded, as the texts, ids and generation
// come from it.
void NarrationClient::submitted(QNetworkReply* reply)
{
    // -1 stands for progress without a known fraction.
    emit progress(text("提交音乐生成", "提交朗读"), -1);
    speech::awaitJson(this, reply, &m_generation, &m_reply, [this](QNetworkReply* reply, const QJsonObject& body) {
        if (reply->error() != QNetworkReply::NoError) {
            // The refused token is named, because the account may hold a newer one by now.
            if (speech::replyStatus(reply) == 401)
                Account::instance()->expireServiceToken(m_address.serviceToken);
            fail(speech::replyFailure(body, reply, text("音乐提交失败：%1", "朗读提交失败：%1")));
            return;
        }
        // Without an id the cancellation names the submission by its request id.
        m_jobId = speech::acceptedJobId(body);
        if (m_jobId.isEmpty()) {
            fail(text("服务未返回音乐任务编号", "服务未返回朗读任务编号"));
            return;
        }
        // The timer first fires after a full interval, so check is also called directly. m_jobId
        // has to be set before either.
        m_poll.start();
        check();
    });
}

void NarrationClient::check()
{
    if (!m_busy)
        return;
    speech::pollJob(this, m_network, m_address, m_requestId, m_jobId, &m_generation, &m_reply,
        [this](QNetworkReply* reply, const QJsonObject& body, const speech::JobStatus& job) {
            if (reply->error() != QNetworkReply::NoError) {
                // Counts failures in a row: the first three are passed over, the fourth makes 4 >
                // 3 and ends the job. A successful answer resets the count.
                if (++m_pollFailures > toleratedPollFailures)
                    fail(Account::responseMessage(body, text("音乐生成状态查询失败", "朗读状态查询失败")));
                return;
            }
            m_pollFailures = 0;
            switch (job.phase) {
            case speech::JobPhase::Succeeded:
                // Polling must end before the download, which uses m_reply as well.
                m_poll.stop();
                fetch();
                break;
            case speech::JobPhase::Ended:
                fail(job.errorGiven ? job.error : text("音乐生成失败", "朗读失败"));
                break;
            case speech::JobPhase::Queued:
                emit progress(withCount(text("音乐排队中 · 前方 %n 个任务", "朗读排队中 · 前方 %n 个任务"), job.ahead),
                    job.progress);
                break;
            // A phase the client doesn't recognise is shown as running, and polling goes on.
            case speech::JobPhase::Running:
            case speech::JobPhase::Unknown:
                emit progress(job.stageGiven ? job.stage : text("生成音乐", "合成语音"), job.progress);
                break;
            }
        });
}

void NarrationClient::fetch()
{
    QDir().mkpath(QFileInfo(m_outputPath).absolutePath());
    // Held locally until it is open, so a failure here leaves m_output empty and fail has no
    // half-made file to drop.
    auto output = std::make_unique<platform::AtomicFile>(m_outputPath);
    // The result replaces the output file itself, never what a link there points to.
    if (QFileInfo(m_outputPath).isSymLink() || !output->open()) {
        fail(text("无法保存生成的音乐", "无法保存朗读音频"));
        return;
    }
    m_output = std::move(output);
    QNetworkReply* reply = m_network.get(request(QStringLiteral("/v1/jobs/") + m_jobId + QStringLiteral("/audio")));
    m_reply = reply;
    auto* guard = new TransferGuard(reply, m_timing.audioDownload.into(QFileInfo(m_outputPath).absolutePath()));
    const quint64 generation = m_generation;
    // Writes the data as it arrives instead of holding the whole result in memory. The generation
    // test keeps bytes of a cancelled download out of the next job's file.
    connect(reply, &QNetworkReply::readyRead, this, [this, reply, generation] {
        if (generation != m_generation || !m_output)
            return;
        (void)m_output->write(reply->readAll());
        // Checked after each chunk, so an oversized result is stopped early; fail empties
        // m_output, and later chunks are then ignored.
        if (m_output->device().size() > speech::maxAudioResultBytes)
            fail(text("音乐下载失败", "朗读音频下载失败"));
    });
    connect(reply, &QNetworkReply::downloadProgress, this, [this, generation](qint64 received, qint64 total) {
        // The total is -1 while the length is unknown and gives -1 here; 50 of 200 bytes gives
        // 0.25.
        if (generation == m_generation)
            emit progress(text("下载音乐", "下载语音"), total > 0 ? double(received) / double(total) : -1.0);
    });
    speech::whenFinished(this, reply, &m_generation, &m_reply, [this, reply, guard] {
        const qint64 duration = durationHeader(reply);
        bool stored = false;
        // Asked first, so that a full disk is reported as such and not as a general download
        // failure.
        if (guard->stop() == TransferGuard::Stop::NoRoom) {
            fail(text("磁盘空间不足，无法保存生成的音乐", "磁盘空间不足，无法保存朗读音频"));
            return;
        }
        // Only a plain 200 carries the result: a redirect or an empty answer is no result.
        if (m_output && reply->error() == QNetworkReply::NoError && speech::replyStatus(reply) == 200) {
            // Bytes not yet delivered by readyRead are written first, since the size test needs
            // the whole file. commit stands last, so it runs only if the write, duration and size
            // tests passed.
            stored = m_output->write(reply->readAll()) && duration > 0 && m_output->device().size() >= minResultBytes
                && m_output->commit();
        }
        if (!stored) {
            if (m_output)
                m_output->cancel();
            m_output.reset();
            fail(text("音乐下载失败", "朗读音频下载失败"));
            return;
        }
        m_output.reset();
        // A finished job needs no cancellation: the ids stay, only the busy flag goes.
        m_busy = false;
        // The busy flag is already cleared, so a listener may start the next job from within this
        // signal; begin would refuse it otherwise.
        emit completed(m_outputPath, duration);
        Account::instance()->refresh();
    });
}

// Stops local work first, then asks the service to drop the job. May be called when idle; it then
// sends nothing.
void NarrationClient::cancel()
{
    const bool wasBusy = m_busy;
    // Raised before the abort, which emits finished at once: callbacks of this job must already
    // count as outdated.
    ++m_generation;
    m_busy = false;
    m_poll.stop();
    if (QNetworkReply* reply = m_reply.data()) {
        // Cleared first, so a nested cancel during the abort finds no reply to abort again.
        m_reply = nullptr;
        reply->abort();
    }
    if (m_output) {
        m_output->cancel();
        m_output.reset();
    }
    if (!wasBusy || m_requestId.isEmpty())
        return;
    // A manager of this client's owner (of the application's when it has none), so the request
    // still goes out when the client is deleted right after, and goes with the reply or with the
    // owner, whichever ends first: nothing is left for an event loop that may not run again.
    QObject* owner = parent() ? parent() : QCoreApplication::instance();
    auto* manager = new QNetworkAccessManager(owner);
    // With job id j1 the path is /v1/jobs/j1. Before an id has arrived it is /v1/requests/ plus
    // the request id, with the service query added for music.
    const QString path = !m_jobId.isEmpty()
        ? QStringLiteral("/v1/jobs/") + m_jobId
        : QStringLiteral("/v1/requests/") + m_requestId + (m_music ? QStringLiteral("?service=music") : QString());
    QNetworkReply* reply = manager->deleteResource(request(path));
    // The reply is a child of the manager and is deleted with it.
    connect(reply, &QNetworkReply::finished, manager, &QObject::deleteLater);
}

// Cancelling comes before the signal, so listeners find the client idle and can start again at
// once.
void NarrationClient::fail(const QString& text)
{
    cancel();
    emit failed(text);
    Account::instance()->refresh();
}

} // namespace tesk
