/*
 * Turns the eligible videos of a project into smaller H.264 copies, one ffmpeg run at a time, and
 * maps each source path to its ready copy. A plan cancels the previous run, sorts the assets into
 * ready files and a queue, and then nextProxy, jobEnded or startFailed and scheduleNext pass
 * control round until the queue is empty. A job writes to a partial file that is renamed only on
 * success, so an unfinished file never carries a proxy's name. The generation counter, raised by
 * each cancel, makes continuations of an older plan do nothing.
 */
#include "media/ProxyMedia.h"

#include "platform/AtomicFile.h"
#include "platform/FfmpegArgs.h"
#include "platform/FfmpegLocator.h"
#include "platform/LocalFiles.h"
#include "platform/PathIdentity.h"
#include "platform/ProcessPriority.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

namespace tesk {

namespace {

constexpr int killWaitMs = 1500;
const QByteArray ownerMarker = QByteArrayLiteral("TESK media cache");

// Writes the cache root's marker when it is missing; the preferences' sweep relies on it.
void markCacheRoot(const QString& cacheRoot)
{
    const QString marker = cacheRoot + QStringLiteral("/.owner");
    if (QFileInfo::exists(marker))
        return;
    platform::writeFileAtomically(marker, ownerMarker);
}

} // namespace

bool validProxyHeight(int height)
{
    return height == 360 || height == 540 || height == 720 || height == 1080;
}

QString proxyFilePath(const QString& proxiesDir, const QString& source, int height)
{
    const QFileInfo info(source);
    // Size and modification time are in the key, so an edited source gets a new name and its old
    // proxy is no longer found. The canonical path resolves links, so two paths to one file share
    // one proxy. Changing the trailing tag would make existing proxies miss as well.
    const QString key = info.canonicalFilePath() + QLatin1Char(':') + QString::number(info.size()) + QLatin1Char(':')
        + QString::number(info.lastModified().toMSecsSinceEpoch()) + QLatin1Char(':') + QString::number(height)
        + QStringLiteral(":proxy-v1");
    return proxiesDir + QLatin1Char('/')
        + QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex())
        + QStringLiteral(".mp4");
}

bool proxyEligible(const Project& project, const Asset& asset)
{
    // The flags are tested first, so the file system is touched only for assets that pass them.
    return !asset.audioOnly && !asset.stillImage && !project.virtualAsset(asset.id)
        && !platform::regularLocalFile(asset.path).isEmpty();
}

bool ProxyPlanInputs::samePlan(const ProxyPlanInputs& other) const
{
    if (projectPath != other.projectPath || enabled != other.enabled || height != other.height
        || cacheRoot != other.cacheRoot || assets.size() != other.assets.size())
        return false;
    // Assets are compared position by position, so the same assets in another order count as a new
    // plan.
    for (qsizetype i = 0; i < assets.size(); ++i) {
        const Asset& mine = assets.at(i);
        const Asset& theirs = other.assets.at(i);
        if (mine.id != theirs.id || mine.path != theirs.path)
            return false;
    }
    return true;
}

QStringList proxyArguments(const QString& input, const QString& partial, int height)
{
    // The factor min(1, height/ih) never exceeds 1, and halving, truncating and doubling gives the
    // even sizes yuv420p needs. At height 360, 1280x720 becomes 640x360; at 720, 853x480 keeps its
    // scale but becomes 852x480. The inner quotes keep the commas of min() from ending the filter.
    // Deleting the display matrix leaves no rotation in the output for a player to apply.
    const QString filter = QStringLiteral("scale=w='trunc(iw*min(1,%1/ih)/2)*2':h='trunc(ih*min(1,%1/ih)/2)*2'")
                               .arg(QString::number(height))
        + QStringLiteral(",sidedata=mode=delete:type=DISPLAYMATRIX");
    return QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-nostdin"), QStringLiteral("-y"),
               QStringLiteral("-threads"), QStringLiteral("2")}
    + platform::ffmpeg::input(input)
        + QStringList{QStringLiteral("-map"), QStringLiteral("0:v:0"), QStringLiteral("-an"), QStringLiteral("-sn"),
            QStringLiteral("-dn"), QStringLiteral("-metadata:s:v:0"), QStringLiteral("rotate=0"), QStringLiteral("-vf"),
            filter, QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-threads"), QStringLiteral("2"),
            QStringLiteral("-preset"), QStringLiteral("veryfast"), QStringLiteral("-crf"), QStringLiteral("18"),
            QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-fps_mode"),
            QStringLiteral("passthrough"), QStringLiteral("-movflags"), QStringLiteral("+faststart"),
            QStringLiteral("-progress"), QStringLiteral("pipe:1"), partial};
}

