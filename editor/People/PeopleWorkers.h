#pragma once

#include "editor/ClipOperation.h"
#include "editor/History/EditCommit.h"
#include "editor/People/BeautyEditing.h"
#include "editor/People/CutoutFollowing.h"
#include "editor/People/MaskTracking.h"
#include "editor/People/MatteJobs.h"
#include "editor/People/MatteOverlay.h"
#include "editor/People/SmartCutout.h"
#include "model/Project.h"
#include "platform/JsonLineReader.h"

#include <QByteArray>
#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

namespace tesk {

namespace vision {
struct WorkerReply;
}

// What the vision workers and matte jobs ask of the editor that owns them: the open project, the
// clip operations they work on with their scheduler, the one edit commit their results go
// through, and where a finished analysis goes.
class PeopleWorkersHost {
public:
    virtual ~PeopleWorkersHost() = default;
    virtual const Project& peopleProject() const = 0;
    // A new operation of `kind` on main clip `clipId` of the current timeline; null when the clip
    // is busy or gone.
    virtual std::shared_ptr<ClipOperation> peopleBeginOperation(
        const QString& clipId, const QString& kind, const QString& name)
        = 0;
    virtual bool peopleOperationRegistered(const std::shared_ptr<ClipOperation>& op) const = 0;
    virtual void peopleUpdateOperation(const std::shared_ptr<ClipOperation>& op, const QString& stage, double progress)
        = 0;
    virtual void peopleFinishOperation(const std::shared_ptr<ClipOperation>& op, const QString& message, bool keep) = 0;
    virtual void peopleCompleteOperation(const std::shared_ptr<ClipOperation>& op, bool keep) = 0;
    // Starts the waiting operations that may run now.
    virtual void peoplePumpOperations() = 0;
    // Whether `candidate` leaves the clips of every other running operation as they were found.
    virtual bool peoplePreservesBusyClips(const Project& candidate, const QString& exemptKey) const = 0;
    // The edit commit of a result; false when the candidate was refused.
    virtual bool peopleCommit(Project candidate, const EditCommit& how) = 0;
    // What the matte editor's overlay of `target` is drawn from on the one inspected clip; none
    // without a single clip.
    virtual std::optional<MatteOverlayInputs> peopleMatteInputs(const QString& target) const = 0;
    // The worker wrote the analysis (or, `portrait`, the matte) of `op` into `directory`.
    virtual void peopleAnalysisDone(const std::shared_ptr<ClipOperation>& op, const QString& directory, bool portrait)
        = 0;
    // Whether tracking news of the analysis folder `directory` concerns what the inspector shows.
    virtual bool peopleTrackingShown(const QString& directory) const = 0;
};

// The two long-lived workers of the vision service, people analysis and portrait matting: their
// processes, what they wrote that is not yet a whole line, the end of their error output, the
// one operation each works on, the previews of running portrait jobs and the count of tracking
// updates. Beside them the matte jobs (mask tracking, cut-out following, the smart cut-out) on
// threads of their own, the matte editor's overlay and the beauty targets read at playheads.
// The controller checks its people invokables and forwards them here.
class PeopleWorkers : public QObject {
    Q_OBJECT

public:
    explicit PeopleWorkers(PeopleWorkersHost& host, QObject* parent = nullptr);
    ~PeopleWorkers() override;

    // Starts the people or portrait worker unless one is starting or running; without the
    // service's interpreter (or, for portraits, its model) an exited worker stays in place and
    // nothing starts.
    void warm(bool portrait);
    // Hands `op` to its worker, started first when needed, with the request `line`; false when
    // no worker can take it.
    bool run(const std::shared_ptr<ClipOperation>& op, bool portrait, const QByteArray& line);
    // Asks the people worker to go on with tracking left unfinished; nothing without a worker.
    void continueTracking(const QByteArray& line);
    // Ends `op` at the worker of its kind: a running worker is told to drop the job with its
    // token, and is free again if it was working on it; its preview is let go.
    void release(const std::shared_ptr<ClipOperation>& op);
    // Ends both workers and the matte jobs without a word: the editor is going.
    void stop();
    // The operation the worker of that kind works on; null while it is free.
    const ClipOperation* job(bool portrait) const { return worker(portrait).operation.get(); }

