import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtTest
import Tesk
import "Find.js" as Find

// The text, sticker and transition pages, the code-animation page and the media library over the
// fake editor: their tabs and sections, the lists they read, and what each card asks the editor.
Item {
    id: root
    width: 420
    height: 900

    Component {
        id: resourceComponent

        ResourceLibraryPanel {
            width: 380
            height: 860
        }
    }

    Component {
        id: codeComponent

        CodeAnimationLibrary {
            width: 380
        }
    }

    Component {
        id: mediaComponent

        MediaLibraryPanel {
            width: 380
            height: 860
        }
    }

    readonly property var catalogue: [
        { kind: "sticker", id: "st-1", title: "Star", category: "shapes", categoryName: "形状", favorite: true },
        { kind: "transition", id: "transition-fx-002", title: "Wipe", category: "basic", categoryName: "基础" },
        { kind: "textpreset", id: "tp-1", title: "Bold", category: "title", categoryName: "标题", favorite: true },
        { kind: "video", id: "v-sea", title: "Sea", category: "nature", categoryName: "自然" },
        { kind: "video", id: "v-city", title: "City", category: "urban", categoryName: "城市", favorite: true },
        { kind: "audio", subtype: "music", id: "a-lofi", title: "Lofi", styles: ["chill", "calm"] },
        { kind: "audio", subtype: "sfx", id: "a-click", title: "Click", styles: ["ui"] }
    ]

    TestCase {
        name: "LibraryPanels"
        when: windowShown

        function init() {
            editor.reset()
            editor.resourceCatalogue = root.catalogue
            mouseMove(root, root.width - 2, root.height - 2)
        }

        function item(parent, name) {
            var found = Find.child(parent, name)
            verify(found !== null, name)
            return found
        }

        function make(component, properties) {
            var made = createTemporaryObject(component, root, properties)
            verify(made !== null)
            waitForRendering(made)
            return made
        }

        // Lets the layouts place what a change showed before the pointer goes to it.
        function settle(panel) {
            waitForRendering(panel)
        }

        function libraryRequests() {
            return editor.callsOf("libraryAction").map(function(call) { return call.args[0] })
        }

        function argsOf(name) {
            return editor.callsOf(name).map(function(call) { return call.args })
        }

        function hoverAndAdd(parent, id) {
            settle(parent)
            mouseMove(item(parent, "resourceCardArea-" + id), 40, 40)
            var add = item(parent, "resourceAdd-" + id)
            tryVerify(function() { return add.visible })
            mouseClick(add)
        }

        // ---- Text page ----

        function test_theNewTextButtonAddsATextAtThePlayhead() {
            var panel = make(resourceComponent, { mode: "text" })
            compare(panel.kind, "textpreset")
            var tabs = item(panel, "libraryTabs-text")
            verify(tabs.visible)
            compare(item(panel, "libraryTab-text-0").text, "新建文本")
            compare(item(panel, "libraryTab-text-1").text, "我的")
            verify(!item(panel, "librarySearch-text").visible, "no tools on the first page")
            mouseClick(item(panel, "createLibraryText"))
            compare(argsOf("addTextClip"), [["新建文本", -1, -1]])
        }

        function test_personalPresetsAreSavedSearchedAndDeleted() {
            editor.answer("localTextPresets", [{ id: "p1", name: "Abc" }, { id: "p2", name: "xaBy" },
                                                { id: "p3", name: "Other" }])
            var panel = make(resourceComponent, { mode: "text" })
            mouseClick(item(panel, "libraryTab-text-1"))
            compare(panel.page, 1)
            settle(panel)
            verify(item(panel, "librarySearch-text").visible)
            verify(!item(panel, "createLibraryText").visible)
            mouseClick(item(panel, "textPresetsSectionHeader"))
            compare(panel.opened.presets, true)
            compare(panel.presets.map(function(preset) { return preset.id }), ["p1", "p2", "p3"])
            var save = item(panel, "saveTextPreset")
            verify(!save.enabled, "no text selected")
            editor.selectedTextIds = ["t1", "t2"]
            verify(!save.enabled, "two texts")
            editor.selectedTextIds = ["t1"]
            editor.selectionInfo = { graphicOnly: true }
            verify(!save.enabled, "a shape is no text")
            editor.selectionInfo = { graphicOnly: false }
            verify(save.enabled)
            mouseClick(save)
            compare(argsOf("saveTextPreset"), [[""]])
            item(panel, "librarySearch-text").text = "ab"
            compare(panel.presets.map(function(preset) { return preset.id }), ["p1", "p2"], "any mix of cases")
            item(panel, "librarySearch-text").text = ""
            compare(panel.presets.length, 3)
            // Saving or deleting announces the change, and the list follows it.
            editor.answer("localTextPresets", [{ id: "p1", name: "Abc" }])
            editor.textCatalogFavoritesChanged()
            compare(panel.presets.map(function(preset) { return preset.id }), ["p1"])
            var card = item(panel, "libraryCard-local-text-p1")
            mouseMove(card, 45, 45)
            var remove = item(card, "libraryCardDelete-p1")
            tryVerify(function() { return remove.visible })
            mouseClick(remove)
            compare(argsOf("deleteTextPreset"), [["p1"]])
        }

        function test_theTextFavouritesGalleryActsAsALibraryItem() {
            editor.timelineDuration = 5000
            var panel = make(resourceComponent, { mode: "text", page: 1 })
            verify(panel.favoritesSection.visible)
            compare(panel.favoritesSection.objectName, "")
            compare(Find.child(panel, "libraryFavorites-text"), null, "made only when first shown")
            panel.toggle("favorites")
            var favourites = item(panel, "libraryFavorites-text")
            tryCompare(favourites, "rows", [root.catalogue[2]])
            verify(favourites.allowDrag)
            mouseClick(item(favourites, "resourceCardArea-tp-1"))
            hoverAndAdd(favourites, "tp-1")
            compare(libraryRequests(), [{ action: "preview", kind: "textpreset", id: "tp-1" },
                                        { action: "commit", kind: "textpreset", id: "tp-1", time: 5000 }])
            panel.toggle("favorites")
            compare(Find.child(panel, "libraryFavorites-text"), favourites, "kept while closed")
        }

        // ---- Sticker page ----

        function test_stickerImportsAreListedRemovedAndImportedThroughTheDialog() {
            var picture = String(Qt.resolvedUrl("../data/images/raster-30x20.png")).replace("file://", "")
            editor.resourceImports = [{ id: "i1", kind: "sticker", name: "Mine", path: picture },
                                      { id: "i2", kind: "sticker", name: "Yours", path: picture },
                                      { id: "i3", kind: "audio", name: "Song", path: "/home/me/song.mp3" }]
            var panel = make(resourceComponent, { mode: "sticker" })
            compare(panel.kind, "sticker")
            compare(item(panel, "libraryTab-sticker-0").text, "贴纸库")
            compare(item(panel, "libraryTab-sticker-1").text, "图形库")
            verify(item(panel, "librarySearch-sticker").visible)
            compare(panel.imports.map(function(row) { return row.id }), ["i1", "i2"])
            panel.toggle("imports")
            settle(panel)
            var mine = item(panel, "libraryCard-local-sticker-i1")
            compare(mine.filePath, picture)
            compare(String(mine.thumbnail), "file://" + picture)
            compare(panel.fileUrl("C:\\pics\\yours.png"), "file:///C:/pics/yours.png")
            mouseMove(mine, 45, 45)
            var remove = item(mine, "libraryCardDelete-i1")
            tryVerify(function() { return remove.visible })
            mouseClick(remove)
            compare(argsOf("resources.removeImport"), [["i1"]])
            var dialog = panel.importDialog
            compare(dialog.title, "导入本地资源")
            compare(dialog.nameFilters, ["贴纸 (*.png *.webp *.jpg *.jpeg *.svg *.gif)"])
            compare(dialog.fileMode, FileDialog.OpenFiles)
            dialog.accepted()
            compare(editor.callsOf("resources.importFiles").map(function(call) { return call.args[1] }), ["sticker"])
            item(panel, "librarySearch-sticker").text = "you"
            compare(panel.imports.map(function(row) { return row.id }), ["i2"])
        }

        function test_theStickerPageHoldsFavouritesAndOnlineSectionsOnOneSearch() {
            var panel = make(resourceComponent, { mode: "sticker" })
            var favourites = item(panel, "stickerFavoritesSection")
            verify(favourites.visible)
            var online = item(panel, "onlineResourceSections-sticker")
            verify(online.visible)
            compare(online.kind, "sticker")
            verify(!online.showToolbar)
            verify(!online.includeFavorites)
            verify(online.libraryActions)
            item(panel, "librarySearch-sticker").text = "sta"
            compare(online.suppliedQuery, "sta")
            panel.expand(true)
            compare(panel.opened, { imports: true, favorites: true, presets: true })
            verify(item(online, "resourceCategory-sticker--shapes").expanded, "the online sections open too")
            compare(item(panel, "libraryFavorites-sticker").query, "sta")
            mouseClick(item(panel, "collapseLibrary-sticker"))
            verify(!item(online, "resourceCategory-sticker--shapes").expanded)
            verify(!favourites.expanded)
        }

        function test_theShapeCardsInOrderAndWhatTheyAsk() {
            var panel = make(resourceComponent, { mode: "sticker" })
            mouseClick(item(panel, "libraryTab-sticker-1"))
            settle(panel)
            verify(item(panel, "shapeCards").visible)
            verify(!item(panel, "onlineResourceSections-sticker").visible)
            verify(!item(panel, "librarySearch-sticker").visible)
            var cards = Find.children(item(panel, "shapeCards"), function(object) {
                return String(object.objectName).indexOf("libraryCard-graphic-") === 0
            })
            cards.sort(function(a, b) { return a.y - b.y || a.x - b.x })
            compare(cards.map(function(card) { return card.entryId }),
                    ["rectangle", "circle", "triangle", "diamond", "trapezoid", "line", "arrow", "custom"])
            compare(cards.map(function(card) { return card.title }),
                    ["矩形", "圆形", "三角形", "菱形", "梯形", "直线", "箭头", "自定义图形"])
            mouseClick(cards[0])
            mouseClick(cards[7])
            compare(libraryRequests().map(function(request) { return [request.action, request.kind, request.id] }),
                    [["preview", "graphic", "rectangle"]])
            compare(argsOf("addGraphicClip"), [["custom"]])
        }

        function test_aModeChangeGoesBackToTheFirstTab() {
            var panel = make(resourceComponent, { mode: "sticker" })
            mouseClick(item(panel, "libraryTab-sticker-1"))
            compare(panel.page, 1)
            panel.mode = "text"
            compare(panel.page, 0)
            tryVerify(function() { return item(panel, "libraryTabs-text").currentIndex === 0 })
            verify(item(panel, "libraryTab-text-0").checked)
            verify(item(panel, "createLibraryText").visible)
            compare(panel.page, 0)
        }

        function test_theTransitionPageHasOnlyOnlineSectionsWithTheirOwnTools() {
            var panel = make(resourceComponent, { mode: "transition" })
            compare(panel.kind, "transition")
            verify(!item(panel, "libraryTabs-transition").visible)
            verify(!item(panel, "librarySearch-transition").visible)
            var online = item(panel, "onlineResourceSections-transition")
            verify(online.visible)
            verify(online.showToolbar)
            verify(online.includeFavorites)
            verify(item(online, "resourceSearch-transition").visible)
            verify(item(online, "resourceCategory-transition--favorites").visible)
            tryVerify(function() {
                return editor.callsOf("resources.ensurePageSynced").some(function(call) { return call.args[0] === "transition" })
            })
            compare(editor.callsOf("resources.imports").length, 0, "nothing of its own to read")
        }

        function test_aHiddenPanelReadsNothingUntilShown() {
            editor.resourceImports = [{ id: "i1", kind: "sticker", name: "Mine", path: "" }]
            var panel = make(resourceComponent, { mode: "sticker", visible: false })
            wait(30)
            compare(editor.callsOf("resources.imports").length, 0)
            verify(panel.dirty)
            panel.visible = true
            tryCompare(panel, "dirty", false)
            compare(panel.imports.length, 1)
            tryVerify(function() {
                return editor.callsOf("resources.ensurePageSynced").some(function(call) { return call.args[0] === "sticker" })
            })
        }

        // ---- Code animations ----

        function test_theTwoCodeAnimationCardsCommitAtOnce() {
            editor.timelineDuration = 3000
            var library = make(codeComponent)
            var code = item(library, "addCodeAnimationCard")
            var scene = item(library, "addScene3DCard")
            compare([code.width, code.height, scene.width, scene.height], [112, 112, 112, 112])
            compare(code.title, "添加代码动画到时间轴")
            compare(scene.title, "添加 3D 动画")
            compare(scene.y, code.y)
            compare(scene.x, code.x + 112 + 8)
            mouseClick(code)
            mouseClick(scene)
            compare(libraryRequests().map(function(request) { return [request.action, request.kind, request.id, request.time] }),
                    [["commit", "code-animation", "new", 3000], ["commit", "code-animation", "3d", 3000]])
        }

        // ---- Media library ----

        function test_videoSectionsAndNoAudioGroups() {
            var panel = make(mediaComponent, { kind: "video" })
            compare(panel.objectName, "mediaLibrary-video")
            compare(panel.categories, [{ id: "nature", name: "自然" }, { id: "urban", name: "城市" }])
            verify(item(panel, "mediaImports-video").visible)
            verify(item(panel, "mediaFavorites-video").visible)
            verify(item(panel, "mediaCategory-nature").visible)
            verify(!item(panel, "audioGroup-music").visible)
            verify(!item(panel, "audioGroup-sfx").visible)
            panel.kind = "audio"
            tryVerify(function() { return item(panel, "audioGroup-music").visible })
            compare(panel.categories, [])
            verify(Find.child(panel, "mediaCategory-nature") === null || !item(panel, "mediaCategory-nature").visible)
            compare(panel.objectName, "mediaLibrary-audio")
        }

        function test_theMusicGroupListsTheTenMoodsFirst() {
            var panel = make(mediaComponent, { kind: "audio" })
            compare(panel.musicCategories.map(function(row) { return row.id }),
                    ["warm", "calm", "cheerful", "healing", "romantic", "sad", "tense", "suspense", "epic", "energetic",
                     "chill"])
            compare(panel.soundCategories.map(function(row) { return row.id }), ["ui"])
            mouseClick(item(panel, "audioGroup-musicHeader"))
            settle(panel)
            var styles = Find.children(item(panel, "audioGroup-music"), function(object) {
                return String(object.objectName).indexOf("mediaCategory-music:") === 0 && object.key !== undefined
                    && object.visible
            })
            tryVerify(function() { return styles.every(function(style) { return style.y >= 0 }) })
            styles.sort(function(a, b) { return a.y - b.y })
            compare(styles.map(function(style) { return style.title }),
                    ["温暖", "舒缓", "欢快", "治愈", "浪漫", "忧伤", "紧张", "悬疑", "史诗", "热血", "chill"])
            verify(!styles[0].expanded, "opening a group leaves its styles closed")
            mouseClick(item(panel, "mediaCategory-music:warmHeader"))
            settle(panel)
            var warm = item(panel, "mediaGallery-music:warm")
            compare(warm.subtype, "music")
            compare(warm.category, "warm")
            wait(30)
            compare(warm.rows, [], "a mood without items shows the empty gallery")
            verify(item(warm, "resourceGalleryEmpty").visible)
        }

        function test_expandAllOpensGroupsAndStylesAndCollapseClosesEverything() {
            var panel = make(mediaComponent, { kind: "audio" })
            mouseClick(item(panel, "expandMedia-audio"))
            var names = ["mediaImports-audio", "mediaFavorites-audio", "audioGroup-music", "audioGroup-sfx", "mediaCategory-music:calm",
                         "mediaCategory-music:chill", "mediaCategory-sfx:ui"]
            names.forEach(function(name) {
                verify(item(panel, name).expanded, name)
            })
            mouseClick(item(panel, "collapseMedia-audio"))
            compare(Object.keys(panel.opened).filter(function(key) { return panel.opened[key] }), [])
            verify(!item(panel, "mediaImports-audio").expanded)
        }

        function test_clicksPreviewAndAddsPlaceOrDownload() {
            editor.resourceImports = [{ id: "i1", kind: "video", name: "Holiday", path: "/v/holiday.mp4" }]
            editor.resourceStates = { "v-sea": { ready: true }, "v-city": { ready: false } }
            var panel = make(mediaComponent, { kind: "video" })
            panel.expandAll(true)
            var imports = item(panel, "mediaGallery-imports")
            var nature = item(panel, "mediaGallery-nature")
            var favourites = item(panel, "mediaGallery-favorites")
            tryCompare(imports, "rows", [{ id: "i1", kind: "video", name: "Holiday", path: "/v/holiday.mp4",
                                           title: "Holiday" }])
            tryCompare(nature, "rows", [root.catalogue[3]])
            tryCompare(favourites, "rows", [root.catalogue[4]])
            mouseClick(item(imports, "resourceCardArea-i1"))
            mouseClick(item(nature, "resourceCardArea-v-sea"))
            compare(argsOf("previewLibraryMedia"), [["i1", true], ["v-sea", false]])
            hoverAndAdd(imports, "i1")
            hoverAndAdd(nature, "v-sea")
            compare(argsOf("addLibraryMedia"), [["i1", true, -1, -1], ["v-sea", false, -1, -1]])
            compare(argsOf("resources.download"), [])
            hoverAndAdd(favourites, "v-city")
            compare(editor.callsOf("resources.download").map(function(call) { return call.args[0] }), ["v-city"])
            compare(argsOf("addLibraryMedia").length, 2, "a card not ready only downloads")
        }

        function test_oneSearchFiltersImportsAndCatalogueTogether() {
            editor.resourceImports = [{ id: "i1", kind: "video", name: "Seaside", path: "/v/a.mp4" },
                                      { id: "i2", kind: "video", name: "Forest", path: "/v/b.mp4" }]
            var panel = make(mediaComponent, { kind: "video" })
            panel.expandAll(true)
            item(panel, "mediaSearch-video").text = "SEA"
            tryCompare(item(panel, "mediaGallery-imports"), "rows", [{ id: "i1", kind: "video", name: "Seaside",
                                                                       path: "/v/a.mp4", title: "Seaside" }])
            tryCompare(item(panel, "mediaGallery-nature"), "rows", [root.catalogue[3]])
            tryCompare(item(panel, "mediaGallery-urban"), "rows", [])
        }

        function test_theImportDialogTakesTheKindsFiles() {
            var rows = [
                { kind: "video", title: "导入视频素材",
                  filter: "视频 (*.mp4 *.mov *.mkv *.webm *.avi *.m4v *.mpg *.mpeg *.ts *.mts *.m2ts *.wmv *.3gp)" },
                { kind: "audio", title: "导入音频素材", filter: "音频 (*.mp3 *.wav *.flac *.aac *.m4a *.ogg *.opus *.wma)" }
            ]
            rows.forEach(function(row) {
                var panel = make(mediaComponent, { kind: row.kind })
                var dialog = panel.importDialog
                compare(dialog.title, row.title)
                compare(dialog.nameFilters, [row.filter])
                compare(dialog.fileMode, FileDialog.OpenFiles, "several files")
                dialog.accepted()
                compare(editor.callsOf("resources.importFiles").pop().args[1], row.kind)
            })
        }

        function test_thePageIsSyncedOncePerKind() {
            var panel = make(mediaComponent, { kind: "video" })
            wait(30)
            compare(argsOf("resources.ensurePageSynced"), [["video"]])
            panel.kind = "audio"
            wait(30)
            compare(argsOf("resources.ensurePageSynced"), [["video"], ["audio"]])
            var hidden = make(mediaComponent, { kind: "video", visible: false })
            wait(30)
            compare(argsOf("resources.ensurePageSynced").length, 2, "a hidden panel asks nothing")
            compare(hidden.categories, [])
        }

        function test_theNoticeShowsAtTheEnd() {
            var panel = make(mediaComponent, { kind: "video" })
            var notice = item(panel, "mediaNotice-video")
            verify(!notice.visible)
            editor.resources.notice = "资源目录暂不可用，已保留本地缓存"
            verify(notice.visible)
            tryVerify(function() { return notice.y > item(panel, "mediaCategory-urban").y })
        }
    }
}
