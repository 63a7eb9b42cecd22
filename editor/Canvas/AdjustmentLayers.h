#pragma once

#include "model/Project.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace tesk {

// Projects keep at most this many assets and clips, and this many video lanes.
inline constexpr int kMaxProjectAssets = 128;
inline constexpr int kMaxProjectClips = 128;
inline constexpr int kMaxVideoLanes = 32;

// An adjustment layer lasts 5 s when added; its shared picture counts as a day-long still.
inline constexpr qint64 kAdjustmentClipMs = 5000;
inline constexpr qint64 kAdjustmentAssetMs = 86400000;

// Presets keep the first 80 characters of their name.
inline constexpr int kPresetNameLength = 80;

// The transparent picture every adjustment layer of the project in `projectFolder` shows.
QString adjustmentCanvasPath(const QString& projectFolder);

// Makes sure the picture exists: a 2 x 2 fully transparent PNG, written only when nothing is at
// `path` and never overwritten. False when it cannot be written, or when the file or one of the
// folders it lies in inside the project folder is a link.
bool ensureAdjustmentCanvas(const QString& projectFolder);

// The same picture in `folder` (relative, "/"-separated) of `base`, for the layers of other uses:
// filters and code animations of a project, previews under the media cache. The same refusals.
QString layerCanvasPath(const QString& base, const QString& folder);
bool ensureLayerCanvas(const QString& base, const QString& folder);

// The asset a layer clip of `project` shows for the picture at `canvasPath`: a day-long still of
// the canvas's size, made by the program.
Asset layerCanvasAsset(const Project& project, const QString& canvasPath);

// Adds an adjustment layer of `kAdjustmentClipMs` at `start` on a new lane above all others of
// `project` (a copy, made positioned), showing the canvas asset (added when the project has none
// with that path) whose library entry gets `name`. False, with the copy meaningless, when the
// project holds the largest number of video lanes.
bool addAdjustmentLayer(Project& project, const QString& canvasPath, qint64 start, const QString& name);

// The stored adjustment presets: a JSON array text; anything else reads as none.
QJsonArray readAdjustmentPresets(const QByteArray& stored);

// What a preset keeps of a clip's flat settings: every colour-grade value except the keys that
// tell what kind of layer the clip is.
QJsonObject adjustmentPresetProperties(const QJsonObject& settings);

// A preset's name: `name` cut to its first `kPresetNameLength` characters, or, when it is empty or
// only white space, `numbered` (the "my preset N" name of the next preset).
QString adjustmentPresetName(const QString& name, const QString& numbered);

} // namespace tesk
