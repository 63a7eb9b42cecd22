#pragma once

#include "media/audio/AudioOutputWorker.h"
#include "model/Project.h"

#include <QAudioBuffer>
#include <QAudioFormat>
#include <QList>
#include <QObject>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <atomic>
#include <memory>

namespace tesk {

class AudioGraphSource;
class AudioOutputRoute;

// The temporary folder of one editor's mixes is named "<prefix><process id>-XXXXXX" in the
// system's temporary folder, so a start-up sweep can tell the folders of editors that are gone.
inline constexpr char kMixFolderPrefix[] = "tesk-mix-";
QString mixFolderTemplate();
class MixCoverage;
struct MixRenderResult;

// The timeline's sound: renders the whole timeline's audio with ffmpeg into a PCM mix in the
// output device's format, in the background on one low-priority thread, and plays it on the
// high-priority output thread, whose played position is the playback clock. Where the graph can
// be cut the render starts at the play position and the mix can be played after a few seconds
// of it; a start where the render has not been yet makes it go there first. Mixes are reused
// while the project sounds the same; edits during playback re-mix live and switch over with a
// 5 ms crossfade, keeping the last few mixes so an undo switches back without rendering.
// Every public operation is for the GUI thread.
class AudioPreview : public QObject {
    Q_OBJECT

public:
    explicit AudioPreview(QObject* parent = nullptr);
    // Plays on `route` instead of the output the preferences choose.
    explicit AudioPreview(std::shared_ptr<AudioOutputRoute> route, QObject* parent = nullptr);
    ~AudioPreview() override;

    // Where mixes get their ffmpeg graph; until it is set nothing can be rendered.
    void setGraphSource(std::shared_ptr<const AudioGraphSource> source);

    // Makes sure a mix of the project exists or is being made, rendered from `fromMs` first;
    // `prepared` (the mix can be played) or `failed` follows.
    void prepare(const Project& project, qint64 fromMs = 0);
    bool matches(const Project& project) const;
    // Stops the output, keeps the current mix among the recent ones, cancels all renders.
    void invalidate();
    // After an edit during playback: moves the playing sound over to the edited project's.
    void updateLive(const Project& project);
    bool isReady() const { return m_ready; }
    bool hasMix() const { return !m_mixPath.isEmpty(); }
    // The whole mix is in its file (false while a playable mix is still being rendered).
    bool mixComplete() const { return m_ready && !m_coverage; }
    // The current mix file, empty without one.
    QString mixFile() const { return m_mixPath; }
    QAudioFormat mixFormat() const { return m_format; }
    // The private folder of mixes and filter scripts.
    QString workFolder() const { return m_tempDir.path(); }

    void playAt(qint64 timeMs);
    // A 180 ms sound bite at a time, for the moving preview axis.
    void auditionAt(qint64 timeMs);
    void pause();
    void sync(qint64 timeMs) { m_clockMs = timeMs; }
    qint64 position() const;
    bool outputEnded() const { return m_counters.outputEnded.load(); }
    qint64 outputBytes() const { return m_counters.outputBytes.load(); }
    int outputStarts() const { return m_counters.outputStarts.load(); }

signals:
    void prepared();
    // The mix could not be made.
    void failed(const QString& message);
    // The sound device did not open, start or take the mix: the mix itself is fine.
    void outputFailed(const QString& message);
    void outputStarted(qlonglong position);
    void audioBufferReceived(const QAudioBuffer& buffer);

private:
    // One earlier mix kept for reuse.
    struct CachedMix {
        Project project;
        QAudioFormat format;
        QString path;
        qint64 dataOffset = 0;
        qint64 dataSize = 0;
    };

    void startOutput(qint64 timeMs, bool audition);
    void renderLive();
    void switchLiveMix(const Project& project, const QString& path, qint64 dataOffset, qint64 dataSize);
    QStringList retainCurrentMix();
    // The current mix or one kept for reuse lives in that file.
    bool holdsMix(const QString& path) const;
    void cancelLive();
    void fullRenderDone(const QString& path, quint64 generation, const MixRenderResult& result);
    void mixPlayable(const QString& path, quint64 generation, qint64 dataOffset, qint64 dataSize);
    void liveRenderDone(const QString& path, quint64 epoch, quint64 generation, const MixRenderResult& result);
    void onWorkerStarted(quint64 generation);
    void onWorkerFailure(const QString& message, quint64 generation);
    void onWorkerBuffer(const QAudioBuffer& buffer, quint64 generation);
    // Runs `step` on the output thread after everything queued before it.
    template <typename Step> void toWorker(Step step);

    QTemporaryDir m_tempDir{mixFolderTemplate()};
    QAudioFormat m_format;
    std::shared_ptr<AudioOutputRoute> m_route;
    std::shared_ptr<const AudioGraphSource> m_graphs;
    QThread m_outputThread;
    AudioOutputWorker* m_worker = nullptr;
    AudioOutputCounters m_counters;
    quint64 m_outputGeneration = 0;
    bool m_rendering = false;
    quint64 m_renderGeneration = 0;
    std::shared_ptr<std::atomic_bool> m_renderCancel;
    QThreadPool m_renderPool;
    bool m_liveRendering = false;
    quint64 m_liveEpoch = 0;
    std::shared_ptr<std::atomic_bool> m_liveCancel;
    Project m_liveProject;
    quint64 m_liveGeneration = 0;
    Project m_mixProject;
    QList<CachedMix> m_recentMixes;
    QString m_mixPath;
    bool m_ready = false;
    bool m_playing = false;
    bool m_audition = false;
    qint64 m_clockMs = 0;
    qint64 m_dataOffset = 0;
    qint64 m_dataSize = 0;
    // The current mix while it is being rendered in stretches; null once it is whole.
    std::shared_ptr<MixCoverage> m_coverage;
};

} // namespace tesk
