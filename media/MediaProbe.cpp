/*
 * Finds a file's kind, length, size and frame rate, tries to save a small picture of it, and
 * reports through `completed` or `failed`. `start` tries the image reader first; other files go to
 * a player, whose signals lead through `onMediaStatus` to `onVideoFrame` for video, or through
 * `readAudioCover` and `finishAudio` for sound. These later steps arrive as callbacks, so they
 * carry the `m_generation` they began with and give up when it has moved on or `m_settled` is set.
 * Success is posted to the event loop, while a failure is emitted at once, possibly before `start`
 * returns.
 */
#include "media/MediaProbe.h"

#include "media/LocalMediaSource.h"
#include "media/VideoFrameColour.h"
#include "platform/AtomicFile.h"
#include "platform/FfmpegArgs.h"
#include "platform/FfmpegLocator.h"
#include "platform/LocalFiles.h"
#include "platform/ProcessPriority.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMediaMetaData>
#include <QMediaPlayer>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QVideoFrame>
#include <QVideoSink>

#include <cmath>

namespace tesk {

namespace {

constexpr int kThumbnailWidth = 320;
constexpr int kThumbnailHeight = 180;
constexpr int kCoverSide = 640;
// Longest accepted side in pixels, inclusive.
constexpr int kImageSideLimit = 32768;

const QStringList& audioExtensions()
{
    static const QStringList extensions{QStringLiteral("mp3"), QStringLiteral("wav"), QStringLiteral("aac"),
        QStringLiteral("flac"), QStringLiteral("m4a"), QStringLiteral("ogg"), QStringLiteral("opus"),
        QStringLiteral("wma")};
    return extensions;
}

// Size and modification time make the key change with the file.
QString cacheKeyName(const QString& keyPath, const QFileInfo& info, const QString& suffix)
{
    // The suffix keeps pictures made in different ways from one file apart, since they share a
    // folder. Changing it gives new names, so files cached under the old one are no longer found.
    const QString key
        = keyPath + QString::number(info.size()) + QString::number(info.lastModified().toMSecsSinceEpoch()) + suffix;
    return QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString canonicalOrAbsolute(const QFileInfo& info)
{
    // Resolving links lets two routes to one file share a key; the canonical path is empty when
    // the file does not exist.
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

// Only existing regular local files go to the player or to ffmpeg.
bool regularLocalFile(const QFileInfo& info)
{
    return !platform::regularLocalFile(info.filePath()).isEmpty();
}

void stopProcess(QProcess* child, QObject* owner)
{
    // Disconnecting comes first because the wait below can deliver `finished`, which would run the
    // owner's handlers for a step being dropped. Connections whose receiver is the process itself
    // survive, and the removal of the partial remux relies on that.
    QObject::disconnect(child, nullptr, owner, nullptr);
    if (child->state() != QProcess::NotRunning) {
        child->kill();
        child->waitForFinished(1000);
    }
}

} // namespace

MediaProbe::MediaProbe(QObject* parent)
    : QObject(parent)
{
    m_asset.frameRate = 30.0;
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (m_settled)
            return;
        fail(QStringLiteral("读取素材超时：%1").arg(m_asset.path), m_generation);
    });
}

MediaProbe::~MediaProbe()
{
    // Looks through the children instead of `m_process`, which names only the latest process; a
    // replaced one may still await its deferred delete. Stopping them here keeps their handlers
    // from running on a half-destroyed probe.
    const QList<QProcess*> children = findChildren<QProcess*>();
    for (QProcess* child : children)
        stopProcess(child, this);
}

QString MediaProbe::thumbnailFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/thumbnails");
}

QString MediaProbe::audioPreviewPath(const QString& mediaPath)
{
    // Only works out the name; `finishAudio` creates the file, and only for sound with a cover.
    const QFileInfo info(mediaPath);
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/audio-preview/")
        + cacheKeyName(canonicalOrAbsolute(info), info, QStringLiteral(":audio-only-v1")) + QStringLiteral(".mka");
}

void MediaProbe::abandon()
{
    // Callbacks of the old probe hold the previous number: after a step from 4 to 5, one that
    // captured 4 returns without effect. This also silences a `completed` already queued, which
    // `m_settled` could not stop.
    ++m_generation;
    m_settled = true;
    m_timer.stop();
    dropProcess();
    releasePlayer();
}

