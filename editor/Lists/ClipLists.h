#pragma once

#include "model/Project.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <functional>

namespace tesk {

// The name the interface shows for an asset: the string `name` of its library entry (even an
// empty one), else the file name of its path; empty without an asset.
QString assetDisplayName(const Project& project, const Asset* asset);

// Marker offsets inside the visible part [inMs, outMs): ascending for a stored ascending list,
// forward or reversed.
QVariantList markerOffsets(const QList<qint64>& markers, qint64 inMs, qint64 outMs, bool reversed);

// Keyframe times (ms) of clip `index`, as the canvas tools give them.
using ClipKeyframeTimes = std::function<QVariantList(int index)>;

// One map of 24 keys per clip of the main track and the video lanes, in list order. Each asset's
// file is examined once per build, however many clips use it.
QVariantList clipMaps(const Project& project, const ClipKeyframeTimes& keyframes);

// One map of 18 keys per music clip, in list order.
QVariantList musicClipMaps(const Project& project);

} // namespace tesk
