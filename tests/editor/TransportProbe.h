#pragma once

#include "editor/Transport/Transport.h"

namespace tesk {

// Arranges a transport's bookkeeping the way a command would have left it.
class TransportProbe {
public:
    static TransportState& state(Transport& transport) { return transport.m_state; }
};

} // namespace tesk