void MediaProbe::releasePlayer()
{
    if (QMediaPlayer* old = m_player.data()) {
        // Signals are cut before `stop`, which may itself emit some. The delete is deferred
        // because this often runs inside a signal of that same player or its sink.
        disconnect(old, nullptr, this, nullptr);
        if (QVideoSink* sink = old->videoSink())
            disconnect(sink, nullptr, this, nullptr);
        old->stop();
        old->deleteLater();
    }
    m_player.clear();
}

void MediaProbe::dropProcess()
{
    if (QProcess* old = m_process.data()) {
        stopProcess(old, this);
        old->deleteLater();
    }
    m_process.clear();
    // Leftover bytes would otherwise become the start of the next cover's data.
    m_coverOutput.clear();
}

void MediaProbe::cancel()
{
    abandon();
}

void MediaProbe::start(const QString& path, const QString& assetId)
{
    // A probe still under way ends here without reporting, so `start` may be called again at any
    // time.
    abandon();
    m_settled = false;
    m_loaded = false;
    m_asset = Asset{};
    m_asset.id = assetId;
    m_asset.path = path;
    m_asset.frameRate = 30.0;

    QImageReader reader(path);
    reader.setAutoDetectImageFormat(true);
    reader.setAutoTransform(true);
    if (regularLocalFile(QFileInfo(path)) && reader.canRead())
        probeImage(path);
    else
        probeMedia(path);
}

void MediaProbe::probeImage(const QString& path)
{
    QImageReader reader(path);
    reader.setAutoDetectImageFormat(true);
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    // A reader that cannot tell the size returns -1 by -1, which is refused here together with
    // sides above the limit.
    if (stored.width() < 0 || stored.width() > kImageSideLimit || stored.height() < 0
        || stored.height() > kImageSideLimit) {
        m_settled = true;
        emit failed(QStringLiteral("图片尺寸不受支持。"));
        return;
    }
    // The flag is also part of a 270 degree turn and of the mirrored quarter turns, so every
    // sideways orientation swaps width and height.
    const bool rotated = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
    const QSize oriented = rotated ? stored.transposed() : stored;
    // A still has no length of its own and gets five seconds.
    m_asset.durationMs = 5000;
    m_asset.stillImage = true;
    m_asset.width = oriented.width();
    m_asset.height = oriented.height();
    if (oriented.width() > kThumbnailWidth || oriented.height() > kThumbnailHeight) {
        // The reader scales before it orients.
        QSize reduced = oriented.scaled(kThumbnailWidth, kThumbnailHeight, Qt::KeepAspectRatio);
        // A very thin picture can round to nothing: 32768 by 1 scales to 320 by 0, and becomes 320
        // by 1 here.
        reduced = reduced.expandedTo(QSize(1, 1));
        // A stored 4000 by 3000 picture with a quarter turn is 3000 by 4000 upright, which fits
        // the box as 135 by 180; the reader must therefore be asked for 180 by 135.
        reader.setScaledSize(rotated ? reduced.transposed() : reduced);
    }
    const QImage image = reader.read();
    if (image.isNull()) {
        m_settled = true;
        emit failed(QStringLiteral("无法读取图片。"));
        return;
    }
    const QFileInfo info(path);
    const QString folder = thumbnailFolder();
    const QString thumbnail = folder + QLatin1Char('/')
        + cacheKeyName(info.absoluteFilePath(), info, QStringLiteral(":oriented-v2")) + QStringLiteral(".png");
    if (QDir().mkpath(folder))
        platform::saveImageAtomically(image, thumbnail, "PNG");
    m_settled = true;
    queueCompleted(thumbnail);
}

