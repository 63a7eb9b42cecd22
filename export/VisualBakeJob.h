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

// The job's temporary folder: this prefix, the editor's process id and six random characters
// (platform::ownedTempFolderStem), so a killed editor's are known at the next start.
inline constexpr char kBakeFolderPrefix[] = "tesk-bake-";

// Pre-renders what the export's filter graph cannot draw into lossless layer files, on a
// thread of its own, and hands back their names. The files of a completed bake live in the
// job's temporary folder as long as the job; a bake that fails or is stopped removes them as
// its worker ends, before `failed`.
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
    // Stops the worker, waits for it and removes the files now, when nobody will read them;
    // the job itself may be deleted later.
    void discard();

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
