#pragma once

#include "EditorTestSupport.h"

namespace tesk {

// The lifecycle and import tests use the one test-access struct of the controller.
using LifecycleTestAccess = EditorControllerAccess;
using LifecycleFixture = EditorFixture;

} // namespace tesk