void MediaProbe::probeMedia(const QString& path)
{
    const quint64 current = m_generation;
    auto* mediaPlayer = new QMediaPlayer(this);
    // The sink is a child of the player, so both go together when the player is deleted.
    auto* sink = new QVideoSink(mediaPlayer);
    mediaPlayer->setVideoSink(sink);
    m_player = mediaPlayer;
    connect(mediaPlayer, &QMediaPlayer::errorOccurred, this,
        [this, current, path, mediaPlayer](QMediaPlayer::Error, const QString& text) {
            const QString detail = text.isEmpty() ? mediaPlayer->errorString() : text;
            fail(QStringLiteral("无法读取素材：%1\n%2").arg(path, detail), current);
        });
    connect(mediaPlayer, &QMediaPlayer::mediaStatusChanged, this, [this, current](QMediaPlayer::MediaStatus status) {
        // Both states are accepted because either may be the first one seen; `m_loaded` keeps the
        // second from repeating the work.
        if (status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia)
            onMediaStatus(current);
    });
    connect(sink, &QVideoSink::videoFrameChanged, this,
        [this, current](const QVideoFrame& frame) { onVideoFrame(current, frame); });
    // Started before the file is opened, so that a failure to open also stops the timer through
    // `fail`. It covers the whole probe, including the ffmpeg steps for audio.
    m_timer.start(kTimeoutMs);
    const LocalMediaOpen opened = openLocalMedia(*mediaPlayer, path);
    if (!opened.opened)
        fail(QStringLiteral("无法读取素材：%1\n%2").arg(path, opened.error), current);
}

void MediaProbe::onMediaStatus(quint64 current)
{
    QMediaPlayer* mediaPlayer = m_player.data();
    if (current != m_generation || m_settled || m_loaded || mediaPlayer == nullptr)
        return;
    const bool picture = mediaPlayer->hasVideo();
    const bool sound = mediaPlayer->hasAudio();
    if ((!picture && !sound) || !mediaPlayer->isSeekable() || mediaPlayer->duration() <= 0) {
        fail(QStringLiteral("请选择可定位的本地音视频：%1").arg(m_asset.path), current);
        return;
    }
    m_asset.durationMs = mediaPlayer->duration();
    m_asset.hasAudio = sound;
    // An .mp3 with cover art reports both streams and counts as audio, while an .mp4 with both
    // stays video. A file without a picture is audio whatever its suffix.
    const QString suffix = QFileInfo(m_asset.path).suffix().toLower();
    // The picture of an audio file with both streams is its cover art.
    const bool audio = !picture || (sound && audioExtensions().contains(suffix, Qt::CaseInsensitive));
    if (audio) {
        m_asset.audioOnly = true;
        m_loaded = true;
        m_asset.width = 0;
        m_asset.height = 0;
        readAudioCover(mediaPlayer, current);
        return;
    }
    m_asset.audioOnly = false;
    bool ok = false;
    const double rate = mediaPlayer->metaData().value(QMediaMetaData::VideoFrameRate).toDouble(&ok);
    // `start` has already set 30, which stays when the rate is missing, not finite, zero, negative
    // or above 1000.
    if (ok && std::isfinite(rate) && rate > 0.0 && rate <= 1000.0)
        m_asset.frameRate = rate;
    // Must be set before the pause: `onVideoFrame` drops frames until then, and the one frame the
    // pause brings could be lost.
    m_loaded = true;
    // Pausing makes the player decode and present the first frame; nothing is played.
    mediaPlayer->pause();
}

