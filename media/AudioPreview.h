#pragma once

#include <QAudioBuffer>
#include <QObject>

namespace tesk {

struct Project;

// The timeline's audio mix and its output to the sound device; its played
// position is the playback clock. Until the mixer is built it prepares no
// mix and plays nothing, and its clock only follows `sync`.
class AudioPreview : public QObject {
    Q_OBJECT

public:
    explicit AudioPreview(QObject* parent = nullptr);
    ~AudioPreview() override;

    void prepare(const Project& project);
    bool matches(const Project& project) const;
    bool playAt(qint64 timeMs);
    bool auditionAt(qint64 timeMs);
    void pause();
    void sync(qint64 timeMs);
    qint64 position() const { return m_position; }
    // While the timeline plays: switches the sounding mix to one that matches
    // `project` (a recent one or a new one) without stopping playback.
    void updateLive(const Project& project);
    // Marks the prepared mix stale so the next playback mixes the current project.
    void invalidate();

    bool ready() const { return false; }
    bool hasPcm() const { return false; }
    bool atEnd() const { return false; }

signals:
    void prepared();
    void outputStarted(qint64 position);
    void failed(const QString& message);
    void audioBufferReceived(const QAudioBuffer& buffer);

private:
    qint64 m_position = 0;
};

} // namespace tesk