std::optional<double> proxyProgressLine(const QByteArray& line, qint64 durationMs)
{
    static const QByteArray prefix = QByteArrayLiteral("out_time_us=");
    if (!line.startsWith(prefix))
        return std::nullopt;
    // ffmpeg reports microseconds, hence the factor 1000 on the duration: with 10000 ms,
    // "out_time_us=2500000" gives 0.25. Text that is no number reads as 0.
    double t = line.mid(prefix.size()).trimmed().toDouble();
    const double duration = double(durationMs) * 1000.0;
    if (duration > 1)
        t /= duration;
    return std::clamp(t, 0.0, 1.0);
}

// The process is borrowed and used even by the destructor, so it has to outlive this object.
ProxyMedia::ProxyMedia(QProcess& process, QObject* parent)
    : QObject(parent)
    , m_process(process)
{
}

ProxyMedia::~ProxyMedia()
{
    cancel();
}

void ProxyMedia::detach()
{
    // Only the connections made here are cut, so other listeners of the shared process keep
    // theirs.
    for (const QMetaObject::Connection& connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
}

void ProxyMedia::removePartial()
{
    // The partial file is always built inside the proxies folder; never remove anything else.
    if (!m_partial.isEmpty() && platform::samePath(QFileInfo(m_partial).absolutePath(), m_proxiesDir))
        QFile::remove(m_partial);
    m_partial.clear();
}

void ProxyMedia::cancel()
{
    // Raised first, so that a continuation already waiting in the event loop finds itself stale.
    ++m_generation;
    // Detached before the kill, or the ending process would reach jobEnded and be counted as a
    // failed job.
    detach();
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        // Waits so that ffmpeg has let go of the partial file before it is removed, but for at
        // most killWaitMs. The last plan stays remembered, so planning the same inputs again
        // returns false until forgetPlan.
        m_process.waitForFinished(killWaitMs);
    }
    removePartial();
    m_queue.clear();
    m_files.clear();
    emit filesInUseChanged();
}

bool ProxyMedia::plan(
    const Project* project, const QString& projectPath, bool enabled, int height, const QString& cacheRoot)
{
    // A missing project counts as disabled with no assets, which clears the earlier plan like
    // switching proxies off.
    ProxyPlanInputs inputs{
        projectPath, enabled && project, height, cacheRoot, project ? project->assets : QList<Asset>()};
    if (m_planned && m_planned->samePlan(inputs))
        return false;
    m_planned = std::move(inputs);
    cancel();
    m_total = 0;
    m_done = 0;
    m_progress = 0;
    m_planHeight = height;
    m_error.clear();
    m_durations.clear();
    // Set only after cancel, because removePartial compares the old partial file with the old
    // folder.
    m_proxiesDir = cacheRoot + QStringLiteral("/proxies");
    if (enabled && project) {
        // A folder that cannot be made shows later as failing jobs.
        QDir().mkpath(m_proxiesDir);
        // Comes after mkpath, which creates the cache root along with the proxies folder.
        markCacheRoot(cacheRoot);
        for (const Asset& asset : project->assets) {
            // When several assets share a path, the first one's duration is used for progress.
            if (!m_durations.contains(asset.path))
                m_durations.insert(asset.path, asset.durationMs);
            if (!proxyEligible(*project, asset))
                continue;
            const QString proxy = proxyFilePath(m_proxiesDir, asset.path, height);
            ++m_total;
            // QFileInfo gives size 0 for a missing file, so this one test rejects both missing and
            // empty proxies.
            if (QFileInfo(proxy).size() >= 1) {
                m_files.insert(asset.path, proxy);
                ++m_done;
            } else {
                m_queue.append({asset.path, proxy});
            }
        }
    }
    emit filesInUseChanged();
    emit previewFilesChanged();
    emit changed();
    nextProxy();
    return true;
}

void ProxyMedia::scheduleNext(quint64 generation)
{
    // Goes through the event loop, so the next job starts after the handlers of the finished
    // process have returned and a long queue does not nest calls.
    QTimer::singleShot(0, this, [this, generation] {
        if (generation == m_generation)
            nextProxy();
    });
}

