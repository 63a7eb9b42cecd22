import QtQuick
import Tesk

// The caption of a frameless window's title bar: a left-button drag moves the window (a
// maximised one is restored under the pointer first), a double click maximises or restores.
MouseArea {
    id: area

    required property var targetWindow
    property point pressPosition: Qt.point(0, 0)

    acceptedButtons: Qt.LeftButton
    onPressed: mouse => pressPosition = Qt.point(mouse.x, mouse.y)
    onDoubleClicked: targetWindow.toggleMaximized()

    DragHandler {
        target: null
        acceptedButtons: Qt.LeftButton
        onActiveChanged: {
            if (active)
                Program.editor.windowAppearance.startTitleDrag(area.targetWindow, area.pressPosition)
        }
    }
}
