import QtQuick
import Tesk

// The caption of a frameless window's title bar: a left-button drag moves the window (a
// maximised one is restored under the pointer first), a double click maximises or restores.
// It spans the title bar's full height from the edge away from the control group up to 6 px
// before the group, so right to left, where the group stands at the left, it reaches from the
// group's right to the bar's right edge.
MouseArea {
    id: area

    required property var targetWindow
    property point pressPosition: Qt.point(0, 0)
    // The control group's left and right edges in the title bar.
    property real controlsLeft: 0
    property real controlsRight: 0

    x: LayoutMirroring.enabled ? controlsRight + 6 : 0
    y: 0
    height: parent.height
    width: Math.max(0, LayoutMirroring.enabled ? parent.width - controlsRight - 6 : controlsLeft - 6)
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
