import QtQuick
import QtQuick.Controls

// The editor window of an open project.
ApplicationWindow {
    id: window
    title: editor.projectName.length > 0 ? editor.projectName + " - Tesk" : "Tesk"
    width: 1280
    height: 800
    minimumWidth: 480
    minimumHeight: 420
    color: "#101822"

    // Timeline zoom.
    property real pixelsPerSecond: 100

    // Closing the window leaves the editor; the controller refuses while it is busy, and the
    // window then stays open.
    onClosing: close => {
        if (!editor.editing)
            return
        editor.closeEditor()
        close.accepted = !editor.editing
    }

    Text {
        objectName: "editorStatus"
        x: 24
        y: 20
        width: window.width - 48
        text: editor.status
        color: editor.preferences.themedColor("#bdd5d1", editor.preferences.theme)
        font.pixelSize: 12 * editor.preferences.fontScale
        elide: Text.ElideRight
    }
}
