#pragma once

#include "editor/ClipOperation.h"

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <memory>

namespace tesk {

namespace vision {
struct WorkerReply;
}

// What the vision workers ask of the editor that owns them: the clip operations they work on,
// and where a finished analysis goes.
class PeopleWorkersHost {
public:
    virtual ~PeopleWorkersHost() = default;
    virtual bool peopleOperationRegistered(const std::shared_ptr<ClipOperation>& op) const = 0;
    virtual void peopleUpdateOperation(const std::shared_ptr<ClipOperation>& op, const QString& stage, double progress)
        = 0;
    virtual void peopleFinishOperation(const std::shared_ptr<ClipOperation>& op, const QString& message, bool keep) = 0;
    // The worker wrote the analysis (or, `portrait`, the matte) of `op` into `directory`.
    virtual void peopleAnalysisDone(const std::shared_ptr<ClipOperation>& op, const QString& directory, bool portrait)
        = 0;
    // Whether tracking news of the analysis folder `directory` concerns what the inspector shows.
    virtual bool peopleTrackingShown(const QString& directory) const = 0;
};

// The two long-lived workers of the vision service, people analysis and portrait matting: their
// processes, what they wrote that is not yet a whole line, the end of their error output, the
// one operation each works on, the previews of running portrait jobs and the count of tracking
// updates. The controller forwards its people jobs here.
class PeopleWorkers : public QObject {
    Q_OBJECT

public:
    explicit PeopleWorkers(PeopleWorkersHost& host, QObject* parent = nullptr);
    ~PeopleWorkers() override;

    // Starts the people or portrait worker unless one is starting or running; without the
    // service's interpreter (or, for portraits, its model) an exited worker stays in place and
    // nothing starts.
    void warm(bool portrait);
    // The current worker process (an exited one stays until the next start); null before the first.
    const QProcess* process(bool portrait) const;
    // Hands `op` to its worker, started first when needed, with the request `line`; false when
    // no worker can take it.
    bool run(const std::shared_ptr<ClipOperation>& op, bool portrait, const QByteArray& line);
    // Asks the people worker to go on with tracking left unfinished; nothing without a worker.
    void continueTracking(const QByteArray& line);
    // Ends `op` at the worker of its kind: a running worker is told to drop the job with its
    // token, and is free again if it was working on it; its preview is let go.
    void release(const std::shared_ptr<ClipOperation>& op);
    // Ends both workers without a word: the editor is going.
    void stop();
    // The operation the worker of that kind works on; null while it is free.
    const ClipOperation* job(bool portrait) const { return worker(portrait).operation.get(); }

    // Counts the tracking updates that concern the selected clip, so that cached landmark
    // records are read again; never goes back.
    int trackingRevision() const { return m_trackingRevision; }
    // Preview folders of running portrait jobs, by operation key; the monitor shows them in
    // place of the clip's portrait matte until the job ends.
    const QMap<QString, QString>& portraitPreviews() const { return m_portraitPreviews; }

signals:
    // A portrait preview came, was refined or went.
    void previewsChanged();
    // Tracking of the inspected clip's analysis grew.
    void trackingChanged();

private:
    // Tests arrange the workers directly.
    friend class PeopleWorkersProbe;

    struct Worker {
        QPointer<QProcess> process;
        std::shared_ptr<ClipOperation> operation;
        // Standard output received but not yet split into lines.
        QByteArray output;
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

    PeopleWorkersHost& m_host;
    Worker m_portrait;
    Worker m_people;
    QMap<QString, QString> m_portraitPreviews;
    int m_trackingRevision = 0;
};

} // namespace tesk
