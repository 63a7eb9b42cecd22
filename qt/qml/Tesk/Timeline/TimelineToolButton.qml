import QtQuick
import QtQuick.Controls
import Tesk
import "TimelineIcons.js" as Icons
import "TimelineToolbarLook.js" as Look

// A 28 × 28 button of the timeline's tool row with a drawn icon and a tooltip. A checkable one
// shows `engaged` and never flips by itself: the controller's state comes back through it.
ToolButton {
    id: button

    property string iconName: "select"
    property string hint: ""
    property bool danger: false
    property bool engaged: false

    implicitWidth: 28
    implicitHeight: 28
    width: 28
    height: 28
    padding: 4
    focusPolicy: Qt.NoFocus
    hoverEnabled: true
    checked: engaged
    onToggled: checked = Qt.binding(function() { return button.engaged })
    Accessible.name: hint
    ToolTip.visible: hovered && hint.length > 0
    ToolTip.delay: 400
    ToolTip.text: hint

    background: Rectangle {
        readonly property string base: Look.buttonBackground(button.checkable && button.checked, button.pressed,
                                                             button.hovered)
        radius: 5
        color: base ? Tone.color(base) : "transparent"
    }

    contentItem: Item {
        Canvas {
            readonly property string icon: button.iconName
            readonly property color tint: Tone.color(Look.iconTint(button.enabled, button.checkable && button.checked,
                                                                   button.danger))

            anchors.centerIn: parent
            width: 20
            height: 20
            onPaint: Icons.paintToolIcon(getContext("2d"), icon, tint)
            onIconChanged: requestPaint()
            onTintChanged: requestPaint()
            onVisibleChanged: {
                if (visible)
                    requestPaint()
            }
        }
    }
}
