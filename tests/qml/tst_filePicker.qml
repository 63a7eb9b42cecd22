import QtQuick
import QtQuick.Controls
import QtTest
import Tesk
import "Find.js" as Find
import "qrc:/qt/qml/Tesk/Controls/FilePicking.js" as FilePicking

Item {
    id: root
    width: 1100
    height: 760

    FilePickerDialog {
        id: picker
        parent: root
        title: "导入"
        nameFilters: ["头文件 (*.h)", "所有文件 (*)"]
    }

    SignalSpy {
        id: acceptedSpy
        target: picker
        signalName: "accepted"
    }

    TestCase {
        name: "FilePicker"
        when: windowShown

        readonly property var rows: [
            { url: "file:///f/sub", folder: true },
            { url: "file:///f/a.mp4", folder: false },
            { url: "file:///f/b.mp4", folder: false },
            { url: "file:///f/c.png", folder: false },
            { url: "file:///f/d.wav", folder: false }
        ]

        function pickedAfter(clicks) {
            var state = { picked: {}, anchor: -1, files: [] }
            for (var i = 0; i < clicks.length; ++i)
                state = FilePicking.picked(rows, state.picked, state.anchor, clicks[i][0], clicks[i][1])
            return state.files
        }

        function test_clicksPickAsFileListsDo_data() {
            var ctrl = Qt.ControlModifier
            var shift = Qt.ShiftModifier
            return [
                { tag: "a click picks one", clicks: [[1, 0], [2, 0]], files: ["file:///f/b.mp4"] },
                { tag: "Ctrl+click adds", clicks: [[1, 0], [3, ctrl]], files: ["file:///f/a.mp4", "file:///f/c.png"] },
                { tag: "Ctrl+click takes away", clicks: [[1, 0], [2, ctrl], [1, ctrl]], files: ["file:///f/b.mp4"] },
                { tag: "Shift+click picks the run", clicks: [[1, 0], [3, shift]],
                  files: ["file:///f/a.mp4", "file:///f/b.mp4", "file:///f/c.png"] },
                { tag: "a run upwards", clicks: [[4, 0], [2, shift]],
                  files: ["file:///f/b.mp4", "file:///f/c.png", "file:///f/d.wav"] },
                { tag: "a run leaves out the folder", clicks: [[3, 0], [0, shift]],
                  files: ["file:///f/a.mp4", "file:///f/b.mp4", "file:///f/c.png"] },
                { tag: "Ctrl+Shift adds a run", clicks: [[1, 0], [3, ctrl], [4, ctrl | shift]],
                  files: ["file:///f/a.mp4", "file:///f/c.png", "file:///f/d.wav"] },
                { tag: "a folder is never picked", clicks: [[0, 0]], files: [] },
                { tag: "Ctrl+A picks every file", clicks: [[-1, ctrl]],
                  files: ["file:///f/a.mp4", "file:///f/b.mp4", "file:///f/c.png", "file:///f/d.wav"] },
                // A row whose delegate is on its way out answers -1; a list read again may be
                // shorter than the row a click landed on. Neither picks every file nor none.
                { tag: "a row on its way out keeps the picks", clicks: [[2, 0], [-1, 0]],
                  files: ["file:///f/b.mp4"] },
                { tag: "a row past the list keeps the picks", clicks: [[1, 0], [3, ctrl], [7, 0], [9, shift]],
                  files: ["file:///f/a.mp4", "file:///f/c.png"] }
            ]
        }

        function test_clicksPickAsFileListsDo(data) {
            compare(pickedAfter(data.clicks), data.files)
        }

        function test_filtersAndPaths() {
            compare(FilePicking.globs("媒体文件 (*.mp4 *.png)"), ["*.mp4", "*.png"])
            compare(FilePicking.globs("所有文件 (*)"), ["*"])
            compare(FilePicking.globs("no pattern"), ["*"])
            compare(FilePicking.globs(undefined), ["*"])
            compare(FilePicking.folderUrl("/home/me/视频 #1"), "file:///home/me/%E8%A7%86%E9%A2%91%20%231")
            compare(FilePicking.localPath(FilePicking.folderUrl("/home/me/视频 #1")), "/home/me/视频 #1")
            compare(FilePicking.folderUrl("C:\\Users\\me"), "file:///C:/Users/me")
            compare(FilePicking.folderUrl("~", "file:///home/me"), "file:///home/me")
            compare(FilePicking.folderUrl("~/视频", "file:///home/me/"), "file:///home/me/%E8%A7%86%E9%A2%91")
            compare(FilePicking.folderUrl("~other", "file:///home/me"), "file://~other", "only ~ and ~/ are the home folder")
            compare(FilePicking.sizeText(0), "0 KB")
            compare(FilePicking.sizeText(38 * 1024), "38 KB")
            compare(FilePicking.sizeText(200), "1 KB", "a small file is not nothing")
            compare(FilePicking.sizeText(1048576 * 21.2), "21.2 MB")
            compare(FilePicking.localPath("file:///C:/Users/me"), "C:/Users/me")
            compare(FilePicking.parentFolder("file:///home/me/clips"), "file:///home/me")
            compare(FilePicking.parentFolder("file:///home/me/clips/"), "file:///home/me")
            compare(FilePicking.parentFolder("file:///home"), "file:///")
            compare(FilePicking.parentFolder("file:///"), "")
            compare(FilePicking.parentFolder("file:///C:/Users"), "file:///C:")
            compare(FilePicking.parentFolder("file:///C:"), "")
        }

        function indexOf(name) {
            for (var i = 0; i < picker.folderModel.count; ++i) {
                if (picker.folderModel.get(i, "fileName") === name)
                    return i
            }
            return -1
        }

        // The names the folder lists from one name to another, both included.
        function namesFrom(first, last) {
            var names = []
            for (var i = indexOf(first); i >= 0 && i <= indexOf(last); ++i)
                names.push(picker.folderModel.get(i, "fileName"))
            return names
        }

        function row(name) {
            return Find.child(picker.contentItem, "filePickerRow-" + name)
        }

        function openPicker() {
            picker.currentFolder = String(Qt.resolvedUrl(".")).replace(/\/$/, "")
            picker.open()
            tryCompare(picker, "opened", true)
            tryVerify(function() { return row("TestCursor.h") !== null && row("FakeClipRows.h") !== null })
            waitForRendering(picker.contentItem)
        }

        function cleanup() {
            picker.close()
            tryCompare(picker, "visible", false)
            picker.selectedNameFilterIndex = 0
            acceptedSpy.clear()
        }

        // The case a single-file dialog failed: Ctrl+click and Shift+click pick several files, and
        // the Open button hands them all over.
        function test_severalFilesArePickedAndHandedOver() {
            openPicker()
            compare(Find.child(picker.contentItem, "filePickerPath").text.replace(/\/$/, ""),
                    FilePicking.localPath(Qt.resolvedUrl(".")).replace(/\/$/, ""))
            var open = picker.standardButton(Dialog.Open)
            verify(!open.enabled, "nothing picked, nothing to open")
            mouseClick(row("ControllerMembers.h"))
            mouseClick(row("TestCursor.h"), 5, 5, Qt.LeftButton, Qt.ControlModifier)
            compare(picker.selectedFiles.length, 2)
            verify(row("TestCursor.h").chosen)
            verify(!row("FakeClipRows.h").chosen)
            mouseClick(row("TestSubtitles.h"), 5, 5, Qt.LeftButton, Qt.ShiftModifier)
            compare(picker.selectedFiles.length, namesFrom("TestCursor.h", "TestSubtitles.h").length,
                    "the run from the last click")
            verify(!row("ControllerMembers.h").chosen, "the run replaced the earlier picks")
            mouseClick(row("ControllerMembers.h"), 5, 5, Qt.LeftButton, Qt.ControlModifier | Qt.ShiftModifier)
            const all = namesFrom("ControllerMembers.h", "TestSubtitles.h")
            verify(all.length >= 4)
            compare(picker.selectedFiles.length, all.length)
            verify(open.enabled)
            mouseClick(open)
            compare(acceptedSpy.count, 1)
            var names = picker.selectedFiles.map(function(url) { return String(url).split("/").pop() })
            compare(names, all)
        }

        function test_aDoubleClickTakesOneFileAndAFilterChangeDropsThePicks() {
            openPicker()
            mouseClick(row("TestCursor.h"))
            compare(picker.selectedFiles.length, 1)
            picker.selectedNameFilterIndex = 1
            picker.clearPicks()
            tryVerify(function() { return indexOf("tst_filePicker.qml") >= 0 }, 60000, "every file is listed")
            compare(picker.selectedFiles, [])
            mouseDoubleClickSequence(row("FakeClipRows.h"))
            compare(acceptedSpy.count, 1)
            compare(picker.selectedFiles.length, 1)
            verify(String(picker.selectedFiles[0]).endsWith("/FakeClipRows.h"))
        }

        // Rows find their file by url, so a click that lands while the folder is read again takes
        // the file the row showed, and a file no longer listed takes nothing.
        function test_aClickTakesTheFileItsRowShowed() {
            openPicker()
            mouseClick(row("TestCursor.h"))
            verify(!picker.pickFile(Qt.resolvedUrl("gone-meanwhile.h"), Qt.NoModifier))
            compare(picker.selectedFiles.length, 1)
            verify(picker.pickFile(row("FakeClipRows.h").fileUrl, Qt.ControlModifier))
            compare(picker.selectedFiles.map(function(url) { return String(url).split("/").pop() }).sort(),
                    ["FakeClipRows.h", "TestCursor.h"])
        }

        function test_thePathBarAndTheUpButtonChangeTheFolder() {
            openPicker()
            var here = FilePicking.localPath(Qt.resolvedUrl(".")).replace(/\/$/, "")
            var up = Find.child(picker.contentItem, "filePickerUp")
            mouseClick(up)
            tryVerify(function() { return FilePicking.localPath(String(picker.currentFolder)) === here.replace(/\/qml$/, "") })
            tryVerify(function() { return indexOf("qml") >= 0 })
            Find.child(picker.contentItem, "filePickerList").positionViewAtIndex(indexOf("qml"), ListView.Center)
            tryVerify(function() { return row("qml") !== null })
            waitForRendering(picker.contentItem)
            mouseDoubleClickSequence(row("qml"))
            tryVerify(function() { return row("TestCursor.h") !== null })
            var path = Find.child(picker.contentItem, "filePickerPath")
            path.text = here.replace(/\/qml$/, "/support")
            path.accepted()
            tryVerify(function() { return row("FakeHttpServer.h") !== null })
        }
    }
}
