#pragma once

#include "export/ExportRequest.h"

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

// Appends the inputs to `arguments` (every file input behind "-protocol_whitelist" "file").
// `project` is the flattened, validated copy at the export's frame rate; `baked` names the
// layers a pre-render drew for it.
VideoFilterScript buildVideoFilterScript(const Project& project, bool visualGraph, bool gif, int videoHeight,
    QStringList& arguments, const BakedFiles& baked = {});

} // namespace tesk
