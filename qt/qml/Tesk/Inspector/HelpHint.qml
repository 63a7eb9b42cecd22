import QtQuick
import QtQuick.Controls
import Tesk

// The small "?" beside a setting: hovering shows the help sentence the preferences hold for
// its key.
ToolButton {
    id: hint

    property string helpKey: ""
    property string label: ""
    // Worked out while the pointer rests on the hint only: a window holds hundreds of hints, and
    // each sentence is looked up again on every change of language.
    readonly property string description: hint.hovered && Program.i18n.language !== ""
                                          ? Program.editor.preferences.help(helpKey, label) : ""

    objectName: "help-" + helpKey
    implicitWidth: 16
    implicitHeight: 16
    padding: 0
    focusPolicy: Qt.NoFocus
    hoverEnabled: true
    text: "?"
    font.pixelSize: Tone.px(10)
    Accessible.name: qsTr("%1说明").arg(label)

    contentItem: Text {
        text: hint.text
        font: hint.font
        color: hint.hovered ? Tone.color("#b7f4de") : Tone.color("#91a0af")
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }

    background: Rectangle {
        radius: 8
        color: hint.hovered ? Tone.color("#34463f") : "transparent"
        border.color: hint.hovered ? Tone.color("#91cbb7") : Tone.color("#52606f")
    }

    ToolTip {
        id: tip
        objectName: "helpHintTip"
        visible: hint.hovered && hint.description !== ""
        delay: 300
        timeout: 15000
        width: Math.min(280, implicitContentWidth + leftPadding + rightPadding)
        contentItem: Text {
            text: hint.description
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Tone.textSoft
            font.pixelSize: Tone.px(11)
        }
        background: Rectangle {
            radius: 5
            color: Tone.color("#262d35")
            border.color: Tone.lineHover
        }
    }
}
