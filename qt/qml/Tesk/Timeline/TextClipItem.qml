pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Tesk
import "TextClipItem.js" as TextClip
import "TimelineClips.js" as Clips
import "TimelineColors.js" as TimelineColors

// One row of the timeline's text list model on its text lane: a text, subtitle or graphic clip,
// or the short clips of one lane merged into an aggregated row. It shows its text with a kind
// mark or the progress of a running operation, drags the selection, trims with its edges, and
// has its own menu and text dialog (made when first asked for).
Rectangle {
    id: item

    required property var clipData
    required property var canvas
    required property var timeline
    required property DragPreview ghost
    required property real timeScale
    required property bool clipSelected
    readonly property bool selected: clipSelected
    readonly property bool aggregated: clipData.aggregated === true
    readonly property bool graphic: clipData.graphic === true
    readonly property var operation: (Program.editor.clipOperations || {})[clipData.id]
    readonly property bool operationBusy: operation !== undefined && operation !== null && operation.busy === true
    readonly property int rowLane: TextClip.rowLane(clipData.lane)
    readonly property var trackStatus: canvas.trackState(false, rowLane)
    readonly property bool laneLocked: trackStatus.locked === true
    readonly property bool clipEnabled: aggregated ? clipData.enabled === true : canvas.clipEnabled(clipData.id)
    property real temporaryStart: clipData.start
    property real temporaryLength: clipData.length
    readonly property bool changing: leftTrim.pressed || rightTrim.pressed
    readonly property string colorKind: graphic ? "graphic" : "text"
    readonly property string labelColor: Clips.labelColor(canvas.clipColors, canvas.defaultClipColors, clipData.id,
                                                          colorKind)
    readonly property bool trimmable: !aggregated && !laneLocked && !Program.editor.busy && !operationBusy
    // The menu and the dialog once made, for the tests and the window.
    readonly property var contextMenu: made.menuObject
    readonly property var editDialog: made.dialogObject
    readonly property alias dragArea: clipDrag

    objectName: "textClip-" + clipData.id
    x: TextClip.itemX(changing ? temporaryStart : clipData.start, timeScale)
    y: canvas.rowY(false, rowLane)
    width: TextClip.itemWidth(changing ? temporaryLength : clipData.length, timeScale)
    height: canvas.rowHeight(false, rowLane)
    radius: 4
    clip: true
    color: Program.editor.preferences.timelineColor(colorKind, labelColor, selected, canvas.clipTheme)
    border.color: selected ? canvas.captionSelectionEdge : canvas.captionNormalEdge
    border.width: selected ? 2 : 1
    opacity: TextClip.opacity(ghost.dragging === true, selected, aggregated, clipEnabled)

    function openMenu(x, y) {
        if (!made.menuObject)
            made.menuObject = menuComponent.createObject(item)
        var point = clipDrag.mapToItem(Overlay.overlay, x, y)
        made.menuObject.popup(Overlay.overlay, point.x, point.y)
    }

    function openDialog() {
        if (!made.dialogObject)
            made.dialogObject = dialogComponent.createObject(item)
        made.dialogObject.parent = Overlay.overlay
        made.dialogObject.open()
    }

    // The menu and the dialog, made the first time they are asked for and owned by the clip.
    QtObject {
        id: made

        property var menuObject: null
        property var dialogObject: null
    }

    Text {
        objectName: "textClipLabel"
        x: TextClip.labelX(item.timeline.contentX, item.x, item.width)
        anchors.verticalCenter: parent.verticalCenter
        width: TextClip.labelWidth(item.width, item.timeline.width)
        visible: TextClip.labelShown(item.width)
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        font.pixelSize: Tone.px(11)
        color: Tone.color("#f5e4bd")
        text: TextClip.labelText(item.operation, item.operationBusy, item.graphic, item.clipData.text)
    }

    ClipDragArea {
        id: clipDrag
        objectName: "textClipDragArea"
        ghost: item.ghost
        textClipId: item.clipData.id
        textDelegateId: item.clipData.id
        contentStart: item.clipData.start
        textResolver: function(x, y) {
            return Program.editor.textIdAt(TextClip.pressTime(item.clipData.start, x, item.timeScale), item.clipData.lane,
                                   TextClip.pressTolerance(item.aggregated, item.timeScale))
        }
        rowGeometry: function(audio, lane) {
            return { y: item.canvas.rowY(audio, lane), height: item.canvas.rowHeight(audio, lane) }
        }
        enabled: !Program.editor.busy && !item.operationBusy
        cursorShape: item.laneLocked ? Qt.ForbiddenCursor : Qt.SizeAllCursor
        onContextRequested: (x, y) => item.openMenu(x, y)
        onDoubleClicked: {
            Program.editor.selectTextClip(textClipId)
            if (!item.graphic)
                item.openDialog()
        }
    }

    // Made only while the clip has markers: a repeater of at most one, bound to this file.
    Repeater {
        model: (item.clipData.markers || []).length > 0 ? 1 : 0

        ClipMarkerStrip {
            z: 60
            clipData: item.clipData
            timeScale: item.timeScale
            locked: item.laneLocked || Program.editor.busy
        }
    }

    // Made only while the inspector's effects page can select an effect of the clip.
    Repeater {
        model: item.canvas.effectPageActive ? 1 : 0

        ClipEffectStrip {
            z: 65
            clipData: item.clipData
            timeScale: item.timeScale
            timelineView: item.canvas.timelineView
            pageActive: item.canvas.effectPageActive
            locked: item.laneLocked || item.operationBusy
        }
    }

    component Separator: MenuSeparator {
        contentItem: Rectangle {
            implicitHeight: 1
            color: Tone.controlHover
        }
    }

    // One edge of the clip: the trim shows locally while held and is committed once on release.
    component TrimHandle: MouseArea {
        required property bool trimsLeft
        property real pressX: 0
        property real pressStart: 0
        property real pressLength: 0

        width: 7
        height: item.height
        z: 4
        visible: item.aggregated !== true
        enabled: item.trimmable === true
        preventStealing: true
        cursorShape: Qt.SizeHorCursor

        onPressed: mouse => {
            var clip = item.clipData
            Program.editor.setTextDragHold(clip.id)
            Program.editor.selectTextClip(clip.id)
            pressX = mapToItem(item.canvas, mouse.x, 0).x
            pressStart = clip.start
            pressLength = clip.length
            item.temporaryStart = pressStart
            item.temporaryLength = pressLength
        }
        onPositionChanged: mouse => {
            if (!pressed)
                return
            var delta = TextClip.trimDelta(mapToItem(item.canvas, mouse.x, 0).x, pressX, item.timeScale)
            var trimmed = trimsLeft ? TextClip.trimLeft(pressStart, pressLength, delta)
                                    : TextClip.trimRight(pressStart, pressLength, delta)
            item.temporaryStart = trimmed.start
            item.temporaryLength = trimmed.length
        }
        onReleased: {
            Program.editor.updateTextClip(item.clipData.id, TextClip.trimCommit(item.temporaryStart, item.temporaryLength))
            Program.editor.setTextDragHold("")
        }
        onCanceled: Program.editor.setTextDragHold("")
    }

    TrimHandle {
        id: leftTrim
        objectName: "textLeftTrim"
        trimsLeft: true
        x: 0
    }

    TrimHandle {
        id: rightTrim
        objectName: "textRightTrim"
        trimsLeft: false
        x: item.width - width
    }

    Component {
        id: menuComponent

        DarkMenu {
            id: menu

            readonly property var info: Program.editor.selectionInfo
            readonly property bool locked: info.locked === true
            readonly property var labelColors: TimelineColors.clipLabels

            objectName: "textClipContextMenu"

            DarkMenuItem {
                objectName: "mentionTextClip"
                text: qsTr("在剪辑助手中提及")
                onTriggered: Program.editor.agent.mention("clip", item.clipData.id, TextClip.mentionLabel(item.clipData))
            }

            Item {
                objectName: "textClipLabelColors"
                implicitWidth: 260
                implicitHeight: 42
                width: Math.max(0, menu.width - 12)
                height: 42

                Row {
                    anchors.centerIn: parent
                    spacing: 5

                    Repeater {
                        model: menu.labelColors

                        Rectangle {
                            required property string modelData
                            required property int index
                            readonly property var current: (Program.editor.clipLabelColors || {})[item.clipData.id]

                            objectName: "textClipLabelColor-" + index
                            width: 26
                            height: 26
                            radius: 5
                            color: modelData === "" ? Tone.fieldHover : modelData
                            border.color: (current || "") === modelData ? "white" : "#73808d"
                            border.width: 1
                            enabled: !menu.locked
                            opacity: enabled ? 1 : 0.45

                            Text {
                                anchors.centerIn: parent
                                visible: parent.modelData === ""
                                text: "↺"
                                color: Tone.text
                                font.pixelSize: Tone.px(13)
                            }

                            TapHandler {
                                onTapped: {
                                    Program.editor.setClipLabelColor(item.clipData.id, parent.modelData)
                                    menu.close()
                                }
                            }
                        }
                    }
                }
            }

            DarkMenuItem {
                objectName: "editTimelineText"
                text: qsTr("编辑文字")
                layoutVisible: !item.graphic
                enabled: !menu.locked
                onTriggered: item.openDialog()
            }

            DarkMenuItem {
                objectName: "copyTextClips"
                text: qsTr("复制    Ctrl+C")
                onTriggered: Program.editor.selectionAction("copy")
            }

            DarkMenuItem {
                objectName: "cutTextClips"
                text: qsTr("剪切    Ctrl+X")
                enabled: !menu.locked
                onTriggered: Program.editor.selectionAction("cut")
            }

            DarkMenuItem {
                objectName: "copyTextClipProperties"
                text: qsTr("复制属性    Ctrl+Shift+C")
                onTriggered: Program.editor.selectionAction("copyProperties")
            }

            DarkMenuItem {
                objectName: "pasteTextClipProperties"
                text: qsTr("粘贴属性")
                enabled: !menu.locked && Program.editor.canPasteProperties
                onTriggered: Program.editor.selectionAction("pasteProperties")
            }

            DarkMenuItem {
                objectName: "deleteTextClips"
                text: qsTr("删除    Backspace / Delete")
                enabled: !menu.locked
                onTriggered: Program.editor.deleteSelected()
            }

            Separator {}

            DarkMenuItem {
                objectName: "createTextCompound"
                text: qsTr("新建复合片段（子草稿）    Alt+G")
                enabled: !menu.locked
                onTriggered: Program.editor.createCompound()
            }

            DarkMenuItem {
                objectName: "groupTextClips"
                text: qsTr("创建组合")
                enabled: !menu.locked && menu.info.count > 1
                onTriggered: Program.editor.selectionAction("group")
            }

            DarkMenuItem {
                objectName: "ungroupTextClips"
                text: qsTr("解除组合")
                layoutVisible: menu.info.grouped === true
                enabled: !menu.locked
                onTriggered: Program.editor.selectionAction("ungroup")
            }

            Separator {}

            DarkMenuItem {
                objectName: "disableTextClips"
                text: qsTr("停用 / 启用片段    V")
                enabled: !menu.locked
                onTriggered: Program.editor.selectionAction("disable")
            }
        }
    }

    Component {
        id: dialogComponent

        DarkDialog {
            id: dialog

            property string targetId: ""

            objectName: "timelineTextDialog"
            anchors.centerIn: parent
            modal: true
            title: qsTr("编辑文字")
            standardButtons: Dialog.Ok | Dialog.Cancel
            onAboutToShow: {
                var selected = Program.editor.selectedText || {}
                targetId = selected.id ? selected.id : clipDrag.textClipId
                input.text = TextClip.currentText(Program.editor.textClips, targetId, item.clipData.text)
            }
            onOpened: input.forceActiveFocus()
            onAccepted: Program.editor.updateTextClip(targetId, { text: input.text })

            TextArea {
                id: input
                objectName: "timelineTextInput"
                implicitWidth: 300
                implicitHeight: 110
                wrapMode: TextEdit.Wrap
                selectByMouse: true
                textFormat: TextEdit.PlainText
                color: Tone.color("#e8edf2")
                font.pixelSize: Tone.px(13)
                background: Rectangle {
                    radius: 6
                    color: Tone.color("#1b1f24")
                    border.color: Tone.lineBright
                }
            }
        }
    }
}
