import QtQuick
import QtQuick.Controls
import QtTest
import Tesk
import "Find.js" as Find
import "qrc:/qt/qml/Tesk/Library/AssetLibrary.js" as AssetLibrary

Item {
    id: root
    width: 500
    height: 700

    Component {
        id: browserComponent
        AssetBrowser {
            width: 440
            height: 660
            dragLayer: root
        }
    }

    // Four assets at the root, one made by the program, one inside folder "Alpha"; "Child" lies
    // inside "Alpha" too.
    readonly property var library: [
        { index: 0, id: "a0", name: "clip b", source: "file:///m/b.mp4", folder: "", imported: 4, created: 100,
          fileType: "mp4", duration: 5000, added: true },
        { index: 1, id: "a1", name: "song", source: "file:///m/song.mp3", folder: "", imported: 2, created: 100,
          fileType: "mp3", duration: 4500000, audioOnly: true },
        { index: 2, id: "a2", name: "photo", source: "file:///m/p.png", folder: "", imported: 3, created: 50,
          fileType: "png", duration: 0, stillImage: true },
        { index: 3, id: "a3", name: "clip a", source: "file:///m/a.mp4", folder: "", imported: 1, created: 0,
          fileType: "mp4", duration: 5000, missing: true },
        { index: 4, id: "a4", name: "clip generated", source: "file:///m/g.mp4", folder: "", imported: 5,
          fileType: "mp4", duration: 1000, internalGenerated: true },
        { index: 5, id: "a5", name: "inner clip", source: "file:///m/i.mp4", folder: "f1", imported: 6,
          fileType: "mp4", duration: 1000 }
    ]
    readonly property var folders: [
        { id: "f1", name: "Alpha", parent: "" },
        { id: "f2", name: "Clips", parent: "" },
        { id: "f3", name: "Child", parent: "f1" }
    ]

    TestCase {
        id: test
        name: "AssetBrowser"
        when: windowShown

        property var browser: null

        function init() {
            editor.reset()
            editor.assets = root.library
            editor.libraryFolders = root.folders
            browser = createTemporaryObject(browserComponent, root, { x: 20, y: 20 })
            verify(browser !== null)
            waitForRendering(browser)
        }

        // Deferred calls of a test run before its browser goes.
        function cleanup() {
            wait(0)
            wait(0)
        }

        function item(name) {
            var found = Find.child(browser, name)
            verify(found !== null, name)
            return found
        }

        function names(rows) {
            return rows.map(function(row) { return row.name })
        }

        // A press right after another one would arrive as a double click.
        function pause() {
            wait(Qt.styleHints.mouseDoubleClickInterval + 20)
        }

        function opened(menu) {
            tryCompare(menu, "opened", true)
            // The pointer stays over the menu, so its hover guard leaves it open.
            testCursor.moveTo(menu.contentItem.mapToGlobal(10, 10))
            return menu
        }

        // The drag proxy moves in the drag layer, outside the browser.
        function proxy() {
            var found = Find.child(root, "assetDragPreview")
            verify(found !== null)
            return found
        }

        function card(index) {
            return item("assetDrag-" + index)
        }

        // The cards follow the rows as they change while a new grid settles its lines (a card
        // bound to the rows on its own could be rewritten after the engine had let its context go).
        function test_cardsFollowRowsAsTheGridSettles() {
            for (var i = 0; i < 30; ++i) {
                var fresh = createTemporaryObject(browserComponent, root, { x: 20, y: 20 })
                Find.child(fresh, "assetGrid").cacheBuffer = 0
                waitForRendering(fresh)
                fresh.descending = true
                fresh.mediaTypes = ["audio"]
                fresh.mediaTypes = AssetLibrary.allKinds.slice()
                fresh.descending = false
                waitForRendering(fresh)
                var shown = fresh.rows.map(function(row) {
                    var found = Find.child(fresh, row.folderCard ? "assetFolder-" + row.folderId : "assetCard-" + row.index)
                    return found !== null && found.visible
                })
                compare(shown.length, 6)
                compare(shown.indexOf(false), -1, "every row has its card")
                fresh.destroy()
                wait(0)
            }
        }

        function test_eachCategoryHostsItsPage_data() {
            return [
                { tag: "video library", id: 0, sub: 1, page: "mediaLibrary-video" },
                { tag: "audio library", id: 1, sub: 0, page: "mediaLibrary-audio" },
                { tag: "generate audio", id: 1, sub: 1, page: "musicGenerationPanel" },
                { tag: "text", id: 2, page: "resourceLibrary-text" },
                { tag: "stickers", id: 3, page: "resourceLibrary-sticker" },
                { tag: "transitions", id: 5, page: "resourceLibrary-transition" },
                { tag: "captions", id: 6, page: "subtitlePanel" },
                { tag: "filters", id: 7, page: "filterLibrary" },
                { tag: "adjust", id: 8, page: "adjustmentLibraryPanel" },
                { tag: "code animation", id: 9, page: "codeAnimationLibrary" }
            ]
        }

        function test_eachCategoryHostsItsPage(data) {
            browser.categoryIndex = data.id
            if (data.id === 0)
                browser.materialPage = data.sub
            else if (data.id === 1)
                mouseClick(item("audioLibraryTab-" + data.sub))
            tryVerify(function() { return Find.child(browser, data.page) !== null }, 60000, data.page)
            var page = item(data.page)
            verify(page.visible)
            verify(page.width > 0 && page.height > 0)
            verify(!item("assetMediaPane").visible)
            var pages = item("assetPages")
            var shown = 0
            for (var i = 0; i < pages.children.length; ++i)
                shown += pages.children[i].visible ? 1 : 0
            compare(shown, 1, "one page at a time")
            if (data.id === 6) {
                var inPanel = page.mapToItem(browser, 0, 0)
                compare(inPanel.x, 0, "the caption page is flush with the panel")
                compare(inPanel.x + page.width, browser.width)
                compare(inPanel.y + page.height, browser.height)
            }
        }

        function test_categoriesShowTheirPages() {
            compare(browser.categoryIds, [0, 1, 2, 3, 5, 6, 7, 8, 9])
            verify(item("assetGrid").visible)
            verify(item("libraryToolbar").visible)
            mouseClick(item("assetCategory5"))
            compare(browser.categoryIndex, 6)
            tryVerify(function() { return Find.child(browser, "subtitlePanel") !== null })
            verify(item("subtitlePanel").visible)
            verify(!item("assetMediaPane").visible)
            mouseClick(item("assetCategory7"))
            compare(browser.categoryIndex, 8)
            mouseClick(item("assetCategory4"))
            compare(browser.categoryIndex, 5)
            mouseClick(item("assetCategory7"))
            verify(item("adjustmentLibraryPanel").visible)
            verify(!item("subtitlePanel").visible, "one page at a time")
            mouseClick(item("assetCategory1"))
            compare(browser.categoryIndex, 1)
            verify(item("audioLibraryTabs").visible)
            mouseClick(item("audioLibraryTab-1"))
            tryVerify(function() { return Find.child(browser, "musicGenerationPanel") !== null })
            verify(item("musicGenerationPanel").visible)
            mouseClick(item("assetCategory0"))
            compare(browser.categoryIndex, 0)
            verify(!item("musicGenerationPanel").visible)
            verify(item("subtitlePanel") !== null, "a hidden page keeps its state")
            mouseClick(item("materialTab-1"))
            compare(browser.materialPage, 1)
            verify(!item("assetGrid").visible)
            mouseClick(item("materialTab-0"))
            verify(item("assetGrid").visible)
        }

        function test_categoryWithoutAPage() {
            browser.categoryIndex = 4
            compare(item("assetHeader").currentIndex, -1)
            verify(item("assetGrid").visible)
            verify(!item("assetFolderTree").visible)
            verify(!item("libraryToolbar").visible)
            compare(item("assetGrid").count, 0)
            compare(item("assetGridEmpty").text, "此分类暂未提供素材")
            browser.categoryIndex = 0
            editor.assets = []
            editor.libraryFolders = []
            compare(item("assetGridEmpty").text, "将图片、视频或音频文件拖到这里")
            verify(item("assetGridEmpty").visible)
        }

        function test_gridOrder_data() {
            return [
                { tag: "import time", key: 0, up: ["clip a", "song", "photo", "clip b"] },
                { tag: "creation time, ties by index", key: 1, up: ["clip a", "photo", "clip b", "song"],
                  down: ["song", "clip b", "photo", "clip a"] },
                { tag: "name", key: 2, up: ["clip a", "clip b", "photo", "song"], folders: ["Alpha", "Clips"] },
                { tag: "file type", key: 3, up: ["song", "clip b", "clip a", "photo"],
                  down: ["photo", "clip a", "clip b", "song"] },
                { tag: "duration", key: 4, up: ["photo", "clip b", "clip a", "song"],
                  down: ["song", "clip a", "clip b", "photo"] }
            ]
        }

        function test_gridOrder(data) {
            browser.sortKey = data.key
            var down = data.down || data.up.slice().reverse()
            for (var pass = 0; pass < 2; ++pass) {
                browser.descending = pass === 1
                var shown = names(browser.rows)
                var cards = shown.slice(0, 2)
                compare(shown.slice(2), pass === 0 ? data.up : down)
                // Folders come first in both directions.
                compare(cards.slice().sort(), ["Alpha", "Clips"])
                if (data.folders)
                    compare(cards, pass === 0 ? data.folders : data.folders.slice().reverse())
            }
            compare(Find.child(browser, "assetCard-4"), null, "a generated asset is never shown")
        }

        function test_sortMenuSetsTheKey() {
            mouseClick(item("assetSortButton"))
            var menu = opened(item("assetToolbarSortMenu"))
            verify(Find.child(menu, "assetToolbarSortMenu-0").checked)
            Find.child(menu, "assetToolbarSortMenu-4").triggered()
            compare(browser.sortKey, 4)
            verify(Find.child(menu, "assetToolbarSortMenu-4").checked)
            verify(!Find.child(menu, "assetToolbarSortMenu-0").checked)
            Find.child(menu, "assetToolbarSortMenu-descending").triggered()
            verify(browser.descending)
            verify(!Find.child(menu, "assetToolbarSortMenu-ascending").checked)
            menu.close()
        }

        function test_typeFilterAndSearch() {
            mouseClick(item("assetTypesButton"))
            var popup = item("assetToolbarFilterPopup")
            tryCompare(popup, "opened", true)
            testCursor.moveTo(popup.contentItem.mapToGlobal(10, 10))
            var all = Find.child(popup, "assetTypeFilter-all")
            verify(all.checked)
            mouseClick(all)
            compare(browser.mediaTypes, [])
            compare(browser.rows, [], "with every kind unticked the grid is empty")
            verify(!all.checked)
            mouseClick(all)
            compare(browser.mediaTypes.slice().sort(), ["audio", "folder", "image", "video"])
            verify(all.checked)
            mouseClick(Find.child(popup, "assetTypeFilter-video"))
            verify(!all.checked)
            compare(names(browser.rows).slice(2), ["song", "photo"])
            mouseClick(Find.child(popup, "assetTypeFilter-folder"))
            compare(names(browser.rows), ["song", "photo"])
            popup.close()
            browser.mediaTypes = AssetLibrary.allKinds.slice()

            // Trimmed and case-blind; sub-folders of the open folder match, their contents do not.
            mouseClick(item("assetSearch"))
            var typed = "  CLIP "
            for (var i = 0; i < typed.length; ++i)
                keyClick(typed[i])
            compare(browser.searchText, "  CLIP ")
            compare(names(browser.rows), ["Clips", "clip a", "clip b"])
        }

        function test_clickCtrlAndSmallMoves() {
            mouseClick(card(0))
            compare(browser.selectedIndices, [0])
            compare(editor.callsOf("selectAsset")[0].args, [0])
            tryVerify(function() { return editor.callsOf("previewAsset").length === 1 })
            compare(editor.callsOf("previewAsset")[0].args, [0])
            pause()
            mouseClick(card(2), 10, 10, Qt.LeftButton, Qt.ControlModifier)
            pause()
            mouseClick(card(3), 10, 10, Qt.LeftButton, Qt.ControlModifier)
            compare(browser.selectedIndices, [0, 2, 3])
            pause()
            // Ctrl+click on a selected card takes it out and still tells the editor.
            editor.calls = []
            mouseClick(card(2), 10, 10, Qt.LeftButton, Qt.ControlModifier)
            compare(browser.selectedIndices, [0, 3])
            compare(editor.callsOf("selectAsset")[0].args, [2])
            pause()
            mouseClick(card(2), 10, 10, Qt.LeftButton, Qt.ControlModifier)
            compare(browser.selectedIndices, [0, 3, 2])

            // Five pixels is still a click: the selection shrinks to the card.
            pause()
            var ghost = proxy()
            mousePress(card(3), 10, 10)
            mouseMove(card(3), 13, 12)
            verify(!ghost.dragging)
            mouseRelease(card(3), 13, 12)
            compare(browser.selectedIndices, [3])

            // Six pixels start a drag that carries the whole selection.
            pause()
            mouseClick(card(0), 10, 10, Qt.LeftButton, Qt.ControlModifier)
            compare(browser.selectedIndices, [3, 0])
            pause()
            mousePress(card(0), 10, 10)
            mouseMove(card(0), 14, 12)
            verify(ghost.dragging)
            compare(ghost.assetIndices, [3, 0])
            compare(ghost.folderIds, [])
            compare(ghost.moving, false)
            compare(ghost.label, "clip b 等 2 项")
            compare(browser.dragLabel("a %2 $& %1 b"), "a %2 $& %1 b 等 2 项", "a name is shown as written")
            var pointer = card(0).mapToItem(root, 14, 12)
            compare(ghost.x, pointer.x - 12)
            compare(ghost.y, pointer.y - 12)
            compare(ghost.Drag.keys, ["tesk-asset"])
            mouseRelease(card(0), 14, 12)
            verify(!ghost.dragging)
            compare(browser.selectedIndices, [3, 0], "a drag keeps the selection")
        }

        function test_audioDragIsColoured() {
            var ghost = proxy()
            mousePress(card(1), 10, 10)
            mouseMove(card(1), 20, 10)
            verify(ghost.dragging)
            verify(ghost.audioSource)
            compare(ghost.label, "song")
            mouseRelease(card(1), 20, 10)
        }

        function test_marqueeOnlyAdds() {
            var grid = item("assetGrid")
            var area = item("assetMarqueeArea")
            compare(grid.columns, 2)
            // Rows: Alpha, Clips | clip a, song | photo, clip b; the blank area lies below them.
            browser.chooseFolder("f1", false)
            pause()
            mousePress(area, 280, 300, Qt.LeftButton, Qt.ControlModifier)
            compare(editor.callsOf("endAssetPreview").length, 1)
            mouseMove(area, 278, 298, -1, Qt.LeftButton, Qt.ControlModifier)
            verify(!item("assetSelectionRectangle").visible, "nothing below 5 px")
            mouseMove(area, 130, 100, -1, Qt.LeftButton, Qt.ControlModifier)
            verify(item("assetSelectionRectangle").visible)
            compare(browser.selectedFolderIds, ["f1"])
            compare(browser.selectedIndices.slice().sort(), [0, 1, 2, 3])
            // Moving back keeps what the marquee once covered only while it still covers it.
            mouseMove(area, 130, 200, -1, Qt.LeftButton, Qt.ControlModifier)
            compare(browser.selectedIndices.slice().sort(), [0, 2])
            compare(browser.selectedFolderIds, ["f1"], "the remembered folder stays")
            mouseRelease(area, 130, 200, Qt.LeftButton, Qt.ControlModifier)
            verify(!item("assetSelectionRectangle").visible)
            compare(editor.callsOf("selectAsset").length, 0)

            // A 4 px drag without Ctrl is a click on the blank area: the selection empties.
            pause()
            mousePress(area, 280, 300)
            mouseMove(area, 282, 302)
            mouseRelease(area, 282, 302)
            compare(browser.selectedIndices, [])
            compare(browser.selectedFolderIds, [])
        }

        function test_dropOnAFolderRowMovesTheItems() {
            var row = item("folderTreeRow-f2")
            mouseClick(card(0))
            pause()
            mouseClick(card(3), 10, 10, Qt.LeftButton, Qt.ControlModifier)
            pause()
            var target = row.mapToItem(card(3), row.width / 2, row.height / 2)
            mousePress(card(3), 10, 10)
            mouseMove(card(3), 30, 10)
            mouseMove(card(3), target.x, target.y)
            var rowDrop = item("folderTreeDrop-f2")
            tryVerify(function() { return rowDrop.acceptable && rowDrop.containsDrag }, 60000, "an acceptable drag lights the row")
            verify(row.hovered)
            compare(editor.callsOf("moveLibraryItems").length, 0)
            mouseRelease(card(3), target.x, target.y)
            compare(editor.callsOf("moveLibraryItems").length, 0, "the move waits for the end of the drop")
            tryVerify(function() { return editor.callsOf("moveLibraryItems").length === 1 })
            compare(editor.callsOf("moveLibraryItems")[0].args, [[0, 3], [], "f2"])
        }

        function test_aFolderNeverGoesIntoItself() {
            browser.toggleExpanded("f1")
            var child = item("folderTreeRow-f3")
            compare(child.children[0].x, 20, "two levels in")
            var carrying = { assetIndices: [], folderIds: ["f1"], moving: false }
            compare(browser.canDropFolder(carrying, "f1"), false)
            compare(browser.canDropFolder(carrying, "f3"), false)
            compare(browser.canDropFolder(carrying, "f2"), true)
            compare(browser.canDropFolder(carrying, ""), true)
            compare(browser.canDropFolder({ assetIndices: [0], folderIds: [], moving: true }, "f2"), false,
                    "a timeline move is refused")
            compare(browser.canDropFolder({ assetIndices: [], folderIds: [] }, "f2"), false)

            // Dragged by its tree row onto its own child: refused, nothing moves.
            var own = item("folderTreeLabel-f1")
            var target = child.mapToItem(own, child.width / 2, child.height / 2)
            mousePress(own, 10, 10)
            compare(browser.selectedFolderIds, ["f1"])
            compare(browser.selectedIndices, [])
            mouseMove(own, 10, 20)
            var ghost = proxy()
            verify(ghost.dragging)
            compare(ghost.Drag.keys, ["tesk-folder"])
            mouseMove(own, target.x, target.y)
            verify(!item("folderTreeDrop-f3").acceptable)
            mouseRelease(own, target.x, target.y)
            wait(0)
            compare(editor.callsOf("moveLibraryItems").length, 0)
        }

        function shows(row, name) {
            return Find.children(row, function(object) { return object.text === name }).length === 1
        }

        // Renamed folders (as a change of language renames the root) keep their rows; the rows
        // show the new names.
        function test_renamedFoldersKeepTheirRows() {
            var alpha = item("folderTreeRow-f1")
            var clips = item("folderTreeRow-f2")
            editor.libraryFolders = [{ id: "f1", name: "Alpha 2", parent: "" }, { id: "f2", name: "Clips 2", parent: "" },
                                     { id: "f3", name: "Child", parent: "f1" }]
            compare(item("folderTreeRow-f1"), alpha)
            compare(item("folderTreeRow-f2"), clips)
            verify(shows(alpha, "Alpha 2"))
            verify(shows(clips, "Clips 2"))
            editor.libraryFolders = [{ id: "f2", name: "Clips 2", parent: "" }, { id: "f3", name: "Child", parent: "f1" }]
            verify(shows(item("folderTreeRow-f2"), "Clips 2"))
            verify(Find.child(browser, "folderTreeRow-f1") === null)
        }

        function test_treeRowsAndFolders() {
            compare(browser.treeRows.map(function(row) { return row.id + ":" + row.depth }),
                    [":0", "f1:1", "f2:1"])
            mouseClick(item("folderExpander-"))
            compare(browser.treeRows.length, 1, "collapsing the root hides every folder")
            mouseClick(item("folderExpander-"))
            mouseClick(item("folderExpander-f1"))
            compare(browser.treeRows.map(function(row) { return row.id + ":" + row.depth }),
                    [":0", "f1:1", "f3:2", "f2:1"])
            // A cycle and a deep chain end.
            var chain = [{ id: "x", name: "x", parent: "y" }, { id: "y", name: "y", parent: "x" }]
            for (var i = 0; i < 200; ++i)
                chain.push({ id: "d" + i, name: "d", parent: i === 0 ? "" : "d" + (i - 1) })
            var open = { "": true }
            chain.forEach(function(folder) { open[folder.id] = true })
            var deep = AssetLibrary.treeRows(chain, open, "root")
            compare(deep.length, 1 + 128)
            compare(deep[deep.length - 1].depth, 128)

            // Clicking a row opens the folder; the grid then lists what it holds.
            mouseClick(item("folderTreeLabel-f1"))
            compare(browser.folderId, "f1")
            compare(names(browser.rows), ["Child", "inner clip"])
            verify(item("folderTreeRow-f1").selected)
            pause()
            mouseDoubleClickSequence(item("folderDrag-f3"))
            compare(browser.folderId, "f3")
            pause()
            mouseClick(item("folderTreeLabel-"))
            compare(browser.folderId, "")

            // The open folder vanishes: back to the root; selected folders that vanished go.
            browser.enterFolder("f1")
            browser.selectedFolderIds = ["f3"]
            editor.libraryFolders = [{ id: "f1", name: "Alpha", parent: "" }]
            editor.changed()
            compare(browser.selectedFolderIds, [])
            editor.libraryFolders = []
            editor.changed()
            compare(browser.folderId, "")
        }

        function test_assetMenuForOnePresentAsset() {
            mouseClick(card(0), 10, 10, Qt.RightButton)
            var menu = opened(item("assetContextMenu"))
            compare(browser.selectedIndices, [0])
            verify(browser.deletionMenuOpen)
            var relink = Find.child(menu, "relinkLibraryAsset")
            verify(relink.visible)
            verify(!relink.enabled, "a present file is not relinked")
            compare(Find.child(menu, "relinkSeparator").implicitHeight, 9)
            verify(Find.child(menu, "timelineFromLibrarySelection").enabled)
            Find.child(menu, "mentionLibraryAsset").triggered()
            compare(editor.callsOf("agent.mention")[0].args, ["asset", "a0", "clip b"])
            Find.child(menu, "revealLibraryAsset").triggered()
            compare(editor.callsOf("libraryAction")[0].args, ["reveal", [0]])
            verify(Find.child(menu, "libraryAssetLutNone").checked)
            Find.child(menu, "libraryAssetLutNone").triggered()
            compare(editor.callsOf("applyLut")[0].args, [[0], "", false])
            Find.child(menu, "timelineFromLibrarySelection").triggered()
            compare(editor.callsOf("libraryAction")[1].args, ["newTimeline", [0]])
            Find.child(menu, "folderFromAssetSelection").triggered()
            compare(editor.callsOf("createFolderFromItems")[0].args, [[0], [], ""])
            editor.answer("deleteLibraryItems", true)
            Find.child(menu, "deleteLibraryAssets").triggered()
            compare(editor.callsOf("deleteLibraryItems")[0].args, [[0], []])
            compare(browser.selectedIndices, [])
            menu.close()
            tryCompare(menu, "visible", false)
        }

        function test_assetMenuForAMissingAsset() {
            mouseClick(card(3), 10, 10, Qt.RightButton)
            var menu = opened(item("assetContextMenu"))
            verify(Find.child(menu, "relinkLibraryAsset").enabled)
            Find.child(menu, "relinkLibraryAsset").triggered()
            compare(browser.contextIndices, [3])
            var dialog = item("linkDialog")
            compare(dialog.title, "重新链接媒体")
            // The dialog acts on the asset it was opened for, whatever is selected meanwhile.
            browser.choose(0, false)
            var found = Qt.resolvedUrl("tst_assetBrowser.qml")
            dialog.selectedFile = found
            dialog.accepted()
            compare(editor.callsOf("libraryAction")[0].args, ["relink", [3], String(found)])
            dialog.close()
            menu.close()
        }

        function test_assetMenuForSeveralAssets() {
            mouseClick(card(0))
            pause()
            mouseClick(card(2), 10, 10, Qt.LeftButton, Qt.ControlModifier)
            pause()
            mouseClick(card(2), 10, 10, Qt.RightButton)
            var menu = opened(item("assetContextMenu"))
            compare(browser.selectedIndices, [0, 2], "a right press on a selected card keeps the selection")
            compare(Find.child(menu, "relinkSeparator").implicitHeight, 0)
            var single = ["mentionLibraryAsset", "revealLibraryAsset", "renameLibraryAsset", "relinkLibraryAsset"]
            single.forEach(function(name) { compare(Find.child(menu, name).height, 0, name) })
            Find.child(menu, "timelineFromLibrarySelection").triggered()
            compare(editor.callsOf("libraryAction")[0].args, ["newTimeline", [0, 2]])
            editor.busy = true
            verify(!Find.child(menu, "deleteLibraryAssets").enabled)
            editor.busy = false
            menu.close()

            // With a folder selected, the new-timeline entry is gone.
            browser.chooseFolder("f1", true)
            mouseClick(item("assetMarqueeArea"), 280, 300, Qt.RightButton)
            opened(menu)
            verify(!Find.child(menu, "timelineFromLibrarySelection").visible)
            compare(Find.child(menu, "timelineFromLibrarySelection").height, 0)
            menu.close()
        }

        function test_renameDialogsActOnWhatTheyCaptured() {
            mouseClick(card(0), 10, 10, Qt.RightButton)
            var menu = opened(item("assetContextMenu"))
            Find.child(menu, "renameLibraryAsset").triggered()
            var dialog = item("nameDialog")
            tryCompare(dialog, "opened", true)
            verify(browser.contextDialogOpen)
            compare(dialog.title, "重命名素材")
            var input = item("nameInput")
            compare(input.text, "clip b")
            compare(input.selectedText, "clip b")
            compare(input.maximumLength, 120)
            keyClick("n")
            keyClick(Qt.Key_Return)
            tryCompare(dialog, "visible", false)
            compare(editor.callsOf("libraryAction")[0].args, ["rename", [0], "n", ""])

            pause()
            mouseClick(item("folderDrag-f1"), 10, 10, Qt.RightButton)
            var folderMenu = opened(item("folderContextMenu"))
            compare(browser.contextFolder, "f1")
            compare(browser.selectedFolderIds, ["f1"])
            Find.child(folderMenu, "renameLibraryFolder").triggered()
            tryCompare(dialog, "opened", true)
            compare(dialog.title, "重命名文件夹")
            compare(input.text, "Alpha")
            keyClick("B")
            dialog.accept()
            compare(editor.callsOf("libraryAction")[1].args, ["renameFolder", [], "f1", "B"])
            Find.child(folderMenu, "folderFromFolderSelection").triggered()
            compare(editor.callsOf("createFolderFromItems")[0].args, [[], ["f1"], ""])
            Find.child(folderMenu, "deleteLibraryFolder").triggered()
            compare(editor.callsOf("deleteLibraryItems")[0].args, [[], ["f1"]])
            compare(browser.selectedFolderIds, ["f1"], "a refused delete keeps the selection")
            folderMenu.close()
        }

        function test_folderMenuWithSeveralSelected() {
            browser.choose(0, false)
            browser.chooseFolder("f1", true)
            browser.chooseFolder("f2", true)
            mouseClick(item("folderDrag-f1"), 10, 10, Qt.RightButton)
            var menu = opened(item("assetContextMenu"))
            compare(browser.selectedCount, 3, "right-clicking a selected folder keeps the selection")
            menu.close()
            pause()
            browser.enterFolder("")
            browser.choose(0, false)
            browser.chooseFolder("f1", true)
            mouseClick(item("folderTreeLabel-f2"), 10, 10, Qt.RightButton)
            opened(item("folderContextMenu"))
            compare(browser.selectedFolderIds, ["f2"], "an unselected folder is selected alone")
            compare(browser.selectedIndices, [])
            item("folderContextMenu").close()
        }

        function test_blankMenu() {
            browser.enterFolder("f1")
            mouseClick(item("assetMarqueeArea"), 280, 300, Qt.RightButton)
            var menu = opened(item("assetBlankContextMenu"))
            verify(!browser.deletionMenuOpen)
            Find.child(menu, "newLibraryFolder").triggered()
            compare(editor.callsOf("libraryAction")[0].args, ["folder", [], "", "f1"])
            Find.child(menu, "assetSortMenu-2").triggered()
            compare(browser.sortKey, 2)
            Find.child(menu, "assetFilterMenu-all").triggered()
            compare(browser.mediaTypes, [])
            Find.child(menu, "assetFilterMenu-audio").triggered()
            compare(browser.mediaTypes, ["audio"])
            verify(Find.child(menu, "assetFilterMenu-audio").checked)
            verify(!Find.child(menu, "assetFilterMenu-all").checked)
            browser.selectedIndices = [5]
            Find.child(menu, "clearUnusedAssets").triggered()
            compare(editor.callsOf("libraryAction")[1].args, ["clearUnused", []])
            compare(browser.selectedIndices, [])
            editor.busy = true
            verify(!Find.child(menu, "clearUnusedAssets").enabled)
            menu.close()
        }

        function test_importIntoTheOpenFolder() {
            browser.enterFolder("f2")
            editor.answer("dropFiles", true)
            var urls = ["file:///n/1.mp4", "file:///n/2.mp4", "file:///n/3.mp3"]
            editor.busy = true
            verify(browser.importFiles(urls))
            compare(editor.callsOf("dropFiles")[0].args, [urls, false])
            wait(0)
            // The batch adds its assets while it still runs, then ends.
            var grown = root.library.slice()
            urls.forEach(function(url, i) {
                grown.push({ index: 6 + i, id: "n" + i, name: "n" + i, source: url, folder: "", fileType: "mp4" })
            })
            editor.assets = grown
            wait(0)
            compare(editor.callsOf("libraryAction").length, 0, "nothing moves while the batch runs")
            editor.busy = false
            editor.changed()
            tryVerify(function() { return editor.callsOf("libraryAction").length === 1 })
            compare(editor.callsOf("libraryAction")[0].args, ["moveToFolder", [6, 7, 8], "f2"])
            compare(browser.pendingImports, [])

            // At the root nothing moves; a refused import keeps nothing pending.
            browser.enterFolder("")
            verify(browser.importFiles(urls))
            wait(0)
            wait(0)
            compare(editor.callsOf("libraryAction").length, 1)
            editor.answer("dropFiles", false)
            verify(!browser.importFiles(urls))
            compare(browser.pendingImports, [])
            compare(item("assetImportDialog").title, "导入素材")
        }

        function test_fileDropOnThePanel() {
            editor.answer("canDropFiles", true)
            editor.answer("dropFiles", true)
            var files = { hasUrls: true, urls: ["file:///n/1.mp4"], supportedActions: Qt.CopyAction }
            verify(browser.filesAcceptable(files))
            editor.busy = true
            verify(!browser.filesAcceptable(files), "refused while busy")
            compare(editor.callsOf("canDropFiles").length, 1)
            editor.busy = false
            verify(!browser.filesAcceptable({ hasUrls: false, urls: [], supportedActions: Qt.CopyAction }))
            browser.categoryIndex = 6
            var accepted = []
            var drop = { hasUrls: true, urls: files.urls, supportedActions: Qt.CopyAction, accepted: true,
                         accept: function(action) { accepted.push(action) } }
            browser.dropFilesOnPanel(drop)
            compare(accepted, [Qt.CopyAction])
            compare(browser.categoryIndex, 0, "a drop shows the media")
            browser.categoryIndex = 6
            editor.answer("dropFiles", false)
            browser.dropFilesOnPanel(drop)
            compare(drop.accepted, false)
            compare(browser.categoryIndex, 6)
            compare(item("assetFileDropArea").keys, ["text/uri-list"], "in-application drags pass through")
        }

        function test_deleteKeys() {
            editor.answer("deleteLibraryItems", true)
            mouseClick(card(0))
            mouseClick(item("assetSearch"))
            keyClick("x")
            keyClick(Qt.Key_Backspace)
            keyClick(Qt.Key_Backspace)
            compare(editor.callsOf("deleteLibraryItems").length, 0, "Backspace in the search field never deletes")
            compare(browser.searchText, "")
            pause()
            mouseClick(card(0))
            editor.busy = true
            keyClick(Qt.Key_Delete)
            compare(editor.callsOf("deleteLibraryItems").length, 0)
            editor.busy = false
            keyClick(Qt.Key_Backspace)
            compare(editor.callsOf("deleteLibraryItems")[0].args, [[0], []])
            compare(browser.selectedIndices, [])
        }

        function test_pruningAndCardMarks() {
            browser.selectedIndices = [0, 5]
            verify(item("assetAdded-0").visible)
            compare(Find.child(browser, "assetAdded-3"), null)
            compare(Find.child(browser, "assetMissing-0"), null)
            compare(Find.child(browser, "assetSelectionBorder-3"), null)
            verify(item("assetMissing-3").visible)
            compare(item("assetDuration-1").text, "75:00")
            compare(item("assetDuration-0").text, "00:05")
            verify(item("assetSelectionBorder-0").visible)
            editor.assets = root.library.slice(0, 4)
            compare(browser.selectedIndices, [0])
        }

        function test_isAssetAt() {
            var grid = item("assetGrid")
            var thumbnail = card(0)
            verify(browser.isAssetAt(thumbnail, Qt.point(10, 10)))
            verify(!browser.isAssetAt(item("folderDrag-f1"), Qt.point(10, 10)), "a folder card is no asset")
            verify(!browser.isAssetAt(grid, Qt.point(280, 300)), "the blank area")
            verify(!browser.isAssetAt(grid, Qt.point(2, 90)), "the margin beside a card")
            verify(!browser.isAssetAt(item("assetHeader"), Qt.point(10, 10)))
        }

        function test_searchFocusFunctions() {
            var search = item("assetSearch")
            mouseClick(search)
            verify(search.activeFocus)
            browser.releaseSearchFocus(search, 5, 5)
            verify(search.activeFocus, "a press on the field keeps it")
            browser.releaseSearchFocus(root, 0, 0)
            verify(!search.activeFocus)
        }
    }
}
