import QtQuick
import Tesk

// The thin rounded outline of a frameless window; it also hands the window to the native
// frame layer, which gives the window the same rounded shape.
Rectangle {
    id: outline
    required property Window targetWindow

    readonly property bool maximized: windowState.maximized
    readonly property WindowStateWatch windowState: WindowStateWatch {
        window: outline.targetWindow
    }

    objectName: "windowOutline"
    anchors.fill: parent
    z: 90
    color: "transparent"
    border.width: 2
    border.color: Tone.color("#737d8b")
    antialiasing: true
    radius: maximized ? 0 : 8
    visible: !maximized

    Component.onCompleted: Program.editor.windowAppearance.attach(targetWindow, 8)
}
