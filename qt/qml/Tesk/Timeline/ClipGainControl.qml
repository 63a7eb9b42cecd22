pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Tesk
import "ClipGain.js" as Gain

// The gain of a clip's sound as a line across its band, dragged up and down from −60 dB to
// +12 dB with the value shown beside the pointer; the gain is committed once after the release.
Item {
    id: control

    required property string clipId
    property bool audioClip: false
    property bool locked: false
    property real linearVolume: 1
    readonly property real storedDb: Gain.storedDb(linearVolume)
    property real dragDb: 0
    readonly property real displayedDb: handle.pressed ? dragDb : storedDb
    readonly property real displayedVolume: Gain.volumeOf(displayedDb)
    // The pointer in the window overlay, where the value popup follows it.
    property point pointer: Qt.point(0, 0)
    readonly property real lineY: Gain.lineY(displayedDb, height)
    readonly property bool active: handle.enabled && (handle.containsMouse || handle.pressed)
    readonly property bool pressed: handle.pressed
    property real startY: 0
    property Item valuePopup: null

    function commit(id, audio, db) {
        Program.editor.setClipGain(id, audio, db)
    }

    Rectangle {
        objectName: "gainLine"
        x: 0
        y: control.lineY
        width: control.width
        height: handle.containsMouse || handle.pressed ? 2 : 1
        color: Tone.color("#ffca5c")
        opacity: control.active ? 1 : 0.4
    }

    MouseArea {
        id: handle

        objectName: "gainDragHandle"
        x: 0
        y: control.lineY - 4
        width: control.width
        height: 9
        hoverEnabled: true
        preventStealing: true
        cursorShape: Qt.SizeVerCursor
        enabled: !control.locked && !Program.editor.busy && !Program.editor.playing && Program.editor.toolMode === "select"

        onPressed: mouse => {
            control.pointer = mapToItem(Overlay.overlay, mouse.x, mouse.y)
            control.startY = control.pointer.y
            control.dragDb = control.storedDb
            if (!control.valuePopup)
                control.valuePopup = popupComponent.createObject(Overlay.overlay)
        }
        onPositionChanged: mouse => {
            if (!pressed)
                return
            control.pointer = mapToItem(Overlay.overlay, mouse.x, mouse.y)
            control.dragDb = Gain.dragDb(control.storedDb, control.startY, control.pointer.y)
        }
        // Every release commits, also without movement; the controller keeps an unchanged gain.
        onReleased: Qt.callLater(control.commit, control.clipId, control.audioClip, control.dragDb)
        onCanceled: control.dragDb = control.storedDb
        onPressedChanged: {
            if (!pressed && control.valuePopup) {
                control.valuePopup.destroy()
                control.valuePopup = null
            }
        }
    }

    Component.onDestruction: {
        if (valuePopup)
            valuePopup.destroy()
    }

    // Made for one press only: most clips are never dragged. It lies in the window's overlay
    // and takes no pointer input, so the handle keeps its press.
    Component {
        id: popupComponent

        Rectangle {
            objectName: "gainValuePopup"
            readonly property alias text: valueText.text
            x: control.pointer.x + 12
            y: control.pointer.y - 12
            width: valueText.implicitWidth + 12
            height: valueText.implicitHeight + 12
            radius: 5
            color: Tone.color("#26313c")
            border.color: Tone.color("#6f8e82")

            Text {
                id: valueText
                x: 6
                y: 6
                text: Gain.text(control.displayedDb)
                textFormat: Text.PlainText
                color: Tone.color("#dff7ea")
                font.pixelSize: Tone.px(11)
            }
        }
    }
}
