pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tesk
import "TimelineToolbarLook.js" as Look

// The tool row of the timeline header: add a timeline, the tool choice, undo and redo and the
// clip actions on the left; recording, the three editing toggles and the preview axis with its
// sound option on the right. Each part scrolls sideways when the bar is too narrow. Enabled
// states, icons and toggles follow the controller; a press only asks it.
Item {
    id: bar

    readonly property bool editable: Program.editor.editing && !Program.editor.busy && !Program.editor.recording
    readonly property var caps: Program.editor.toolCapabilities
    readonly property var settings: Program.editor.timelineSettings
    readonly property bool selectionEditable: editable && caps.selected === true && caps.editable === true
    readonly property alias toolMenu: toolChoices
    readonly property alias axisMenu: axisChoices

    objectName: "timelineToolbar"

    component Divider: Rectangle {
        Layout.leftMargin: 4
        Layout.rightMargin: 4
        Layout.alignment: Qt.AlignVCenter
        implicitWidth: 1
        implicitHeight: 18
        color: Tone.color("#49525e")
    }

    component ActionButton: TimelineToolButton {
        required property string verb
        objectName: "timelineAction-" + verb
        iconName: verb
        Layout.alignment: Qt.AlignVCenter
        onClicked: Program.editor.timelineAction(verb)
    }

    component SettingToggle: TimelineToolButton {
        required property string key
        objectName: "timelineToggle-" + key
        iconName: key
        checkable: true
        engaged: bar.settings[key] === true
        enabled: bar.editable
        onClicked: Program.editor.timelineAction(key)
    }

    component ThinScrollBar: ScrollBar {
        policy: ScrollBar.AsNeeded
        height: 3
    }

    Flickable {
        id: leftScroll
        objectName: "timelineToolbarLeft"
        width: Math.max(0, rightScroll.x - 10)
        height: bar.height
        clip: true
        contentWidth: leftRow.implicitWidth
        contentHeight: height
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.horizontal: ThinScrollBar {}

        RowLayout {
            id: leftRow
            height: leftScroll.height
            spacing: 2

            TimelineToolButton {
                objectName: "addTimelineButton"
                iconName: "add"
                hint: qsTr("添加时间线")
                enabled: bar.editable
                Layout.alignment: Qt.AlignVCenter
                onClicked: Program.editor.addTimeline()
            }

            Divider {}

            TimelineToolButton {
                id: toolSelector
                objectName: "timelineToolSelector"
                iconName: Program.editor.toolMode
                hint: qsTr("选择工具 · 点击展开")
                enabled: bar.editable
                Layout.alignment: Qt.AlignVCenter
                onClicked: toolChoices.toggleFrom(toolSelector)

                Text {
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    text: "⌄"
                    color: Tone.color("#bac6d3")
                    font.pixelSize: Tone.px(9)
                }
            }

            Divider {}

            TimelineToolButton {
                objectName: "timelineUndo"
                iconName: "undo"
                hint: qsTr("撤回 · Ctrl+Z")
                enabled: bar.editable && Program.editor.canUndo
                Layout.alignment: Qt.AlignVCenter
                onClicked: Program.editor.timelineAction("undo")
            }

            TimelineToolButton {
                objectName: "timelineRedo"
                iconName: "redo"
                hint: qsTr("重做 · Ctrl+Shift+Z")
                enabled: bar.editable && Program.editor.canRedo
                Layout.alignment: Qt.AlignVCenter
                onClicked: Program.editor.timelineAction("redo")
            }

            ActionButton {
                verb: "split"
                hint: qsTr("分割 · Ctrl+B")
                enabled: bar.selectionEditable
            }

            ActionButton {
                verb: "trimLeft"
                hint: qsTr("向左裁剪 · Q")
                enabled: bar.selectionEditable
            }

            ActionButton {
                verb: "trimRight"
                hint: qsTr("向右裁剪 · W")
                enabled: bar.selectionEditable
            }

            ActionButton {
                verb: "delete"
                hint: qsTr("删除 · Del")
                enabled: bar.selectionEditable
            }

            ActionButton {
                verb: "marker"
                hint: qsTr("添加标记 · M")
                enabled: bar.editable
            }

            ActionButton {
                verb: "freeze"
                hint: qsTr("定格")
                enabled: bar.editable && bar.caps.freeze === true
            }

            ActionButton {
                verb: "reverse"
                hint: qsTr("倒放")
                enabled: bar.editable && bar.caps.singleMotion === true
            }

            ActionButton {
                verb: "mirror"
                hint: qsTr("镜像")
                enabled: bar.editable && bar.caps.video === true
            }

            ActionButton {
                verb: "rotate"
                hint: qsTr("旋转 90°")
                enabled: bar.editable && bar.caps.video === true
            }
        }
    }

    Flickable {
        id: rightScroll
        objectName: "timelineToolbarRight"
        x: bar.width - width
        width: Look.rightWidth(rightRow.implicitWidth, bar.width)
        height: bar.height
        clip: true
        contentWidth: rightRow.implicitWidth
        contentHeight: height
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.horizontal: ThinScrollBar {}

        RowLayout {
            id: rightRow
            height: rightScroll.height
            spacing: 2

            TimelineToolButton {
                objectName: "timelineRecord"
                iconName: "record"
                hint: Program.editor.recording ? qsTr("结束录音") : qsTr("录音")
                checkable: true
                engaged: Program.editor.recording
                danger: true
                enabled: Program.editor.recording || bar.editable
                Layout.alignment: Qt.AlignVCenter
                onClicked: Program.editor.timelineAction("record")
            }

            Divider {}

            SettingToggle {
                key: "mainMagnet"
                hint: qsTr("主轨磁吸 · P")
                Layout.alignment: Qt.AlignVCenter
            }

            SettingToggle {
                key: "autoSnap"
                hint: qsTr("自动吸附 · N")
                Layout.alignment: Qt.AlignVCenter
            }

            SettingToggle {
                key: "linkage"
                hint: qsTr("联动 · ~")
                Layout.alignment: Qt.AlignVCenter
            }

            Item {
                implicitWidth: 44
                implicitHeight: 28
                Layout.alignment: Qt.AlignVCenter

                SettingToggle {
                    key: "previewAxis"
                    hint: qsTr("预览轴 · S")
                }

                Button {
                    id: axisOptions
                    objectName: "previewAxisOptions"
                    x: parent.width - width
                    width: 16
                    height: 28
                    padding: 0
                    focusPolicy: Qt.NoFocus
                    hoverEnabled: true
                    enabled: bar.editable
                    text: "⌄"
                    font.pixelSize: Tone.px(10)
                    ToolTip.visible: hovered
                    ToolTip.text: qsTr("预览轴模式")
                    contentItem: Text {
                        text: axisOptions.text
                        font: axisOptions.font
                        color: axisOptions.enabled ? Tone.toolText : Tone.disabled
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                    background: Rectangle {
                        radius: 4
                        color: axisOptions.hovered ? Tone.controlHover : "transparent"
                    }
                    onClicked: axisChoices.toggleFrom(axisOptions)
                }
            }

            Divider {}
        }
    }

    DarkMenu {
        id: toolChoices
        objectName: "toolChoiceMenu"

        // By index, so a change of language renames the entries instead of making them anew.
        Instantiator {
            id: toolEntries
            readonly property var entries: [
                { name: "selectToolMenu", text: qsTr("选择    A"), mode: "select" },
                { name: "splitToolMenu", text: qsTr("分割    B"), mode: "split" },
                { name: "", text: qsTr("向左全选    ["), mode: "left" },
                { name: "", text: qsTr("向右全选    ]"), mode: "right" }
            ]
            model: entries.length

            delegate: DarkMenuItem {
                id: toolEntry

                required property int index
                readonly property var modelData: toolEntries.entries[index]

                objectName: modelData.name
                text: modelData.text
                checkable: true
                checked: Program.editor.toolMode === modelData.mode
                onTriggered: {
                    Program.editor.setToolMode(modelData.mode)
                    checked = Qt.binding(function() { return Program.editor.toolMode === toolEntry.modelData.mode })
                }
            }

            onObjectAdded: (index, object) => toolChoices.insertItem(index, object)
            onObjectRemoved: (index, object) => toolChoices.removeItem(object)
        }
    }

    DarkMenu {
        id: axisChoices
        objectName: "previewAxisMenu"

        DarkMenuItem {
            id: pictureOnly
            objectName: "axisPictureOnly"
            text: qsTr("仅预览画面")
            checkable: true
            checked: bar.settings.previewAxisAudio !== true
            onTriggered: {
                Program.editor.setPreviewAxisAudio(false)
                checked = Qt.binding(function() { return bar.settings.previewAxisAudio !== true })
            }
        }

        DarkMenuItem {
            id: pictureAndSound
            objectName: "axisPictureAndSound"
            text: qsTr("预览画面和声音")
            checkable: true
            checked: bar.settings.previewAxisAudio === true
            onTriggered: {
                Program.editor.setPreviewAxisAudio(true)
                checked = Qt.binding(function() { return bar.settings.previewAxisAudio === true })
            }
        }
    }
}
