import QtQuick
import QtQuick.Controls
import Tesk

// Asks before closing the editor while an import or an export still runs.
DarkDialog {
    id: dialog

    required property Window window

    objectName: "closeEditorDialog"
    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    title: qsTr("关闭编辑窗口")
    width: Math.min(window.width - 80, 480)
    standardButtons: Dialog.Yes | Dialog.No

    onAccepted: {
        if (Program.editor.closeEditor())
            dialog.window.close()
    }

    Text {
        objectName: "closeMessage"
        width: dialog.availableWidth
        padding: 12
        wrapMode: Text.Wrap
        color: Tone.text
        font.pixelSize: Tone.px(12)
        text: Program.editor.busy ? qsTr("素材尚未读取完成，关闭将中断导入，已完成的编辑会自动保存。仍然关闭？")
            : Program.editor.exportJob.running ? qsTr("导出尚未完成，关闭将取消导出，工程会自动保存。")
            : qsTr("工程将自动保存。关闭后将返回工程列表。")
    }
}
