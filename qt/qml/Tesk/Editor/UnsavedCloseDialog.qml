import QtQuick
import QtQuick.Controls
import Tesk

// Asks whether to close without saving when a close could not save the project (a read-only
// place, a full disk): the editor stays open unless the user agrees to drop the changes.
DarkDialog {
    id: dialog

    required property Window window
    property string reason: ""

    objectName: "unsavedCloseDialog"
    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    title: qsTr("工程无法保存")
    width: Math.min(window.width - 80, 480)
    standardButtons: Dialog.Discard | Dialog.Cancel

    onDiscarded: {
        dialog.close()
        if (Program.editor.closeWithoutSaving())
            dialog.window.close()
    }

    Connections {
        target: Program.editor
        function onCloseSaveFailed(reason) {
            dialog.reason = reason
            dialog.open()
        }
    }

    Text {
        objectName: "unsavedCloseMessage"
        width: dialog.availableWidth
        padding: 12
        wrapMode: Text.Wrap
        color: Tone.text
        font.pixelSize: Tone.px(12)
        text: (dialog.reason.length > 0 ? qsTr(dialog.reason) : qsTr("工程保存失败。"))
            + "\n\n" + qsTr("不保存就关闭，上次保存之后的修改将会丢失。工程文件保持上次保存时的样子。")
    }
}
