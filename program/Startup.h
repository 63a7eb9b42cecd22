#pragma once

class QGuiApplication;
class QQmlApplicationEngine;

namespace tesk {

// Process-wide settings that must be in place once the application exists and before its first
// window does: renderer choice, window icon, quitting, and the vision service folder. (The
// controls style is set by the program, which links the controls.) True when the interface is
// drawn on the GPU.
bool prepareApplication();

// The rest of the start: forwarding to an installed newer version, the controller, the two
// QML engines, the start-up window, then the main window. `gpuUi` is what prepareApplication
// chose. Returns the process exit code.
int runStartup(QGuiApplication& app, bool gpuUi);

// The image providers the main engine's windows read their pictures from.
void registerImageProviders(QQmlApplicationEngine& engine);

} // namespace tesk
