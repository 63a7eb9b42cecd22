#pragma once

#include "export/ExportRequest.h"

#include <QStringList>

namespace tesk {

struct Project;

// The picture half of an ffmpeg command for a flattened project: input arguments and filter
// statements whose last one ends in "[vout]".
struct VisualGraph {
    // "-protocol_whitelist" "file" before every "-i"; paths are regular local files.
    QStringList args;
    // Complete statements; callers join them with ";" and a line break.
    QStringList filters;
    // Inputs declared in `args`; the caller numbers its own inputs from here.
    qint32 inputs = 0;
};

// Places, shapes, times and composites every drawn clip over a black canvas, reading the
// clips a pre-render drew from their files in `baked` (the composite, when baked, is the whole
// picture). Pure apart from asking which files are regular, so it may run on any thread.
VisualGraph buildVisualGraph(const Project& project, const BakedFiles& baked = {});

} // namespace tesk
