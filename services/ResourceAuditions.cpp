/*
 * Plays sounds for the library in two independent ways: a catalogue preview that is toggled, and a
 * hover audition that starts and ends with the pointer. A preview may have to wait, first for its
 * resource and then for its preview file; the waiting id is kept, and `preview` runs again from
 * the top once the `ready` signal or `previewFileArrived` reports the arrival. An audition does
 * not wait: it plays a local file if there is one and streams otherwise. `m_auditionId` names the
 * current audition, and `stopAudition` runs before a new one takes its place.
 */
#include "services/ResourceClient.h"

#include "app/Preferences.h"
#include "platform/FfmpegLocator.h"
#include "platform/LocalFiles.h"
#include "services/resources/MusicAudition.h"
#include "services/resources/ResourceCache.h"

#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QProcess>

// Catalogue previews through the preview player, and hover auditions through the audition
// player or, for music, an ffmpeg decoder feeding a sink of its own.
namespace tesk {

namespace {

// Player and output are made together, so the output pointer is set whenever the player pointer
// is. Callers rely on this when they choose the device straight after asking for the player.
QMediaPlayer& madePlayer(QObject* owner, QMediaPlayer*& player, QAudioOutput*& output, const QString& name)
{
    if (!player) {
        player = new QMediaPlayer(owner);
        player->setObjectName(name);
        output = new QAudioOutput(owner);
        player->setAudioOutput(output);
    }
    return *player;
}

} // namespace

QMediaPlayer& ResourceClient::previewPlayer()
{
    return madePlayer(this, m_previewPlayer, m_previewOutput, QStringLiteral("previewPlayer"));
}

QMediaPlayer& ResourceClient::auditionPlayer()
{
    return madePlayer(this, m_auditionPlayer, m_auditionOutput, QStringLiteral("auditionPlayer"));
}

void ResourceClient::preview(const QString& id)
{
    if (!state(id).value(QStringLiteral("ready")).toBool()) {
        // Noted before the download starts, because a complete local copy emits `ready` before
        // `download` returns, and that handler looks for this id.
        m_downloadPreview = id;
        download(id);
        return;
    }
    const QJsonObject item = m_index.entry(id);
    const QJsonObject previewFile = item.value(QLatin1String("previewFile")).toObject();
    if (previewFile.isEmpty())
        return;
    const QString path = platform::regularLocalFile(blob(previewFile.value(QLatin1String("sha256")).toString()));
    if (path.isEmpty()) {
        fetchFile(id, previewFile, item.value(QLatin1String("version")).toString());
        m_previewPending = id;
        return;
    }
    // The file is here, so no arrival is awaited any more; a wait left over from another item must
    // not start that one later.
    m_previewPending.clear();
    QMediaPlayer& player = previewPlayer();
    m_previewOutput->setDevice(Preferences::outputDevice());
    const QUrl url = QUrl::fromLocalFile(path);
    // A second call for the item that is playing stops it; a player that has ended or holds
    // another file starts afresh.
    if (player.source() == url && player.playbackState() == QMediaPlayer::PlayingState) {
        player.stop();
        return;
    }
    player.setSource(url);
    player.play();
}

void ResourceClient::previewFileArrived(const QString& digest)
{
    if (m_previewPending.isEmpty())
        return;
    // Copied and cleared before `preview` runs, since that call may set the member again. Digests
    // of unrelated transfers leave the wait in place.
    const QString pending = m_previewPending;
    if (m_index.entry(pending).value(QLatin1String("previewFile")).toObject().value(QLatin1String("sha256")).toString()
        != digest)
        return;
    m_previewPending.clear();
    preview(pending);
}

void ResourceClient::stopPreview()
{
    // Both waits are dropped, so a download that ends later does not start to play. The download
    // itself goes on.
    m_previewPending.clear();
    m_downloadPreview.clear();
    if (m_previewPlayer)
        m_previewPlayer->stop();
}

void ResourceClient::previewVoice(const QString& id, bool active)
{
    if (!active) {
        // The end of one hover can come after the start of the next, so only the item that still
        // owns the audition may stop it.
        if (m_auditionId == id)
            stopAudition();
        return;
    }
    // A repeated start leaves a running audition alone. A music audition counts from its creation,
    // even before it sounds; one whose player has stopped starts again.
    if (m_auditionId == id
        && (m_musicAudition || (m_auditionPlayer && m_auditionPlayer->playbackState() == QMediaPlayer::PlayingState)))
        return;
    const QJsonObject manifest = m_selectedManifests.value(id);
    QJsonObject item = m_index.entry(id);
    if (item.isEmpty())
        item = resources::catalogRow(manifest);
    const QString kind = item.value(QLatin1String("kind")).toString();
    const QJsonObject previewFile = item.value(QLatin1String("previewFile")).toObject();
    const QString previewPath = previewFile.value(QLatin1String("path")).toString();
    const QString digest = previewFile.value(QLatin1String("sha256")).toString();

    QString localSource;
    QUrl remoteSource;
    const bool downloaded = complete(manifest);
    if (kind == QLatin1String("audio") && downloaded) {
        const QString file
            = manifest.value(QLatin1String("definition")).toObject().value(QLatin1String("file")).toString();
        // Downloaded audio plays its own payload file. A downloaded voice plays its sample only
        // while its version equals the listed one.
        localSource = file.isEmpty() ? QString() : localFile(id, file);
    } else if (kind == QLatin1String("voice") && downloaded
        && manifest.value(QLatin1String("version")) == item.value(QLatin1String("version"))) {
        localSource = localFile(id, QStringLiteral("preview.wav"));
    }
    if (localSource.isEmpty() && !previewPath.isEmpty() && resources::validDigest(digest)) {
        const QFileInfo cached(blob(digest));
        // A cached blob is used only at exactly the size its entry gives: with an entry of 48000
        // bytes, a blob of 20000 or a missing one (counted as 0) leads to the stream. Audio that
        // is not downloaded goes to the stream without this look.
        if (kind != QLatin1String("audio")
            && (cached.exists() ? cached.size() : 0) == resources::entrySize(previewFile))
            localSource = cached.filePath();
        else
            remoteSource = request(urlPath(id, item.value(QLatin1String("version")).toString(), previewPath)).url();
    }
    // Cache paths still reach a player only as regular local files; a stream only over http(s).
    if (!localSource.isEmpty())
        localSource = platform::regularLocalFile(localSource);
    if (!remoteSource.isEmpty() && remoteSource.scheme() != QLatin1String("http")
        && remoteSource.scheme() != QLatin1String("https"))
        remoteSource.clear();
    // With nothing to play, the audition already running is left as it is.
    if (localSource.isEmpty() && remoteSource.isEmpty())
        return;

    // This clears `m_auditionId`, so the new id has to be set after it.
    stopAudition();
    m_auditionId = id;
    const QString program = platform::ffmpegExecutable();
    if (kind == QLatin1String("audio") && item.value(QLatin1String("subtype")).toString() == QLatin1String("music")
        && !program.isEmpty()) {
        const bool remote = localSource.isEmpty();
        m_musicAudition = new resources::MusicAudition(this, program,
            remote ? remoteSource.toString(QUrl::FullyEncoded) : localSource, remote, ffmpegKnowsInitialBurst(program));
        return;
    }
    QMediaPlayer& player = auditionPlayer();
    m_auditionOutput->setDevice(Preferences::outputDevice());
    player.setSource(localSource.isEmpty() ? remoteSource : QUrl::fromLocalFile(localSource));
    player.play();
}

void ResourceClient::stopAudition()
{
    m_auditionId.clear();
    if (m_musicAudition) {
        m_musicAudition->release();
        m_musicAudition = nullptr;
    }
    if (m_auditionPlayer) {
        m_auditionPlayer->stop();
        // An empty source makes the player let go of the file or stream, which stopping alone does
        // not.
        m_auditionPlayer->setSource(QUrl());
    }
}

bool ResourceClient::auditionPlaying() const
{
    if (m_musicAudition)
        return m_musicAudition->sounding();
    return m_auditionPlayer && m_auditionPlayer->playbackState() == QMediaPlayer::PlayingState;
}

// Blocks the caller for up to five seconds on the first question about a program. The answer is
// kept with the program's path, a failure or timeout as false, until a different path is asked
// about.
bool ResourceClient::ffmpegKnowsInitialBurst(const QString& program)
{
    if (m_versionAskedOf == program)
        return m_initialBurst;
    m_versionAskedOf = program;
    QProcess version;
    version.setStandardErrorFile(QProcess::nullDevice());
    version.start(program, {QStringLiteral("-version")});
    m_initialBurst = version.waitForFinished(5000) && resources::knowsInitialBurst(version.readAllStandardOutput());
    // Still running after the timeout: ended here, before the local process object goes out of
    // scope.
    if (version.state() != QProcess::NotRunning) {
        version.kill();
        version.waitForFinished(1000);
    }
    return m_initialBurst;
}

} // namespace tesk
