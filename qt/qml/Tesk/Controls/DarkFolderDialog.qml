import QtQuick
import QtQuick.Dialogs
import Tesk
import "QtDialogLook.js" as QtDialogLook

// Qt's folder dialog under the window's dark palette, its path bar included: every folder dialog
// of the program is this one.
FolderDialog {
    id: dialog

    onVisibleChanged: {
        if (visible)
            QtDialogLook.darkenDialogOf(dialog.parentWindow, Tone.backdrop,
                                        { highlight: Tone.accentDeep, text: Tone.textBright })
    }
}
