#pragma once

#include "model/Project.h"

#include <QList>
#include <QString>
#include <optional>

namespace tesk {

// The alignment buttons: to an edge or the centre of the canvas, or equal gaps between layers.
enum class AlignVerb { Left, CenterX, Right, Top, CenterY, Bottom, DistributeX, DistributeY };

// The verb the interface names ("left", "centerX", "right", "top", "centerY", "bottom",
// "distributeX", "distributeY"); none for any other text.
std::optional<AlignVerb> alignVerb(const QString& action);

// Moves the clips `indices` of `project` (a copy) as `verb` says, measuring each by its rotated
// box at the playhead; a keyframed position gets a key at the playhead when the playhead lies
// inside the clip. False, with the project in an unspecified state, for an index without a clip,
// a clip without a sized asset, or a distribution of fewer than three clips.
bool alignClips(Project& project, const QList<int>& indices, AlignVerb verb, qint64 playhead);

// The one position value a text clip takes to align as `verb` says: its key ("x" or "y") and the
// offset, measured from its raster at the playhead. None for the distribution verbs.
struct TextAlignment {
    QString key;
    double value = 0;
};
std::optional<TextAlignment> textAlignment(
    const Project& project, const TextClip& clip, AlignVerb verb, qint64 playhead);

} // namespace tesk
