#pragma once

#include <QString>

namespace tesk {

// The selected seam transition of the resource library.
struct ResourceState {
    QString selectedTransition;
};

} // namespace tesk
