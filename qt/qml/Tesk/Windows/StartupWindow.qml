import QtQuick
import QtQuick.Controls
import Tesk

// The start-up splash: shown while the updater checks for a new release.
Window {
    id: splash
    objectName: "startupWindow"
    title: "TESK"
    width: 640
    height: 406
    x: Screen.virtualX + (Screen.width - width) / 2
    y: Screen.virtualY + (Screen.height - height) / 2
    flags: Qt.FramelessWindowHint | Qt.Window
    color: "transparent"
    visible: true
    LayoutMirroring.enabled: Program.i18n != null && Program.i18n.rightToLeft
    LayoutMirroring.childrenInherit: true

    onClosing: {
        Program.startup.cancel()
        if (!Program.startup.ready)
            Qt.quit()
    }

    Rectangle {
        id: card
        anchors.fill: parent
        radius: 14
        color: Tone.color("#101822")
        border.color: Tone.color("#476365")
        clip: true

        Image {
            x: 0
            y: 0
            width: parent.width
            height: 300
            source: "qrc:/brand/startup-art.svg"
            sourceSize.width: 1280
            sourceSize.height: 640
            fillMode: Image.PreserveAspectCrop
        }

        Rectangle {
            x: 0
            y: 264
            width: parent.width
            height: 70
            gradient: Gradient {
                GradientStop { position: 0; color: Tone.color("#00101822") }
                GradientStop { position: 1; color: Tone.color("#101822") }
            }
        }

        Image {
            x: 237
            y: 67
            width: 166
            height: 166
            source: "qrc:/brand/tesk.svg"
            sourceSize.width: 166
            sourceSize.height: 166
        }

        // The name, the status and the bar keep to the reading side, as the version and the
        // percentage keep to the other: under a right-to-left language the row turns round whole.
        Text {
            anchors.left: parent.left
            anchors.leftMargin: 26
            y: 282
            text: "TESK"
            font.pixelSize: 24
            font.bold: true
            font.letterSpacing: 7
            color: Tone.color("#e2fff2")
        }

        Text {
            anchors.right: parent.right
            anchors.rightMargin: 26
            y: 298
            text: Program.appVersion
            color: Tone.color("#7e9b9b")
            font.pixelSize: Tone.px(11)
        }

        Text {
            objectName: "startupStatus"
            anchors.left: parent.left
            anchors.leftMargin: 26
            y: 334
            width: splash.width - 100
            text: Program.startup.status
            color: Tone.color("#bdd5d1")
            font.pixelSize: Tone.px(12)
            elide: Text.ElideRight
        }

        Text {
            anchors.right: parent.right
            anchors.rightMargin: 26
            y: 334
            text: Math.round(Program.startup.progress * 100) + "%"
            color: Tone.color("#85dbbc")
            font.pixelSize: Tone.px(12)
        }

        ProgressBar {
            id: bar
            objectName: "startupProgress"
            x: 26
            y: 368
            width: splash.width - 52
            height: 7
            from: 0
            to: 1
            value: Program.startup.progress
            padding: 0
            background: Rectangle {
                implicitHeight: 7
                radius: 3.5
                color: Tone.color("#263944")
            }
            contentItem: Item {
                // Grows from the reading side: the left one mirrors under a right-to-left language.
                Rectangle {
                    anchors.left: parent.left
                    width: Math.max(0, bar.position * parent.width)
                    height: parent.height
                    radius: 3.5
                    gradient: Gradient {
                        orientation: Gradient.Horizontal
                        GradientStop { position: 0; color: Tone.color("#41a795") }
                        GradientStop { position: 1; color: Tone.color("#9dffd8") }
                    }
                }
            }
        }

        Button {
            id: closeButton
            anchors.top: parent.top
            anchors.right: parent.right
            width: 32
            height: 30
            text: "×"
            contentItem: Text {
                text: closeButton.text
                color: Tone.color("#bdd5d1")
                font.pixelSize: 18
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            background: Rectangle {
                radius: 6
                color: closeButton.hovered ? Tone.color("#35434e") : "transparent"
            }
            onClicked: splash.close()
        }
    }
}
