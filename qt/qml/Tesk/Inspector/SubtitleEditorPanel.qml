pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tesk

// Every subtitle cue of the timeline in time order, each an editable text with its number, time
// span and buttons to add a cue after it or delete it; bulk actions over the cues the search
// matches (highlights, fillers, bilingual display, find and replace).
ColumnLayout {
    id: panel

    readonly property QtObject cues: Program.editor.subtitleListModel
    property string notice: ""
    readonly property bool bilingual: {
        var subtitle = Program.editor.selectedText.subtitle
        return subtitle !== undefined && subtitle !== null && subtitle.bilingual === true
    }

    objectName: "subtitleEditorPanel"
    spacing: 6

    function apply(action, query, value) {
        var count = Number(Program.editor.subtitleAction(action, query || "", value || ""))
        notice = count > 0 ? qsTr("已更新 %n 条字幕", "", count)
                           : qsTr("没有可修改的字幕，请检查搜索条件、原文和轨道锁定状态。")
        return count
    }

    function selectCue(id, start, length) {
        Program.editor.selectTextClip(id)
        var position = Program.editor.timelinePosition
        if (position < start || position >= start + length)
            Program.editor.seekTimeline(start)
    }

    function secondsText(ms) {
        return (Number(ms) / 1000).toFixed(2)
    }

    Component.onDestruction: {
        if (cues)
            cues.search = ""
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 4

        TextField {
            id: search
            objectName: "subtitleSearch"
            Layout.fillWidth: true
            Layout.minimumWidth: 20
            implicitHeight: 28
            placeholderText: qsTr("搜索字幕")
            selectByMouse: true
            color: Tone.label
            font.pixelSize: Tone.px(11)
            onTextEdited: {
                if (panel.cues)
                    panel.cues.search = text
            }
            background: Rectangle {
                radius: 6
                color: Tone.editArea
                border.color: search.activeFocus ? Tone.accent : Tone.editAreaLine
            }
        }

        InspectorActionButton {
            objectName: "subtitleHighlightButton"
            Layout.preferredWidth: 28
            text: "✦"
            ToolTip.visible: hovered
            ToolTip.delay: 500
            ToolTip.text: qsTr("自动划重点：突出每句字幕的重点词")
            onClicked: panel.apply("highlight", search.text, "")

            TapHandler {
                acceptedButtons: Qt.RightButton
                onTapped: highlightMenu.popup()
            }

            DarkMenu {
                id: highlightMenu
                objectName: "subtitleHighlightMenu"

                DarkMenuItem {
                    objectName: "clearSubtitleHighlights"
                    text: qsTr("清除重点")
                    onTriggered: panel.apply("clearHighlights", search.text, "")
                }
            }
        }

        InspectorActionButton {
            objectName: "subtitleFillersButton"
            Layout.preferredWidth: 28
            text: "≋"
            ToolTip.visible: hovered
            ToolTip.delay: 500
            ToolTip.text: qsTr("去水词：清除独立的语气停顿词，保留字幕时间")
            onClicked: panel.apply("fillers", search.text, "")
        }

        InspectorActionButton {
            objectName: "subtitleBilingualButton"
            Layout.preferredWidth: 34
            checkable: true
            checked: panel.bilingual
            text: "AB"
            ToolTip.visible: hovered
            ToolTip.delay: 500
            ToolTip.text: qsTr("双语字幕：同时显示译文与已有原文")
            onClicked: {
                panel.apply("bilingual", search.text, "")
                checked = Qt.binding(function() { return panel.bilingual })
            }
        }

        InspectorActionButton {
            id: replaceButton
            objectName: "subtitleReplaceButton"
            Layout.preferredWidth: 28
            text: "⇄"
            ToolTip.visible: hovered
            ToolTip.delay: 500
            ToolTip.text: qsTr("查找替换")
            onClicked: replacePopup.visible ? replacePopup.close() : replacePopup.open()
        }
    }

    Popup {
        id: replacePopup
        objectName: "subtitleReplacePopup"

        parent: replaceButton
        y: replaceButton.height + 4
        width: Math.max(240, panel.width)
        x: Math.min(0, panel.width - replaceButton.mapToItem(panel, 0, 0).x - width)
        padding: 10
        modal: false
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
        enter: Transition {}
        exit: Transition {}

        background: Rectangle {
            radius: 8
            color: Tone.popup
            border.color: Tone.popupLine
        }

        PopupHoverGuard {
            popup: replacePopup
            anchor: replaceButton
        }

        contentItem: SubtitleReplaceForm {
            searchText: search.text
            onReplaceAsked: (action, query, value) => panel.apply(action, query, value)
        }
    }

    Text {
        objectName: "subtitleNotice"
        visible: text !== ""
        Layout.fillWidth: true
        text: panel.notice
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Tone.color("#9bb1a6")
        font.pixelSize: Tone.px(10)
    }

    ListView {
        id: list
        objectName: "subtitleEditorList"
        Layout.fillWidth: true
        Layout.fillHeight: true
        clip: true
        spacing: 5
        reuseItems: true
        model: panel.cues
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        Text {
            objectName: "subtitleEditorEmpty"
            visible: list.count === 0
            anchors.centerIn: parent
            text: qsTr("没有匹配的字幕")
            color: Tone.color("#8c9cad")
            font.pixelSize: Tone.px(11)
        }

        delegate: Rectangle {
            id: row

            required property string cueId
            required property string cueText
            required property var cueStart
            required property var cueLength
            required property int cueNumber
            required property string cueSource
            required property bool cueLocked
            readonly property bool shown: (Program.editor.renderedTextIds || []).indexOf(cueId) >= 0
            readonly property bool selected: (Program.editor.selectedTextIds || []).indexOf(cueId) >= 0
            readonly property bool editable: !cueLocked && !Program.editor.busy
            property string editingId: ""

            width: list.width
            height: Math.max(66, box.height + 30)
            radius: 6
            color: shown ? Tone.color("#2b463c") : selected ? Tone.color("#293744") : Tone.panelRaised
            border.color: selected ? Tone.accent : shown ? Tone.color("#567c69") : Tone.color("#36414e")

            ListView.onReused: editingId = ""

            MouseArea {
                anchors.fill: parent
                onClicked: panel.selectCue(row.cueId, Number(row.cueStart), Number(row.cueLength))
            }

            Text {
                x: 7
                y: 8
                width: 24
                text: String(row.cueNumber)
                color: row.selected ? Tone.color("#aceacf") : Tone.color("#90a0b4")
                font.pixelSize: Tone.px(11)
            }

            TextArea {
                id: box
                objectName: "subtitleEditor-" + row.cueId
                x: 33
                y: 3
                width: Math.max(30, row.width - 67)
                height: Math.max(40, contentHeight + topPadding + bottomPadding)
                text: row.cueText
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.Wrap
                selectByMouse: true
                readOnly: !row.editable
                color: Tone.editAreaText
                selectionColor: Tone.selection
                selectedTextColor: Tone.white
                font.pixelSize: Tone.px(12)
                hoverEnabled: true
                ToolTip.visible: hovered && row.cueSource !== ""
                ToolTip.text: row.cueSource
                background: Rectangle {
                    radius: 5
                    color: box.activeFocus ? Tone.color("#18232b") : "transparent"
                }
                onActiveFocusChanged: {
                    if (activeFocus) {
                        row.editingId = row.cueId
                        panel.selectCue(row.cueId, Number(row.cueStart), Number(row.cueLength))
                        return
                    }
                    if (row.editingId === "")
                        return
                    var id = row.editingId
                    row.editingId = ""
                    Program.editor.updateTextClip(id, { text: text })
                    text = Qt.binding(function() { return row.cueText })
                }
                onTextChanged: {
                    if (activeFocus && row.editingId !== "" && text.trim() !== "")
                        Program.editor.updateTextClip(row.editingId, { text: text }, false)
                }
                Keys.onPressed: event => {
                    if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter) && !(event.modifiers & Qt.ShiftModifier)) {
                        event.accepted = true
                        box.focus = false
                    }
                }
            }

            Text {
                x: 36
                y: row.height - 18
                text: panel.secondsText(row.cueStart) + " – " + panel.secondsText(Number(row.cueStart) + Number(row.cueLength)) + " s"
                color: Tone.color("#7f91a2")
                font.pixelSize: Tone.px(9)
            }

            Row {
                anchors.right: parent.right
                anchors.rightMargin: 4
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2

                InspectorActionButton {
                    objectName: "insertSubtitle-" + row.cueId
                    width: 25
                    height: 25
                    padding: 0
                    enabled: row.editable
                    text: "+"
                    ToolTip.visible: hovered
                    ToolTip.delay: 500
                    ToolTip.text: qsTr("新增字幕")
                    onClicked: Program.editor.insertSubtitleAfter(row.cueId)
                }

                InspectorActionButton {
                    objectName: "deleteSubtitle-" + row.cueId
                    width: 25
                    height: 25
                    padding: 0
                    enabled: row.editable
                    text: "×"
                    ToolTip.visible: hovered
                    ToolTip.delay: 500
                    ToolTip.text: qsTr("删除字幕")
                    onClicked: Program.editor.deleteSubtitle(row.cueId)
                }
            }
        }
    }
}
