#pragma once

#include "export/ExportRequest.h"

#include <QSize>
#include <QString>
#include <QStringList>

namespace tesk {

struct Project;

// The middle of a video export: what draws the picture, mixes the sound, lays titles and
// captions over it, scales it and, for GIF, builds its palette.
struct VideoFilterScript {
    QStringList filters;
    // The label of the final picture, for "-map".
    QString videoLabel;
    bool audible = false;
    // The ASS document to write as "captions.ass" into ffmpeg's working folder; empty when
    // no caption is burnt in.
    QString captions;
};

// The size of the exported picture: the canvas, or scaled to `videoHeight` when it is above 0,
// its width then the nearest even number of at least 2 that keeps the canvas's shape.
QSize exportedPictureSize(const Project& project, int videoHeight);

// Why a GIF of the project at `videoHeight` cannot be written, or empty when it can: the format
// holds at most 65535 pixels a side and ffmpeg takes no picture of 2^28 pixels or more.
QString gifSizeRefusal(const Project& project, int videoHeight);

// Appends the inputs to `arguments` (every file input behind "-protocol_whitelist" "file").
// `project` is the flattened, validated copy at the export's frame rate; `baked` names the
// layers a pre-render drew for it.
VideoFilterScript buildVideoFilterScript(const Project& project, bool visualGraph, bool gif, int videoHeight,
    QStringList& arguments, const BakedFiles& baked = {});

} // namespace tesk
