import QtQuick
import QtQuick.Controls
import Tesk

// The canvas size typed by hand. The controller refuses odd or out-of-range sizes with its own
// error, which the window shows as a toast.
DarkDialog {
    id: dialog

    readonly property alias widthField: customCanvasWidth
    readonly property alias heightField: customCanvasHeight

    function openWith(width, height) {
        customCanvasWidth.text = String(width)
        customCanvasHeight.text = String(height)
        open()
    }

    objectName: "customRatioDialog"
    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    title: qsTr("自定义画布分辨率")
    standardButtons: Dialog.Ok | Dialog.Cancel
    onAccepted: Program.editor.configureTimeline({ width: Number(customCanvasWidth.text), height: Number(customCanvasHeight.text),
                                           ratioLabel: "自定义", resolutionMode: "custom" })

    component SizeField: TextField {
        width: 100
        implicitHeight: 30
        color: Tone.text
        selectByMouse: true
        horizontalAlignment: TextInput.AlignHCenter
        validator: IntValidator {
            bottom: 2
            top: 8192
        }
        background: Rectangle {
            radius: 6
            color: Tone.nightSoft
            border.color: parent.activeFocus ? Tone.accent : Tone.fieldLine
        }
    }

    Column {
        spacing: 10

        Text {
            text: qsTr("宽、高为 2–8192 之间的偶数")
            color: Tone.color("#b7c2d0")
            font.pixelSize: Tone.px(11)
        }

        Row {
            spacing: 8

            SizeField {
                id: customCanvasWidth
                objectName: "customCanvasWidth"
            }

            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "×"
                color: Tone.color("#b7c2d0")
            }

            SizeField {
                id: customCanvasHeight
                objectName: "customCanvasHeight"
            }
        }
    }
}
