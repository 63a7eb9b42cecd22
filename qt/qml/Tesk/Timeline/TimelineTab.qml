import QtQuick
import QtQuick.Controls
import Tesk
import "TimelineToolbarLook.js" as Look

// One tab of the timeline strip: switches to its timeline, renames it in place and offers new,
// rename, duplicate, delete and pin from its menu. A rename is sent once, when it ends with a
// changed name; Escape drops it.
Rectangle {
    id: tab

    // The timeline's entry of editor.timelines.
    property var modelData: ({})
    property bool renaming: false
    readonly property bool editable: !Program.editor.busy && !Program.editor.recording
    readonly property string timelineId: modelData.id || ""
    readonly property bool active: Program.editor.activeTimelineId === timelineId
    readonly property string title: Look.tabTitle(modelData.pinned === true, modelData.displayName || "")
    readonly property int timelineCount: Program.editor.timelines.length
    readonly property alias menu: tabMenu
    readonly property alias field: renameField

    objectName: "timelineTab-" + timelineId
    width: Look.tabWidth(titleMetrics.advanceWidth)
    height: 28
    radius: 5
    color: active ? Tone.color("#345346") : Tone.color("#252b33")
    border.color: active ? Tone.accent : Tone.tabLine

    function beginRename() {
        if (!editable)
            return
        renameField.text = modelData.displayName || ""
        renaming = true
        renameField.forceActiveFocus()
        renameField.selectAll()
    }

    function finishRename(save) {
        if (!renaming)
            return
        var name = renameField.text
        renaming = false
        if (save && name !== (modelData.displayName || ""))
            Program.editor.manageTimeline(timelineId, "rename", name)
    }

    TextMetrics {
        id: titleMetrics
        font: titleText.font
        text: tab.title
    }

    Text {
        id: titleText
        x: 9
        width: Math.max(0, menuButton.x - x)
        height: tab.height
        visible: !tab.renaming
        text: tab.title
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
        color: Tone.color("#dfebe6")
        font.pixelSize: Tone.px(11)
    }

    MouseArea {
        objectName: "timelineTabArea-" + tab.timelineId
        width: Math.max(0, tab.width - 26)
        height: tab.height
        enabled: tab.editable && !tab.renaming
        onClicked: Program.editor.switchTimeline(tab.timelineId)
        onDoubleClicked: tab.beginRename()
    }

    TextField {
        id: renameField
        objectName: "timelineRename-" + tab.timelineId
        width: menuButton.x
        height: 26
        anchors.verticalCenter: parent.verticalCenter
        visible: tab.renaming
        maximumLength: 120
        selectByMouse: true
        font.pixelSize: Tone.px(11)
        color: Tone.color("#dfebe6")
        leftPadding: 8
        rightPadding: 4
        topPadding: 0
        bottomPadding: 0
        verticalAlignment: TextInput.AlignVCenter
        background: Rectangle {
            radius: 4
            color: Tone.color("#17231e")
            border.color: Tone.accent
        }
        onAccepted: tab.finishRename(true)
        onActiveFocusChanged: {
            if (!activeFocus)
                tab.finishRename(true)
        }
        Keys.onEscapePressed: tab.finishRename(false)
    }

    // A press anywhere else in the window ends the rename with the name typed.
    Connections {
        target: Program.editor
        enabled: tab.renaming
        function onEditorPointerPressed(x, y) {
            var window = renameField.Window.window
            var point = window ? renameField.mapFromItem(window.contentItem, x, y) : Qt.point(-1, -1)
            if (Look.outside(point, renameField.width, renameField.height))
                tab.finishRename(true)
        }
    }

    Button {
        id: menuButton
        objectName: "timelineMenu-" + tab.timelineId
        x: tab.width - width - 1
        anchors.verticalCenter: parent.verticalCenter
        width: 26
        height: 26
        padding: 0
        focusPolicy: Qt.NoFocus
        hoverEnabled: true
        enabled: tab.editable
        text: "⌄"
        font.pixelSize: Tone.px(12)
        ToolTip.visible: hovered
        ToolTip.text: qsTr("时间线操作")
        contentItem: Text {
            text: menuButton.text
            font: menuButton.font
            color: menuButton.enabled ? Tone.color("#dfebe6") : Tone.disabled
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
        background: Rectangle {
            radius: 4
            color: menuButton.hovered ? Tone.color("#45564e") : "transparent"
        }
        onClicked: tabMenu.toggleFrom(menuButton)
    }

    DarkMenu {
        id: tabMenu
        objectName: "timelineContextMenu-" + tab.timelineId

        DarkMenuItem {
            objectName: "timelineNew"
            text: qsTr("新建")
            enabled: Look.canAddTimeline(tab.timelineCount)
            onTriggered: Program.editor.addTimeline()
        }

        DarkMenuItem {
            objectName: "timelineRenameAction"
            text: qsTr("重命名")
            // Once the menu has closed, so that it cannot take the focus back.
            onTriggered: Qt.callLater(tab.beginRename)
        }

        DarkMenuItem {
            objectName: "timelineDuplicate"
            text: qsTr("复制")
            enabled: Look.canAddTimeline(tab.timelineCount)
            onTriggered: Program.editor.manageTimeline(tab.timelineId, "duplicate")
        }

        DarkMenuItem {
            objectName: "timelineDelete"
            text: qsTr("删除")
            enabled: Look.canDeleteTimeline(tab.timelineCount)
            onTriggered: Program.editor.manageTimeline(tab.timelineId, "delete")
        }

        DarkMenuItem {
            objectName: "timelinePin"
            text: tab.modelData.pinned === true ? qsTr("取消置顶") : qsTr("置顶")
            onTriggered: Program.editor.manageTimeline(tab.timelineId, "pin")
        }
    }
}
