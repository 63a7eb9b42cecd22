import QtQuick
import QtQuick.Dialogs
import Tesk
import "QtDialogLook.js" as QtDialogLook

// Qt's file dialog under the window's dark palette, its path bar included: every file dialog of
// the program is this one. It opens where the program's dialogs last took a file (`FileFolders`).
FileDialog {
    id: dialog

    onVisibleChanged: {
        if (visible) {
            dialog.currentFolder = FileFolders.start()
            QtDialogLook.darkenDialogOf(dialog.parentWindow, Tone.backdrop,
                                        { highlight: Tone.accentDeep, text: Tone.textBright })
        }
    }
    onAccepted: FileFolders.rememberFile(dialog.fileMode === FileDialog.OpenFiles ? dialog.selectedFiles[0] : dialog.selectedFile)
}
