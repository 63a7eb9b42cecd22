#pragma once

#include <QString>
#include <QtGlobal>

namespace tesk {

// The resource library's state in the controller: the selected seam transition (a transition
// record's id, never a clip id; not part of undo points) and the generation of library previews.
struct ResourceState {
    QString selectedTransition;
    // Advanced by every end of a library preview: requests stamped with an older one are stale.
    quint64 libraryPreviewGeneration = 0;
};

} // namespace tesk
