import QtQuick

// The main engine's root: keeps exactly one of the project window and the editor window
// visible, chosen by whether a project is being edited.
QtObject {
    id: root

    property ProjectWindow projectWindow: ProjectWindow {
        objectName: "projectWindow"
        visible: false
    }

    property EditorWindow editorWindow: EditorWindow {
        objectName: "editorWindow"
        visible: false
    }

    // Deferred, so a close that is still being handled finishes first and a burst of
    // changes syncs once.
    property Connections editorConnections: Connections {
        target: Program.editor
        function onChanged() {
            Qt.callLater(root.syncWindows)
        }
    }

    // The new window is shown before the old one closes, so one is always visible.
    function syncWindows() {
        if (Program.editor.editing) {
            if (!editorWindow.visible) {
                // Opens where the user was looking: centred on the project window's screen.
                Program.editor.windowAppearance.centreOnScreenOf(editorWindow, projectWindow)
                editorWindow.show()
                editorWindow.requestActivate()
            }
            if (projectWindow.visible)
                projectWindow.close()
        } else {
            if (!projectWindow.visible) {
                // Centred like the editor window: on the editor window's screen, else its own.
                Program.editor.windowAppearance.centreOnScreenOf(projectWindow, editorWindow.visible ? editorWindow : null)
                projectWindow.show()
                projectWindow.requestActivate()
            }
            if (editorWindow.visible)
                editorWindow.close()
        }
    }

    Component.onCompleted: syncWindows()
}