void ProxyMedia::nextProxy()
{
    // One job at a time, whatever continuation arrives.
    if (m_process.state() != QProcess::NotRunning)
        return;
    if (m_queue.isEmpty()) {
        m_progress = m_total != 0 ? 1.0 : 0.0;
        emit changed();
        return;
    }
    const auto [source, output] = m_queue.takeFirst();
    if (QFileInfo(output).size() >= 1) {
        // Two assets of one source: the earlier job of this plan already made the file, so this
        // entry ends like a job would, and may be the one that completes the queue.
        m_files.insert(source, output);
        ++m_done;
        emit filesInUseChanged();
        emit changed();
        announceIfComplete();
        scheduleNext(m_generation);
        return;
    }
    m_source = source;
    m_output = output;
    // Lies beside the output, so the final rename stays within one folder. The fresh id keeps runs
    // apart, and the .mp4 ending tells ffmpeg which container to write.
    m_partial = output + QLatin1Char('.') + newId() + QStringLiteral(".partial.mp4");
    // Drops an incomplete line that the previous job may have left.
    m_outputBuffer.clear();
    m_sourceDurationMs = m_durations.value(source, 0);
    emit filesInUseChanged();

    // Connected before the start, so that a failure reported from within start() still reaches
    // startFailed. Standard error is read and dropped to keep it from piling up in the process's
    // buffer.
    m_connections = {
        connect(&m_process, &QProcess::readyReadStandardOutput, this, &ProxyMedia::readProgress),
        connect(&m_process, &QProcess::readyReadStandardError, this, [this] { m_process.readAllStandardError(); }),
        connect(&m_process, &QProcess::finished, this, &ProxyMedia::jobEnded),
        connect(&m_process, &QProcess::errorOccurred, this, &ProxyMedia::startFailed),
    };
    const QString input = platform::regularLocalFile(source);
    if (input.isEmpty()) {
        // The source vanished since the plan: a failed conversion, not a failed start.
        detach();
        // ffmpeg has not run yet, so there is only a name to forget and no file to remove.
        m_partial.clear();
        ++m_done;
        m_error = QString::fromUtf8(conversionFailure);
        emit changed();
        scheduleNext(m_generation);
        return;
    }
    platform::endWithEditor(m_process);
    m_process.start(platform::ffmpegExecutable(), proxyArguments(input, m_partial, m_planHeight));
    emit changed();
}

void ProxyMedia::readProgress()
{
    m_outputBuffer += m_process.readAllStandardOutput();
    qsizetype end = 0;
    // Output arrives in arbitrary pieces; only whole lines are parsed, and the rest waits for the
    // next read.
    while ((end = m_outputBuffer.indexOf('\n')) >= 0) {
        const QByteArray line = m_outputBuffer.left(end);
        m_outputBuffer.remove(0, end + 1);
        if (const std::optional<double> share = proxyProgressLine(line, m_sourceDurationMs)) {
            // Finished jobs and the share of the current one count against the total: 1 done of 4
            // and half of the second gives 1.5 / 4 = 0.375.
            m_progress = (m_done + *share) / double(m_total > 0 ? m_total : 1);
            emit changed();
        }
    }
}

void ProxyMedia::jobEnded(int exitCode, QProcess::ExitStatus status)
{
    // Kept before any signal goes out, since a handler may call plan or cancel and raise the
    // counter.
    const quint64 generation = m_generation;
    detach();
    bool succeeded = exitCode == 0 && status == QProcess::NormalExit && QFileInfo(m_partial).size() > 0;
    if (succeeded) {
        // An empty leftover of an earlier run must not block the move.
        if (QFileInfo::exists(m_output) && QFileInfo(m_output).size() == 0)
            QFile::remove(m_output);
        // QFile::rename does not overwrite, so a target that still exists makes the job fail.
        succeeded = QFile::rename(m_partial, m_output);
    }
    if (succeeded) {
        m_files.insert(m_source, m_output);
        // The file now lives under its final name; forgetting the partial one leaves removePartial
        // nothing to do.
        m_partial.clear();
    } else {
        removePartial();
        m_error = QString::fromUtf8(conversionFailure);
    }
    // Failed jobs count as done too, so progress still reaches the end.
    ++m_done;
    emit filesInUseChanged();
    emit previewFilesChanged();
    emit changed();
    // A handler may have planned anew: this run is over then.
    if (generation != m_generation)
        return;
    announceIfComplete();
    scheduleNext(generation);
}

void ProxyMedia::announceIfComplete()
{
    // An error stays set until the next plan, so one failure withholds the signal even if later
    // jobs succeed.
    if (m_queue.isEmpty() && m_error.isEmpty())
        emit completed();
}

void ProxyMedia::startFailed(QProcess::ProcessError error)
{
    // Other errors, such as a crash, are followed by finished and counted in jobEnded; counting
    // them here too would count the job twice. After a failed start, finished never comes.
    if (error != QProcess::FailedToStart)
        return;
    const quint64 generation = m_generation;
    detach();
    removePartial();
    ++m_done;
    m_error = QString::fromUtf8(startFailure);
    emit changed();
    if (generation == m_generation)
        scheduleNext(generation);
}

} // namespace tesk
