/*
 * Stands in for the editor and the sound mix that a transport works with, so that tests need
 * neither. A test sets the public fields to choose what the transport is told, lets it run, and
 * then reads what it asked for. Nothing changes by itself: playing moves no position and preparing
 * never makes the mix ready.
 */
#pragma once

#include "editor/Transport/Transport.h"

#include <QList>
#include <QStringList>
#include <utility>

namespace tesk::test {

// The editor as the transport sees it: a project and the guards, set by each test.
struct FakeTransportHost : TransportHost {
    Project project;
    bool open = true;
    bool busy = false;
    bool recording = false;
    bool fullscreen = false;
    bool libraryPreview = false;
    // The playhead limit is not worked out from the project, so a test that adds clips has to set
    // it as well.
    qint64 limit = 0;
    QList<int> followed;
    QString status;

    // The edited and the shown project are one object here, so a test cannot make them differ.
    const Project& editedProject() const override { return project; }
    const Project& shownProject() const override { return project; }
    QString playedPath(const Asset& asset) const override { return asset.path; }
    bool projectOpen() const override { return open; }
    bool projectBusy() const override { return busy; }
    bool recordingSound() const override { return recording; }
    bool monitorFullscreen() const override { return fullscreen; }
    bool transformDragging() const override { return false; }
    qint64 playheadLimit() const override { return limit; }
    QString openedProjectPath() const override { return QStringLiteral("/projects/a.tesk"); }
    bool libraryPreviewShown() const override { return libraryPreview; }
    void dropLibraryPreview() override { libraryPreview = false; }
    void followPlayheadClip(int clip) override { followed.append(clip); }
    void setTransportStatus(const QString& source) override { status = source; }
    QString transportStatus() const override { return status; }
};

// A mix that sounds nothing: it records what the transport asks of it and reports what a test
// hands it.
class FakeTransportMix : public TransportMix {
public:
    // "prepare FROM", "play AT", "audition AT", "pause", "invalidate", in order.
    QStringList calls;
    bool ready = false;
    bool pcm = false;
    // Answers matches() whatever project is passed, so a test decides whether the prepared mix
    // counts as outdated.
    bool matching = false;
    qint64 played = 0;

    void prepare(const Project&, qint64 fromMs) override { calls << QStringLiteral("prepare %1").arg(fromMs); }
    bool matches(const Project&) const override { return matching; }
    bool isReady() const override { return ready; }
    bool hasMix() const override { return pcm; }
    void invalidate() override { calls << QStringLiteral("invalidate"); }
    void playAt(qint64 timeMs) override { calls << QStringLiteral("play %1").arg(timeMs); }
    void auditionAt(qint64 timeMs) override { calls << QStringLiteral("audition %1").arg(timeMs); }
    void pause() override { calls << QStringLiteral("pause"); }
    // Not recorded, so expected call lists need no entry for it.
    void sync(qint64) override { }
    qint64 position() const override { return played; }
    bool outputEnded() const override { return false; }

    // Returns the calls and empties the list in one step, so the next look holds just what came
    // after.
    QStringList take() { return std::exchange(calls, {}); }
};

} // namespace tesk::test
