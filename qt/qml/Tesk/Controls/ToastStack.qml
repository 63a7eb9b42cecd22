pragma ComponentBehavior: Bound
import QtQuick
import Tesk
import "ToastLayout.js" as ToastLayout

// Short messages near the top of a window, each for two seconds, in the order shown.
Column {
    id: stack

    property int serial: 0
    readonly property ListModel notices: ListModel {}

    objectName: "topToastStack"
    spacing: 6

    function show(message, success) {
        if (!ToastLayout.shows(message))
            return
        serial += 1
        notices.append({ key: serial, message: String(message), success: success === true })
    }

    function dismiss(key) {
        for (var i = 0; i < notices.count; ++i) {
            if (notices.get(i).key === key) {
                notices.remove(i, 1)
                return
            }
        }
    }

    move: Transition {
        NumberAnimation {
            property: "y"
            duration: 120
        }
    }

    Repeater {
        model: stack.notices

        delegate: Rectangle {
            id: toast

            required property int key
            required property string message
            required property bool success

            objectName: "topToast"
            anchors.horizontalCenter: parent.horizontalCenter
            width: ToastLayout.toastWidth(stack.width, firstLineMetrics.advanceWidth)
            height: messageText.height + 20
            radius: 8
            color: success ? "#176251" : "#2c4b77"
            border.color: success ? "#70d6b5" : "#8cb4ea"

            // A message may come in its source form: it is worded here, while it shows, so a
            // change of language rewords a toast already shown. Words already in the language
            // of the moment (a name, a number) are shown as they are.
            readonly property string shownMessage: qsTr(message)

            TextMetrics {
                id: firstLineMetrics
                font: messageText.font
                text: ToastLayout.firstLine(toast.shownMessage)
            }

            Text {
                id: messageText
                objectName: "topToastText"
                x: 14
                y: 10
                width: toast.width - 28
                text: toast.shownMessage
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: "#ffffff"
                font.pixelSize: Tone.px(12)
            }

            Timer {
                interval: 2000
                running: true
                onTriggered: stack.dismiss(toast.key)
            }
        }
    }
}
