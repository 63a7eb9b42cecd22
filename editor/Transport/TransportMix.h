#pragma once

#include "model/Project.h"

#include <QAudioBuffer>
#include <QObject>
#include <QString>
#include <QtGlobal>

namespace tesk {

class AudioPreview;

// The timeline's sound as the transport uses it: made for a project, played, auditioned and
// paused; its played position is the playback clock. The editor's is the audio mix
// (`AudioPreviewMix`); tests hand the transport one that records what it is asked.
class TransportMix : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~TransportMix() override = default;

    // A mix of `project` is made or reused, rendered from `fromMs` first; `prepared` follows.
    virtual void prepare(const Project& project, qint64 fromMs) = 0;
    virtual bool matches(const Project& project) const = 0;
    virtual bool isReady() const = 0;
    // A PCM file backs the mix, so its played position can be the clock.
    virtual bool hasMix() const = 0;
    virtual void invalidate() = 0;
    virtual void playAt(qint64 timeMs) = 0;
    virtual void auditionAt(qint64 timeMs) = 0;
    virtual void pause() = 0;
    // The playhead the mix follows while the output keeps its own time.
    virtual void sync(qint64 timeMs) = 0;
    virtual qint64 position() const = 0;
    virtual bool outputEnded() const = 0;

signals:
    void prepared();
    void outputStarted(qlonglong position);
    void outputFailed(const QString& message);
    void audioBufferReceived(const QAudioBuffer& buffer);
};

// The editor's audio mix behind the transport's view of it.
class AudioPreviewMix : public TransportMix {
    Q_OBJECT

public:
    explicit AudioPreviewMix(AudioPreview& preview, QObject* parent = nullptr);

    void prepare(const Project& project, qint64 fromMs) override;
    bool matches(const Project& project) const override;
    bool isReady() const override;
    bool hasMix() const override;
    void invalidate() override;
    void playAt(qint64 timeMs) override;
    void auditionAt(qint64 timeMs) override;
    void pause() override;
    void sync(qint64 timeMs) override;
    qint64 position() const override;
    bool outputEnded() const override;

private:
    AudioPreview& m_preview;
};

} // namespace tesk
