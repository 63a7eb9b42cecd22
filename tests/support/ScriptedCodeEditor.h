#pragma once
// A stand-in for the editor the code-animation controller works for, for tests and benchmarks.
#include "TestProject.h"
#include "codeanimation/CodeAnimationHost.h"
#include "model/Project.h"
#include "model/settings/CodeAnimation.h"

#include <QList>
#include <QString>
#include <QVariantMap>
#include <algorithm>
#include <functional>

namespace tesk::test {

// An editor with one project, a selection and a playhead, all set by the test; commits are
// counted and the undo points they asked for.
class ScriptedCodeEditor : public CodeAnimationHost {
public:
    Project project;
    QString path = QStringLiteral("/projects/trip/trip.tesk");
    bool editing = true;
    bool busy = false;
    bool playing = false;
    QString sole;
    qint64 playhead = 0;
    qint64 preview = 0;
    int commits = 0;
    int undoPoints = 0;
    int stops = 0;
    bool libraryAnswer = true;
    QList<QVariantMap> libraryRequests;
    CodeAnimationSignals feed;
    std::function<void()> duringRead;

    bool animationEditing() const override { return editing; }
    bool animationBusy() const override { return busy; }
    const Project& animationProject() const override { return project; }
    QString animationProjectPath() const override { return path; }
    QString animationSoleSelectedClip() const override { return sole; }
    bool animationPlaying() const override { return playing; }
    void animationStopPlayback() override
    {
        ++stops;
        playing = false;
    }
    qint64 animationPlayhead() const override { return playhead; }
    qint64 animationPreviewPosition() const override { return preview; }
    const Project& animationVisualProject() const override
    {
        if (duringRead)
            duringRead();
        return project;
    }
    bool animationCommit(const Project& candidate, bool newUndoPoint) override
    {
        if (!candidate.valid())
            return false;
        ++commits;
        undoPoints += newUndoPoint ? 1 : 0;
        project = candidate;
        emit feed.changed();
        return true;
    }
    bool animationLibraryAction(const QVariantMap& request) override
    {
        libraryRequests.append(request);
        return libraryAnswer;
    }
    CodeAnimationSignals& animationSignals() override { return feed; }

    // Moves the preview time as the editor does, announcing it.
    void previewAt(qint64 time)
    {
        preview = time;
        emit feed.previewPositionChanged();
    }
    const QJsonObject& document(int index) const { return project.clips.at(index).codeAnimation; }
};

// A code-animation clip showing [inMs, outMs) of its document from `startMs` on `lane`.
inline Clip animationClip(const QString& id, qint64 inMs, qint64 outMs, qint64 startMs, int lane = 0)
{
    Clip clip = mainClip(QStringLiteral("scene"), inMs, outMs, startMs);
    clip.id = id;
    clip.lane = lane;
    clip.codeAnimation = defaultCodeAnimation();
    return clip;
}

// The clips on a 320 × 180 canvas over one 60 s scene asset, each placed by its own start.
inline Project animationProject(const QList<Clip>& clips)
{
    Project project;
    project.canvasWidth = 320;
    project.canvasHeight = 180;
    project.assets << TestAsset(QStringLiteral("scene"), QStringLiteral("/code/scene")).lasting(60000).rate(30);
    project.clips = clips;
    project.positioned = true;
    project.videoLaneCount = 2;
    for (const Clip& clip : clips)
        project.videoLaneCount = std::max(project.videoLaneCount, clip.lane + 1);
    return project;
}

} // namespace tesk::test
