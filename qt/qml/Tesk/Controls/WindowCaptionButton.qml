pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Tesk

// Minimise, maximise/restore or close at the right end of a frameless window's title bar.
// Where the native frame layer treats the button as a system caption button it writes
// nativeHovered and nativePressed; the button draws the union of both states.
ToolButton {
    id: button

    required property Window targetWindow
    required property string kind

    readonly property bool maximized: windowState.maximized
    readonly property WindowStateWatch windowState: WindowStateWatch {
        window: button.targetWindow
    }
    property bool nativeHovered: false
    property bool nativePressed: false
    // A window that goes away under the pointer gets no leave event, and Qt goes on hovering
    // at the last known point: once minimised or deactivated, the button waits for a real move.
    property bool pointerAway: false
    property point awayPoint: Qt.point(-1, -1)
    readonly property bool pointerOver: hovered && !pointerAway
    readonly property bool captionPressed: down || nativePressed
    readonly property bool captionHighlighted: pointerOver || nativeHovered
    property string closeDescription: qsTr("关闭编辑窗口")
    readonly property string description: kind === "close" ? closeDescription
                                         : kind === "minimize" ? qsTr("最小化")
                                         : maximized ? qsTr("还原窗口") : qsTr("最大化")
    readonly property color glyphColor: Tone.textBright

    implicitWidth: 46
    implicitHeight: 44
    padding: 0
    hoverEnabled: true
    focusPolicy: Qt.NoFocus
    Accessible.name: description
    ToolTip.visible: pointerOver
    ToolTip.delay: 700
    ToolTip.text: description

    function leavePointer() {
        pointerAway = true
        awayPoint = moves.point.position
    }

    HoverHandler {
        id: moves
        onPointChanged: {
            var at = moves.point.position
            if (button.pointerAway && (at.x !== button.awayPoint.x || at.y !== button.awayPoint.y))
                button.pointerAway = false
        }
    }

    Connections {
        target: button.targetWindow
        function onActiveChanged() {
            if (!button.targetWindow.active)
                button.leavePointer()
        }
        function onWindowStateChanged(windowState) {
            if ((windowState & Qt.WindowMinimized) !== 0)
                button.leavePointer()
        }
        function onVisibilityChanged(visibility) {
            if (visibility === Window.Minimized || visibility === Window.Hidden)
                button.leavePointer()
        }
    }

    onClicked: {
        if (kind === "close")
            targetWindow.close()
        else if (kind === "minimize")
            targetWindow.showMinimized()
        else if (maximized)
            targetWindow.showNormal()
        else
            targetWindow.showMaximized()
    }

    background: Rectangle {
        objectName: "captionBackground"
        color: !button.captionHighlighted && !button.captionPressed ? "transparent"
             : button.kind === "close" ? Tone.color(button.captionPressed ? "#b82e3c" : "#df3948")
             : button.captionPressed ? Tone.color("#414852") : Tone.panelDark
    }

    contentItem: Item {
        Rectangle {
            visible: button.kind === "minimize"
            anchors.centerIn: parent
            width: 11
            height: 1
            color: button.glyphColor
        }

        Rectangle {
            objectName: "restoreBackSquare"
            visible: button.kind === "maximize" && button.maximized
            x: (parent.width - 11) / 2 + 2
            y: (parent.height - 11) / 2 - 2
            width: 9
            height: 9
            color: "transparent"
            border.color: button.glyphColor
        }

        Rectangle {
            objectName: "maximizeSquare"
            visible: button.kind === "maximize"
            anchors.centerIn: parent
            width: button.maximized ? 9 : 11
            height: width
            // Hides the back square behind it, so it takes the colour under the glyph.
            color: !button.maximized ? "transparent"
                 : button.captionPressed ? Tone.color("#414852")
                 : button.captionHighlighted ? Tone.panelDark : Tone.panelDeep
            border.color: button.glyphColor
        }

        Repeater {
            model: button.kind === "close" ? [45, -45] : []

            delegate: Rectangle {
                required property int modelData
                anchors.centerIn: parent
                width: 13
                height: 1
                rotation: modelData
                antialiasing: true
                color: button.glyphColor
            }
        }
    }
}
