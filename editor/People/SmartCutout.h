#pragma once

#include "model/Project.h"
#include "render/VisionRecord.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace tesk::smartcutout {

// A smart stroke becomes an object mask stored in the stroke: the frame under the playhead is
// grabbed, the object under the stroke found (the person from the people analysis when the stroke
// starts on one, else by the graph cut of `identifyObject`), and the mask kept as PNG text in the
// stroke ("mask", and "previewMask" fitted into 512 × 512).

// A cut-out or a mask shape holds at most this many strokes for a smart stroke to join.
inline constexpr int kMaxSmartStrokes = 128;

using Cancelled = std::function<bool()>;

// Written by the worker before its thread ends, read by the GUI thread after.
struct SelectionResult {
    // The identified strokes; empty when the run stopped early.
    QJsonArray strokes;
    QString error;
};

// What the worker takes when the request is made.
struct SmartStart {
    Clip clip;
    QString assetPath;
    bool still = false;
    // The source time under the playhead.
    qint64 time = 0;
    // A new stroke record, or {"upgrade": true}.
    QJsonObject request;
};

// The start on main clip `index` under `playhead`; none when its media is missing, sound alone, a
// compound clip's, or the playhead lies outside the clip.
std::optional<SmartStart> smartStart(const Project& project, int index, qint64 playhead, const QJsonObject& request);

// The frame grab's ffmpeg arguments: one frame of `path` at `seconds` into `output`.
QStringList grabArguments(const QString& path, qint64 mediaMs, const QString& output);

// The frame at the start's time: read from a still picture with its orientation, else one frame
// by ffmpeg (`program`) into a private temporary folder removed before returning. A null picture
// with `error` set on failure, or with it empty when cancelled.
QImage grabFrame(const QString& program, const SmartStart& start, const Cancelled& cancelled, QString& error);

// More than 97% of every 8th pixel of every 8th row above 240: a matte of nearly everything.
bool almostAllForeground(const QImage& portrait);

// The person under `seed` (frame fractions) taken from `portrait` (one byte per pixel, the
// frame's size): the soft matte connected to the seed where it is at least 80, held to the
// widened box of the body in `record` that holds the seed. Null when the seed is not on a person,
// there is nobody in the record, the matte covers nearly everything, or when cancelled.
QImage portraitRegion(
    const QImage& portrait, const VisionFrame& record, QSize frame, const QJsonArray& seed, const Cancelled& cancelled);

// The folder of a one-shot analysis of the frame at vision time `visionMs` of the asset `path`,
// under `visionRoot`.
QString oneShotFolder(const QString& visionRoot, const QString& path, qint64 visionMs);

// The vision service's folder: TESK_VISION_ROOT when set, else the first of the working folder
// and three above the program's folder that holds "services/vision/analyze.py".
QString visionRoot();

// How the worker runs the one-shot analysis of a frame: the service's folder and interpreter.
struct Analysis {
    QString root;
    QString interpreter;
};

// Identifies the smart strokes of the request (with `upgrade`, every smart stroke of the clip's
// cut-out that lacks a mask) on `frame` and fills `result`.
void identify(SelectionResult& result, const QImage& frame, const SmartStart& start, const Analysis& analysis,
    const Cancelled& cancelled);

// The worker body: the frame grab, then `identify`.
void run(SelectionResult& result, const QString& program, const SmartStart& start, const Analysis& analysis,
    const Cancelled& cancelled);

// Writes the identified strokes into clip `clipId` of `project`: the cut-out's list (replaced by
// an upgrade, else the new stroke appended) or mask shape `target`'s strokes, of the grade's mask
// when `grade`. Empty on success, else why it was not applied.
QString applySelection(Project& project, const QString& clipId, const QString& target, bool grade,
    const QJsonObject& request, const QJsonArray& strokes);

} // namespace tesk::smartcutout
