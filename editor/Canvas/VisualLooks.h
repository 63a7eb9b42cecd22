#pragma once

#include "editor/ClipOperation.h"
#include "model/Project.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace tesk {

// Stabilisation and motion blur: looks the monitor cannot draw live, baked by ffmpeg into a
// lossless file of the project's Media folder that the clip then plays as a generated asset.
// The generated asset's library entry remembers its source and a signature of the settings it
// was made with, so an unchanged clip is never processed twice.

// What the scan does with one clip.
enum class LookAction {
    // Nothing to do: no eligible source, or the file in use matches the settings.
    Skip,
    // Both looks are off on a clip that plays a generated asset: back to the source.
    Restore,
    // A look is on and no file matches it: a new job.
    Queue,
};

struct LookScan {
    LookAction action = LookAction::Skip;
    // The clip's visual settings over their defaults.
    QJsonObject visual;
    // The library entry of the clip's current asset (empty when it has none).
    QJsonObject entry;
    // The asset the looks are rendered from: the entry's "effectSourceAsset", else the clip's own.
    QString sourceId;
    QString signature;
    bool stabilize = false;
    bool motion = false;
};

// The decision for `clip` of `project`'s active timeline. The clip's busy state is the
// caller's to check first.
LookScan scanClipLook(const Project& project, const Clip& clip);

// The SHA-256 (lowercase hex) of the compact JSON of the seven look settings present in
// `visual`, its motion keyframe tracks under "keys" and `sourceId` under "source".
QString lookSignature(const QJsonObject& visual, const QString& sourceId);

// The operation's display name: "防抖 / 运动模糊", "视频防抖" or "运动模糊".
QString lookJobName(bool stabilize, bool motion);

// Main clip `index` plays the scan's source again; the generated asset it left is marked as
// not in use, with the signature of the settings that switched the looks off.
void restoreLookSource(Project& project, int index, const LookScan& scan);

// Everything one job needs, copied when it is queued.
struct LookJob {
    std::shared_ptr<ClipOperation> op;
    // The source asset as the project held it; `input` is its path as an existing regular file.
    Asset source;
    QString input;
    QString sourceId;
    // The Media folder, the output file in it, and the analysis and filter-script file names,
    // relative to the folder (ffmpeg's working directory).
    QString media;
    QString output;
    QString analysisName;
    QString scriptName;
    QJsonObject visual;
    QJsonObject entry;
    QString signature;
    bool stabilize = false;
    bool motion = false;
};

// One ffmpeg pass of a job: what it runs, the stage it shows with its progress from the share
// of the source read, and the step after it succeeded.
struct LookPass {
    QStringList arguments;
    QString stage;
    QString startFailure;
    std::function<double(double)> progress;
    std::function<void()> next;
};

// The job's files, named after the operation id in `media`.
LookJob lookJob(const std::shared_ptr<ClipOperation>& op, const Asset& source, const QString& input,
    const QString& media, const LookScan& scan);

// The motion analysis of the whole source file into `analysisName`.
QStringList lookAnalysisArguments(const QString& input, const QString& analysisName);
// The render of the whole source file through the filter script `scriptName` into FFV1 in
// Matroska at `output`, the sound copied when there is any.
QStringList lookRenderArguments(const QString& input, const QString& scriptName, const QString& output);
// The filter graph from "[0:v]" to "[out]": vidstabtransform of the analysis, and for motion
// blur the mix of `motionSamples` frames blended over the sharp picture by the keyframed
// amount and fusion.
QString lookFilterScript(
    const QJsonObject& visual, bool stabilize, bool motion, double frameRate, const QString& analysisName);

// The operation's progress from the share of the source a pass has read: the analysis fills
// 0 … 0.34, the render the rest up to 0.99 (all of it without an analysis).
double lookAnalysisProgress(double fraction);
double lookRenderProgress(double fraction, bool stabilize);

// The finished job's file as the generated asset `generated` of `project`'s active timeline:
// the job's clip plays it, its library entry names the source and the signature. The asset
// the clip played before goes when it was generated, nothing else uses it and the project has
// neither compound clips nor other timelines. False when the clip is gone.
bool applyLookResult(Project& project, const LookJob& job, const Asset& generated);

// The scan after an undo or a redo queues nothing: the restored project holds a look that the
// user just stepped away from. The next edit scans as before.
struct VisualLookState {
    std::optional<Project> steppedTo;
};

} // namespace tesk
