#pragma once

class QGuiApplication;

namespace tesk {

// Process-wide settings that must be in place before the first window exists: renderer
// choice, window icon, quitting, and the vision service folder. (The controls style is set
// by the program, which links the controls.)
void prepareApplication(QGuiApplication& app);

// The rest of the start: forwarding to an installed newer version, the controller, the two
// QML engines, the start-up window, then the main window. Returns the process exit code.
int runStartup(QGuiApplication& app);

} // namespace tesk