    // Counts the tracking updates that concern the selected clip, so that cached landmark
    // records are read again; never goes back.
    int trackingRevision() const { return m_trackingRevision; }
    // Preview folders of running portrait jobs, by operation key; the monitor shows them in
    // place of the clip's portrait matte until the job ends.
    const QMap<QString, QString>& portraitPreviews() const { return m_portraitPreviews; }

    // ---- Matte jobs ----
    // Follows mask `start` over the clip; false when its operation cannot begin.
    bool trackMask(const masktracking::TrackStart& start);
    // Follows the cut-out's strokes over the clip; false when its operation cannot begin.
    bool followCutout(const cutoutfollow::FollowStart& start);
    // Finds the object under a smart stroke of `target` and stores its mask (in the grade's mask
    // while `grade`); `request` "upgrade" identifies every waiting stroke and, once stored, reports
    // `cutoutIdentified`.
    bool identifyStroke(
        const smartcutout::SmartStart& start, const QString& target, const QJsonObject& request, bool grade);
    // Runs `op`'s worker thread once the scheduler lets it, showing `stage` with `progress` read
    // every 100 ms (none: indeterminate), and `apply` when the thread ended with the operation
    // still registered.
    void startMatteJob(const std::shared_ptr<ClipOperation>& op, QThread* thread, const QString& stage,
        const std::function<double()>& progress, const std::function<void()>& apply);
    // The result of a finished job written by `edit` into the timeline it started on, as one undo
    // point; `edit` answers why it cannot, `refused` when the result is not valid or changes
    // another busy clip. True when the result was taken.
    bool applyMatteJob(const std::shared_ptr<ClipOperation>& op, const std::function<QString(Project&)>& edit,
        const QString& refused, bool visual);

    // ---- The matte editor's overlay ----
    // {x, y, width, height} of what the cut-out's strokes cover; empty without coverage.
    QVariantMap cutoutBounds() const;
    // The picture of what the strokes of `target` cover; empty without coverage.
    QString matteDraft(const QString& target) const;
    const MatteOverlay& matteOverlay() const { return m_matteOverlay; }

    // ---- Beauty tracking ----
    // The interface's list of the faces and bodies of main clip `index` at `playhead`, read again
    // when tracking grew; each `selected` when `selection` holds it.
    QVariantList beautyTargets(const Project& project, int index, qint64 playhead, const QStringList& selection) const;

signals:
    // A portrait preview came, was refined or went.
    void previewsChanged();
    // Tracking of the inspected clip's analysis grew.
    void trackingChanged();
    // A matte job's result was committed; `visual` when it changes what the monitor draws.
    void matteApplied(bool visual);
    // The smart cut-out of clip `clipId` found all its objects; following may come next.
    void cutoutIdentified(const QString& clipId);

private:
    // Tests arrange the workers directly.
    friend class PeopleWorkersProbe;

    struct Worker {
        QPointer<QProcess> process;
        std::shared_ptr<ClipOperation> operation;
        // Standard output cut into reply lines as it arrives. Replies are small objects: a
        // worker whose line runs on past 1 MiB is ended.
        platform::JsonLineReader output{1024 * 1024};
        // The end of the error output, all the exit message shows: a worker lives for the whole
        // session and must not pile up everything it ever wrote.
        std::shared_ptr<QByteArray> errors;
    };

    Worker& worker(bool portrait) { return portrait ? m_portrait : m_people; }
    const Worker& worker(bool portrait) const { return portrait ? m_portrait : m_people; }
    void read(QProcess* process, bool portrait);
    void finished(QProcess* process, bool portrait);
    void failedToStart(QProcess* process, bool portrait);
    void dispatchPeopleReply(const vision::WorkerReply& reply);
    void dispatchPortraitReply(const vision::WorkerReply& reply);
    void refreshOverlay(const QString& target) const;

    PeopleWorkersHost& m_host;
    Worker m_portrait;
    Worker m_people;
    QMap<QString, QString> m_portraitPreviews;
    int m_trackingRevision = 0;
    MatteJobs m_matteJobs;
    // Recomputed by the const readers of the interface when an input changed.
    mutable MatteOverlay m_matteOverlay;
    mutable beauty::TargetCache m_targets;
};

} // namespace tesk
