pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tesk

// The controls of a text clip's tracking: the mode, the direction, how size and distance follow
// the object, picking the object's region on the player, and starting the analysis.
ColumnLayout {
    id: controls

    required property InspectorHost host
    readonly property var tracking: Program.editor.textTracking
    readonly property bool motion: Number(tracking.mode) === 1
    readonly property var directions: [qsTr("双向跟踪"), qsTr("从时间轴向右跟踪"), qsTr("从时间轴向左跟踪")]
    readonly property int direction: Math.max(0, Math.min(2, Math.round(Number(tracking.direction || 0))))
    // The analysis starts from the playhead, which must lie inside the text clip.
    readonly property bool playheadInside: {
        var start = Number(Program.editor.selectedText.start)
        var length = Number(Program.editor.selectedText.length)
        var position = Program.editor.timelinePosition
        return isFinite(start) && isFinite(length) && position >= start && position < start + length
    }

    Layout.fillWidth: true
    spacing: 8

    InspectorButton {
        id: modeButton
        objectName: "textTrackingMode"
        Layout.fillWidth: true
        text: (controls.motion ? qsTr("运动跟踪") : qsTr("无")) + " ▾"
        onClicked: modeMenu.toggleFrom(modeButton)
    }

    ChoiceMenu {
        id: modeMenu
        objectName: "textTrackingModeMenu"
        labels: [qsTr("无"), qsTr("运动跟踪")]
        checks: [!controls.motion, controls.motion]
        onChosen: index => Program.editor.setTextTracking({ mode: index })
    }

    ColumnLayout {
        objectName: "textTrackingMotionControls"
        visible: controls.motion
        Layout.fillWidth: true
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            spacing: 6

            RowLabel {
                text: qsTr("跟踪方向")
            }

            InspectorButton {
                id: directionButton
                objectName: "textTrackingDirection"
                Layout.fillWidth: true
                text: controls.directions[controls.direction] + " ▾"
                onClicked: directionMenu.toggleFrom(directionButton)
            }

            ChoiceMenu {
                id: directionMenu
                objectName: "textTrackingDirectionMenu"
                labels: controls.directions
                checks: controls.directions.map(function(label, index) { return index === controls.direction })
                onChosen: index => Program.editor.setTextTracking({ direction: index })
            }
        }

        Repeater {
            model: [["textTrackingScale", "scale", qsTr("缩放"), qsTr("文字大小随跟踪对象在画面中的大小变化")],
                    ["textTrackingDistance", "distance", qsTr("距离"), qsTr("文字与对象之间的偏移距离随对象大小成比例变化")]]

            delegate: RowLayout {
                id: switchRow

                required property var modelData

                Layout.fillWidth: true
                spacing: 6

                RowLabel {
                    text: switchRow.modelData[2]
                }

                Item {
                    Layout.fillWidth: true
                }

                InspectorSwitch {
                    objectName: switchRow.modelData[0]
                    checked: controls.tracking[switchRow.modelData[1]] === true
                    ToolTip.visible: hovered
                    ToolTip.delay: 500
                    ToolTip.text: switchRow.modelData[3]
                    onToggled: {
                        var values = {}
                        values[switchRow.modelData[1]] = checked
                        Program.editor.setTextTracking(values)
                        checked = Qt.binding(function() { return controls.tracking[switchRow.modelData[1]] === true })
                    }
                }
            }
        }

        InspectorButton {
            objectName: "pickTextTrackingTarget"
            Layout.fillWidth: true
            checkable: true
            checked: controls.host.textTrackingPicking
            text: checked ? qsTr("取消选择区域") : qsTr("选择跟踪区域")
            onClicked: {
                controls.host.textTrackingPicking = !controls.host.textTrackingPicking
                checked = Qt.binding(function() { return controls.host.textTrackingPicking })
            }
        }

        Text {
            Layout.fillWidth: true
            text: qsTr("在播放器拖出矩形选取对象；只分析视频与文字重叠的时间范围。")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Tone.color("#8294a8")
            font.pixelSize: Tone.px(10)
        }

        InspectorButton {
            objectName: "startTextTracking"
            Layout.fillWidth: true
            enabled: controls.tracking.available === true && controls.tracking.busy !== true && controls.playheadInside
            text: qsTr("开始跟踪")
            onClicked: {
                controls.host.textTrackingPicking = false
                Program.editor.startTextTracking()
            }
        }
    }
}