void MediaProbe::onVideoFrame(quint64 current, const QVideoFrame& frame)
{
    if (current != m_generation || m_settled || !m_loaded || m_asset.audioOnly || !frame.isValid())
        return;
    const QImage image = videoFrameImage(frame);
    // A frame that cannot be converted does not settle the probe; a later frame or the timeout
    // does.
    if (image.isNull())
        return;
    m_asset.width = image.width();
    m_asset.height = image.height();
    m_settled = true;
    m_timer.stop();
    const QFileInfo info(m_asset.path);
    const QString folder = thumbnailFolder();
    // Stays empty when the folder or the picture cannot be written; the probe still completes with
    // the asset's data.
    QString thumbnail;
    if (QDir().mkpath(folder)) {
        const QString target
            = folder + QLatin1Char('/') + cacheKeyName(canonicalOrAbsolute(info), info, {}) + QStringLiteral(".png");
        // Smaller frames are enlarged too: 160 by 90 becomes 320 by 180. `probeImage` only
        // shrinks.
        const QImage scaled
            = image.scaled(kThumbnailWidth, kThumbnailHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if (platform::saveImageAtomically(scaled, target, "PNG"))
            thumbnail = target;
    }
    queueCompleted(thumbnail);
}

void MediaProbe::fail(const QString& message, quint64 current)
{
    if (current != m_generation || m_settled)
        return;
    m_settled = true;
    m_timer.stop();
    // A settled probe needs no decoder: an open player holds its frames and threads.
    releasePlayer();
    // Emitted last, when the state is already settled, so a receiver may call `start` from its
    // handler.
    emit failed(message);
}

void MediaProbe::queueCompleted(const QString& thumbnail)
{
    releasePlayer();
    // The result is copied and delivered from the event loop, so even an image probed entirely
    // inside `start` completes after `start` has returned. A `cancel` or new `start` in between
    // changes the generation and the result is dropped.
    const quint64 current = m_generation;
    const Asset result = m_asset;
    QTimer::singleShot(0, this, [this, current, result, thumbnail] {
        if (current == m_generation)
            emit completed(result, thumbnail);
    });
}

void MediaProbe::readAudioCover(QMediaPlayer* mediaPlayer, quint64 current)
{
    // Art the player already offers saves running ffmpeg; only when neither key holds a picture is
    // the video stream read.
    const QMediaMetaData meta = mediaPlayer->metaData();
    for (const QMediaMetaData::Key key : {QMediaMetaData::CoverArtImage, QMediaMetaData::ThumbnailImage}) {
        const QImage cover = meta.value(key).value<QImage>();
        if (!cover.isNull()) {
            finishAudio(current, cover, false);
            return;
        }
    }
    const QString ffmpeg = platform::ffmpegExecutable();
    // Without ffmpeg the audio still completes, only with no cover.
    if (ffmpeg.isEmpty()) {
        finishAudio(current, {}, false);
        return;
    }
    dropProcess();
    auto* child = new QProcess(this);
    platform::endWithEditor(*child);
    m_process = child;
    connect(child, &QProcess::readyReadStandardOutput, this, [this, child] {
        m_coverOutput += child->readAllStandardOutput();
        // Bounds the memory a cover may take. The kill leads to `finished`, where the exit status
        // and the size check both leave the cover null.
        if (m_coverOutput.size() > kCoverOutputLimit)
            child->kill();
    });
    connect(child, &QProcess::readyReadStandardError, this, [child] { child->readAllStandardError(); });
    connect(child, &QProcess::finished, this, [this, child, current](int code, QProcess::ExitStatus status) {
        // Collects what arrived after the last ready signal, before the data is decoded.
        m_coverOutput += child->readAllStandardOutput();
        QImage cover;
        if (code == 0 && status == QProcess::NormalExit && m_coverOutput.size() <= kCoverOutputLimit)
            cover = QImage::fromData(m_coverOutput);
        m_coverOutput.clear();
        finishAudio(current, cover, false);
    });
    connect(child, &QProcess::errorOccurred, this, [this, current](QProcess::ProcessError error) {
        // A process that never started sends no `finished`, so the step must end here. Other
        // errors are left to `finished`; handling them here too would end the step twice.
        if (error == QProcess::FailedToStart)
            finishAudio(current, {}, false);
    });
    const QString source = QFileInfo(m_asset.path).absoluteFilePath();
    // Takes one frame of the first video stream, fitted into the same 640 box as `kCoverSide`, and
    // writes it as PNG to standard output, so no temporary file is needed.
    child->start(ffmpeg,
        QStringList{QStringLiteral("-hide_banner"), QStringLiteral("-nostdin"), QStringLiteral("-loglevel"),
            QStringLiteral("error"), QStringLiteral("-threads"), QStringLiteral("1")}
            + platform::ffmpeg::input(source)
            + QStringList{QStringLiteral("-map"), QStringLiteral("0:v:0"), QStringLiteral("-an"),
                QStringLiteral("-frames:v"), QStringLiteral("1"), QStringLiteral("-vf"),
                QStringLiteral("scale=640:640:force_original_aspect_ratio=decrease"), QStringLiteral("-threads"),
                QStringLiteral("1"), QStringLiteral("-c:v"), QStringLiteral("png"), QStringLiteral("-f"),
                QStringLiteral("image2pipe"), QStringLiteral("pipe:1")});
    // A limit for this step alone. The timer belongs to the process, so it disappears when the
    // process is deleted.
    QTimer::singleShot(kAudioStepMs, child, [this, child, current] {
        if (current != m_generation || m_settled)
            return;
        // Without this, the kill would also bring `finished` and a second call of `finishAudio`.
        disconnect(child, nullptr, this, nullptr);
        child->kill();
        finishAudio(current, {}, false);
    });
}

void MediaProbe::finishAudio(quint64 current, const QImage& cover, bool previewDone)
{
    // Runs up to twice per probe. The first pass may start a remux and return unsettled; when that
    // ends, well or not, the second comes with `previewDone` set and goes straight to the
    // thumbnail.
    if (current != m_generation || m_settled)
        return;
    const QString preview = audioPreviewPath(m_asset.path);
    const QString ffmpeg = platform::ffmpegExecutable();
    // Only sound with a cover needs a copy without it, and an existing copy is reused because its
    // name changes with the file. The folder is made last, once all other conditions hold.
    if (!previewDone && !cover.isNull() && !ffmpeg.isEmpty() && !QFileInfo::exists(preview)
        && QDir().mkpath(QFileInfo(preview).absolutePath())) {
        if (QProcess* old = m_process.data()) {
            // The old process may be the one whose signal led here, so its delete is deferred.
            disconnect(old, nullptr, this, nullptr);
            old->deleteLater();
        }
        auto* child = new QProcess(this);
        platform::endWithEditor(*child);
        m_process = child;
        // ffmpeg writes under another name, so an unfinished copy never appears under the final
        // one.
        const QString part = preview + QStringLiteral(".part");
        connect(child, &QProcess::readyReadStandardError, this, [child] { child->readAllStandardError(); });
        // Connected before the removal below, and slots run in order of connection: the finished
        // copy gets its final name first, and the removal then finds nothing.
        connect(child, &QProcess::finished, this,
            [this, current, cover, part, preview](int code, QProcess::ExitStatus status) {
                if (code == 0 && status == QProcess::NormalExit && QFileInfo(part).size() > 0)
                    QFile::rename(part, preview);
                finishAudio(current, cover, true);
            });
        // Bound to the process, so an abandoned remux still leaves no partial file.
        connect(child, &QProcess::finished, child, [part] { QFile::remove(part); });
        connect(child, &QProcess::errorOccurred, this, [this, current, cover](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart)
                finishAudio(current, cover, true);
        });
        // The sound is copied without encoding it again. `-y` replaces a partial file left from
        // before, and the format is named because the `.part` ending does not reveal it.
        child->start(ffmpeg,
            QStringList{QStringLiteral("-hide_banner"), QStringLiteral("-nostdin"), QStringLiteral("-loglevel"),
                QStringLiteral("error"), QStringLiteral("-y")}
                + platform::ffmpeg::input(QFileInfo(m_asset.path).absoluteFilePath())
                + QStringList{QStringLiteral("-map"), QStringLiteral("0:a:0"), QStringLiteral("-vn"),
                    QStringLiteral("-sn"), QStringLiteral("-dn"), QStringLiteral("-c:a"), QStringLiteral("copy"),
                    QStringLiteral("-map_metadata"), QStringLiteral("-1"), QStringLiteral("-f"),
                    QStringLiteral("matroska"), part});
        QTimer::singleShot(kAudioStepMs, child, [this, child, current, cover] {
            if (current != m_generation || m_settled)
                return;
            disconnect(child, nullptr, this, nullptr);
            // The removal of the partial file is still connected and runs when the killed process
            // finishes.
            child->kill();
            finishAudio(current, cover, true);
        });
        return;
    }
    QString thumbnail;
    if (!cover.isNull()) {
        const QString folder = thumbnailFolder();
        if (QDir().mkpath(folder)) {
            const QFileInfo info(m_asset.path);
            const QString target = folder + QLatin1Char('/')
                + cacheKeyName(canonicalOrAbsolute(info), info, QStringLiteral(":cover-v1")) + QStringLiteral(".png");
            const QImage scaled = cover.scaled(kCoverSide, kCoverSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            if (platform::saveImageAtomically(scaled, target, "PNG"))
                thumbnail = target;
        }
        // The asset records the size of the cover as received, not of the thumbnail; without a
        // cover both sides stay 0.
        m_asset.width = cover.width();
        m_asset.height = cover.height();
    }
    m_settled = true;
    m_timer.stop();
    queueCompleted(thumbnail);
}

} // namespace tesk
