pragma Singleton
import QtQml

// Where the program's file dialogs open. Every dialog starts in the folder of the last file a
// user took in any of them, so importing a batch, its subtitles and a LUT one after another
// stays in one place; before the first pick, in the user's videos folder when it exists, else in
// the home folder. Kept for the run of the program.
// It imports no module of ours: a singleton of the module that imported it would need the
// module's other singletons, and they it (app/ProgramObjects.h `setProgramFolders` sets the
// user's folders here).
QtObject {
    id: folders

    // The folder of the last file taken; empty until a dialog was accepted.
    property url last: ""
    property url home
    // Empty when the user has no videos folder.
    property url videos

    function start() {
        if (String(folders.last).length > 0)
            return folders.last
        return String(folders.videos).length > 0 ? folders.videos : folders.home
    }

    // Remembers the folder a taken file lies in (a folder url itself for a folder dialog).
    function rememberFile(fileUrl) {
        var text = String(fileUrl || "")
        var cut = text.replace(/\/+$/, "").lastIndexOf("/")
        if (text.indexOf("file:") === 0 && cut > "file://".length)
            folders.last = text.substring(0, cut)
    }

    function rememberFolder(folderUrl) {
        if (String(folderUrl || "").indexOf("file:") === 0)
            folders.last = folderUrl
    }
}
