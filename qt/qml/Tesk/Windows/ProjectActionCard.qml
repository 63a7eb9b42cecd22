import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tesk

// The large button of the project window that starts a new project or opens one from disk.
Button {
    id: card

    property bool openExisting: false

    implicitWidth: 320
    implicitHeight: 180
    padding: 16
    hoverEnabled: true
    text: openExisting ? qsTr("打开已有工程") : qsTr("新建工程")
    Accessible.name: text

    background: Rectangle {
        radius: 12
        color: card.down ? Tone.color("#203c32") : Tone.color("#172c27")
        border.color: card.hovered || card.activeFocus ? Tone.accent : Tone.color("#365e4f")
    }

    contentItem: ColumnLayout {
        spacing: 10

        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            radius: 7
            color: Tone.color("#203c32")

            Text {
                anchors.centerIn: parent
                visible: !card.openExisting
                text: "+"
                color: Tone.accent
                font.pixelSize: 48
            }

            // A folder: the tab behind, the body in front.
            Item {
                anchors.centerIn: parent
                visible: card.openExisting
                width: 38
                height: 30

                Rectangle {
                    x: 1
                    y: 0
                    width: 17
                    height: 8
                    radius: 2
                    color: Tone.accent
                }

                Rectangle {
                    x: 0
                    y: 5
                    width: 38
                    height: 25
                    radius: 3
                    color: Tone.color("#203c32")
                    border.width: 2
                    border.color: Tone.accent
                }
            }
        }

        Text {
            Layout.fillWidth: true
            text: card.text
            color: Tone.textBright
            font.pixelSize: Tone.px(15)
            font.bold: true
        }

        Text {
            Layout.fillWidth: true
            text: card.openExisting ? qsTr("选择本地 .tesk 工程继续编辑") : qsTr("开始一段新的创作")
            elide: Text.ElideRight
            color: Tone.muted
            font.pixelSize: Tone.px(11)
        }
    }
}
