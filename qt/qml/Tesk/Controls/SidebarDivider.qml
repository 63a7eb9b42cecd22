import QtQuick
import QtQuick.Layouts
import Tesk
import "SidebarDrag.js" as SidebarDrag

// A 6 px grip that proposes a side list's width while dragged; the host applies it.
Item {
    id: divider

    // Drags are measured here, not in the divider, which moves as the list resizes.
    property Item coordinateItem: parent
    property real value: 100
    property real minimum: 72
    property real maximum: 300

    signal resized(real value)

    implicitWidth: 6
    Layout.preferredWidth: 6
    Layout.fillHeight: true

    Rectangle {
        anchors.centerIn: parent
        width: 2
        height: Math.min(divider.height, 40)
        radius: 1
        color: dragArea.pressed ? Tone.accent : dragArea.containsMouse ? Tone.color("#718e89") : Tone.color("#3a4650")
    }

    MouseArea {
        id: dragArea

        property real pressX: 0
        property real pressValue: 0

        anchors.fill: parent
        hoverEnabled: true
        preventStealing: true
        cursorShape: Qt.SplitHCursor

        function pointerX(mouse) {
            return mapToItem(divider.coordinateItem, mouse.x, mouse.y).x
        }

        onPressed: mouse => {
            pressX = pointerX(mouse)
            pressValue = divider.value
        }
        onPositionChanged: mouse => {
            if (pressed)
                divider.resized(SidebarDrag.proposal(pressValue, pressX, pointerX(mouse), divider.minimum, divider.maximum))
        }
    }
}
