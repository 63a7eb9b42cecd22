#pragma once

#include "export/ExportRequest.h"
#include "media/CodeAnimationFrames.h"
#include "model/Project.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <memory>

class QTemporaryDir;
class QThread;

namespace tesk {

// Pre-renders what the export's filter graph cannot draw into lossless layer files, on a
// thread of its own, and hands back their names. The files live in the job's temporary folder
// as long as the job.
class VisualBakeJob : public QObject {
    Q_OBJECT

public:
    explicit VisualBakeJob(QObject* parent = nullptr);
    // Stops the worker, joins it, then removes the baked files.
    ~VisualBakeJob() override;

    // Starts the bake of `project`, its code animations drawn by renderers of `animations`;
    // returns at once. A job bakes once.
    void start(Project project, std::shared_ptr<const CodeAnimationFrameSource> animations = {});
    // Asks the worker to end without a signal; never undone.
    void stop() { m_stop = true; }
    bool stopped() const { return m_stop; }

signals:
    void progress(double fraction);
    void completed(const tesk::BakedFiles& baked);
    void failed(const QString& message);

private:
    std::unique_ptr<QThread> m_thread;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::atomic_bool m_stop{false};
};

} // namespace tesk
