#pragma once

#include "editor/EditorController.h"

#include <QTemporaryDir>
#include <memory>

namespace tesk {

// Reaches the lifecycle and import state of the controller.
struct LifecycleTestAccess {
    static Project& project(EditorController& c) { return c.project; }
    static const Project& savedProject(EditorController& c) { return c.savedProject; }
    static QList<HistoryEntry>& undoStack(EditorController& c) { return c.undoStack; }
    static QTimer& autosaveTimer(EditorController& c) { return c.autosaveTimer; }
    static QStringList& deletedMediaPaths(EditorController& c) { return c.importState.deletedMediaPaths; }
    static const QDateTime& lastAutoSave(EditorController& c) { return c.lastAutoSave; }
    static bool& busy(EditorController& c) { return c.busy; }
    static MediaProbe& probe(EditorController& c) { return c.mediaProbe; }
};

// A controller whose projects home is a folder of the test's own.
struct LifecycleFixture {
    QTemporaryDir home;
    std::unique_ptr<EditorController> editor;

    LifecycleFixture()
        : editor(std::make_unique<EditorController>(nullptr, home.path()))
    {
    }
    EditorController* operator->() { return editor.get(); }
    EditorController& operator*() { return *editor; }
};

} // namespace tesk
