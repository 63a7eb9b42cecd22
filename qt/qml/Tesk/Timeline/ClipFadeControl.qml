pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Tesk
import "ClipFade.js" as Fade

// The fade-in and fade-out of a clip's sound: two slopes drawn at their true lengths and two
// grips that drag the lengths, committed once on release. Laid over the visible part of the
// clip only; `offsetPixels` says where that part begins inside the whole clip.
Item {
    id: control

    required property string clipId
    required property int clipIndex
    property bool audioClip: false
    property bool locked: false
    property real clipLength: 0
    property real totalWidth: width
    property real offsetPixels: 0
    property real pixelsPerSecond: 80
    // The stored fades; a host that has them at hand already passes them in.
    property var stored: {
        var entry = Program.editor.clipFades[(audioClip ? "a:" : "v:") + clipId]
        return entry ? entry : { fadeIn: 0, fadeOut: 0 }
    }
    property bool dragging: false
    property real dragIn: 0
    property real dragOut: 0
    readonly property real fadeIn: dragging ? dragIn : stored.fadeIn
    readonly property real fadeOut: dragging ? dragOut : stored.fadeOut
    readonly property real gapMs: Fade.gapMs(clipLength, pixelsPerSecond)
    readonly property real rawLeft: Fade.rawLeft(fadeIn, clipLength, totalWidth)
    readonly property real rawRight: Fade.rawRight(fadeOut, clipLength, totalWidth)
    readonly property real leftPoint: Fade.leftPoint(rawLeft, rawRight, totalWidth)
    readonly property real rightPoint: Fade.rightPoint(rawRight, leftPoint, totalWidth)
    readonly property bool canAdjust: Fade.canAdjust({ locked: locked, busy: Program.editor.busy, recording: Program.editor.recording,
                                                       toolMode: Program.editor.toolMode }, totalWidth, height, clipLength)
    readonly property bool hasSlopes: clipLength > 0 && (fadeIn > 0 || fadeOut > 0)

    // The slopes: two 1 px lines from the clip's bottom corners up to where the fades end, made
    // only while there is a fade to draw. Each is a thin rectangle turned about its start.
    Repeater {
        model: control.hasSlopes ? [true, false] : []

        Rectangle {
            required property bool modelData
            readonly property real fromX: modelData ? -control.offsetPixels : control.totalWidth - control.offsetPixels
            readonly property real toX: modelData ? control.rawLeft - control.offsetPixels
                                                  : control.rawRight - control.offsetPixels
            readonly property real fromY: control.height - 1
            readonly property real dx: toX - fromX
            readonly property real dy: 4 - fromY

            x: fromX
            y: fromY
            width: Math.max(1, Math.sqrt(dx * dx + dy * dy))
            height: 1
            transformOrigin: Item.TopLeft
            rotation: Math.atan2(dy, dx) * 180 / Math.PI
            antialiasing: true
            color: control.dragging ? "#b6f8d9" : "#d4e4dc"
        }
    }

    Repeater {
        model: [true, false]

        MouseArea {
            id: grip

            required property bool modelData
            readonly property bool fadeInGrip: modelData
            readonly property real point: fadeInGrip ? control.leftPoint : control.rightPoint
            property real pressX: 0
            property real pressOffset: 0
            property real startValue: 0
            property bool moved: false

            objectName: (fadeInGrip ? "fadeInHandle-" : "fadeOutHandle-") + (control.audioClip ? "audio-" : "video-")
                        + control.clipIndex
            x: point - control.offsetPixels - 4
            y: 0
            width: 8
            height: 9
            visible: Fade.gripShown(control.canAdjust, pressed, point, control.offsetPixels, control.width)
            enabled: visible
            acceptedButtons: Qt.LeftButton
            hoverEnabled: true
            preventStealing: true
            cursorShape: Qt.SizeHorCursor

            Accessible.role: Accessible.Slider
            Accessible.name: fadeInGrip ? qsTr("声音淡入") : qsTr("声音淡出")

            ToolTip.visible: pressed || containsMouse
            ToolTip.delay: pressed ? 0 : 300
            ToolTip.text: (fadeInGrip ? qsTr("淡入 %1 秒") : qsTr("淡出 %1 秒"))
                          .arg(Fade.seconds(fadeInGrip ? control.fadeIn : control.fadeOut))

            onPressed: mouse => {
                pressX = mapToItem(null, mouse.x, mouse.y).x
                pressOffset = control.offsetPixels
                control.dragIn = control.stored.fadeIn
                control.dragOut = control.stored.fadeOut
                startValue = fadeInGrip ? control.dragIn : control.dragOut
                moved = false
                control.dragging = true
            }
            onPositionChanged: mouse => {
                if (!pressed)
                    return
                var delta = Fade.dragDelta(mapToItem(null, mouse.x, mouse.y).x, pressX, control.offsetPixels, pressOffset,
                                           control.pixelsPerSecond)
                if (!Fade.moves(moved, delta, control.pixelsPerSecond))
                    return
                moved = true
                var fades = Fade.dragged(fadeInGrip, control.stored, startValue, delta, control.clipLength, control.gapMs)
                control.dragIn = fades.fadeIn
                control.dragOut = fades.fadeOut
            }
            onReleased: {
                if (moved)
                    Program.editor.setClipFades(control.clipId, control.audioClip, Math.round(control.dragIn),
                                        Math.round(control.dragOut))
                moved = false
                control.dragging = false
            }
            onCanceled: {
                moved = false
                control.dragging = false
            }

            Rectangle {
                anchors.fill: parent
                radius: 2
                color: grip.pressed || grip.containsMouse ? Tone.color("#a1f1c9") : Tone.color("#deeee6")
                border.color: Tone.color("#476c5b")
                border.width: 1
            }
        }
    }
}
