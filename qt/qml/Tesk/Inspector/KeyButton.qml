import QtQuick
import QtQuick.Controls
import Tesk
import "SectionRoutes.js" as SectionRoutes

// Adds or removes the keyframes of a group at the playhead. Text groups go to the text style,
// audio groups to the clip audio settings, every other group to the clip's own keyframes.
ToolButton {
    id: button

    required property InspectorHost host
    property string group: ""
    // A further condition of the owner (a section's switch), on top of the button's own.
    property bool allowed: true
    readonly property bool textKey: group.indexOf("text:") === 0
    readonly property bool audioKey: group.indexOf("audio:") === 0
    readonly property bool keyable: SectionRoutes.canKeyframe(group, Program.editor, host.soundValues)
    // Read again when the playhead or the group's values move.
    readonly property bool keyed: {
        var position = Program.editor.timelinePosition
        var values = SectionRoutes.values(group, Program.editor, host.soundValues, host.clipValues)
        return visible && !Program.editor.playing && position >= 0 && values !== undefined
               && SectionRoutes.keyframeAt(group, Program.editor)
    }

    objectName: group + "KeyButton"
    implicitWidth: 24
    implicitHeight: 24
    padding: 0
    focusPolicy: Qt.NoFocus
    hoverEnabled: true
    enabled: allowed && keyable && !host.operationBusy
    opacity: enabled ? 1 : 0.4
    text: keyed ? "◆" : "◇"
    font.pixelSize: Tone.px(15)
    ToolTip.visible: hovered
    ToolTip.delay: 500
    ToolTip.text: qsTr("添加 / 移除当前时间关键帧")

    contentItem: Text {
        text: button.text
        font: button.font
        color: Tone.textSoft
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }

    background: Rectangle {
        radius: 12
        color: button.hovered ? Tone.color("#526579") : Tone.color("#3b4858")
        border.color: Tone.color("#5a6b7c")
    }

    onClicked: SectionRoutes.toggleKeyframes(group, Program.editor)
}
