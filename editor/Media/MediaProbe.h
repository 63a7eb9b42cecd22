#pragma once

// The prober lives with the other timeline media code.
#include "media/MediaProbe.h"
