#pragma once

#include <QObject>

namespace tesk {

struct Project;

// Schedules the thumbnails and waveforms of the timeline. Until its scheduler
// is built it keeps the flags the editor hands it and starts no work.
class TimelineMedia : public QObject {
    Q_OBJECT

public:
    explicit TimelineMedia(QObject* parent = nullptr);
    ~TimelineMedia() override;

    // True stops starting new work; false lets it go on.
    void setSuspended(bool suspended);
    // Work yields to playback while the flag is set.
    void setPlaybackActive(bool active);
    // The project whose code-animation clips get thumbnails, or none.
    void setAnimations(const Project* project);

    bool suspended() const { return m_suspended; }
    bool playbackActive() const { return m_playbackActive; }

signals:
    void workChanged();

private:
    bool m_suspended = false;
    bool m_playbackActive = false;
    const Project* m_animations = nullptr;
};

} // namespace tesk
