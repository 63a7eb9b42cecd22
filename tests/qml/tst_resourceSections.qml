import QtQuick
import QtQuick.Controls
import QtTest
import Tesk
import "Find.js" as Find
import "InspectorPages.js" as Pages

// The catalogue sections over the fake editor's small catalogue: which sections show and in
// what order, their open states with and without a host, the rows each section reads and keeps
// in the page's one list of cards, the applied-category marker, what a click and an add send,
// and the voice reference form.
Item {
    id: root
    width: 420
    height: 800

    // The inspector's part the sections reach: a map of open flags and its setter.
    QtObject {
        id: fakeHost

        property var sectionStates: ({})
        property bool effectDragging: false

        function setSectionOpen(key, value) {
            var states = Object.assign({}, sectionStates)
            states[key] = value
            sectionStates = states
        }
    }

    Component {
        id: sectionsComponent

        Flickable {
            id: view

            property alias sections: sections

            width: 380
            height: 760
            contentHeight: sections.implicitHeight
            clip: true
            // Mirrored under a right-to-left language, as the windows are.
            LayoutMirroring.enabled: i18n.rightToLeft
            LayoutMirroring.childrenInherit: true

            ResourceSections {
                id: sections
                width: view.width
            }
        }
    }

    Component {
        id: styleComponent

        Flickable {
            id: styleView

            property alias styles: styles

            width: 380
            height: 760
            contentHeight: styles.implicitHeight

            ResourceStylePanel {
                id: styles
                width: styleView.width
            }
        }
    }

    Component {
        id: inspectorComponent

        InspectorPanel {
            width: 380
            height: 780
        }
    }

    Component {
        id: referenceComponent

        VoiceReference {
            width: 320
        }
    }

    readonly property var catalogue: [
        { kind: "sticker", id: "s-cat-1", title: "Cat One", category: "animals", categoryName: "动物" },
        { kind: "sticker", id: "s-cat-2", title: "Cat Two", category: "animals", categoryName: "动物", favorite: true },
        { kind: "sticker", id: "s-sun", title: "Sun", category: "weather", categoryName: "天气" },
        { kind: "sticker", id: "s-rain", title: "Rain", category: "weather", categoryName: "天气" },
        { kind: "adjustment", id: "f-warm", title: "Warm", category: "film", categoryName: "胶片" },
        { kind: "transition", id: "transition-fx-001", title: "Swirl", category: "basic", categoryName: "基础" },
        { kind: "audiopreset", subtype: "voice", id: "v-robot", title: "Robot", category: "fun", categoryName: "趣味" },
        { kind: "audiopreset", subtype: "voice", id: "v-deep", title: "Deep", category: "tone", categoryName: "音调" },
        { kind: "audiopreset", subtype: "effect", id: "e-echo", title: "Echo", category: "space", categoryName: "空间" }
    ]

    TestCase {
        name: "ResourceSections"
        when: windowShown

        function init() {
            editor.reset()
            editor.resourceCatalogue = root.catalogue
            fakeHost.sectionStates = {}
            mouseMove(root, root.width - 2, root.height - 2)
        }

        function item(parent, name) {
            var found = Find.child(parent, name)
            verify(found !== null, name)
            return found
        }

        function makeSections(properties) {
            var view = createTemporaryObject(sectionsComponent, root)
            verify(view !== null)
            for (var key in properties)
                view.sections[key] = properties[key]
            waitForRendering(view)
            return view.sections
        }

        // The shown category sections of `sections`, top to bottom, by object name.
        function shownSections(sections) {
            var found = Find.children(sections, function(object) {
                var name = String(object.objectName)
                return name.indexOf("resourceCategory-") === 0 && !/Header$/.test(name) && object.visible
            })
            found.sort(function(a, b) { return a.y - b.y })
            return found.map(function(section) { return section.objectName })
        }

        // The rows a section read since it first opened, or null.
        function entries(sections, id) {
            return sections.entriesOf(id)
        }

        function openSection(sections, id) {
            mouseClick(item(sections, "resourceCategory-" + sections.kind + "-" + sections.subtype + "-" + id + "Header"))
        }

        function libraryRequests() {
            return editor.callsOf("libraryAction").map(function(call) { return call.args[0] })
        }

        // ---- Sections ----

        function test_favouritesComeFirstThenTheCategoriesInCatalogueOrder() {
            var sections = makeSections({ kind: "sticker" })
            compare(shownSections(sections), ["resourceCategory-sticker--favorites", "resourceCategory-sticker--animals",
                                              "resourceCategory-sticker--weather"])
            compare(item(sections, "resourceCategory-sticker--favorites").title, "我的收藏")
            compare(item(sections, "resourceCategory-sticker--weather").title, "天气")
            verify(!item(sections, "resourceCloneSection").visible, "only the voice presets clone")
            compare(item(sections, "resourceSearch-sticker").placeholderText, "搜索")
            var withoutFavourites = makeSections({ kind: "sticker", includeFavorites: false })
            compare(shownSections(withoutFavourites), ["resourceCategory-sticker--animals",
                                                       "resourceCategory-sticker--weather"])
        }

        function test_sectionsReadTheirRowsOnFirstOpeningAndKeepThem() {
            var sections = makeSections({ kind: "sticker" })
            compare(entries(sections, "animals"), null, "a closed section reads nothing")
            compare(Find.child(sections, "resourceCardArea-s-cat-1"), null, "and shows no card")
            openSection(sections, "animals")
            var made = entries(sections, "animals")
            verify(made !== null)
            tryCompare(made, "rows", [root.catalogue[0], root.catalogue[1]])
            compare(made.category, "animals")
            verify(!made.favorites)
            tryVerify(function() { return Find.child(sections, "resourceCardArea-s-cat-2") !== null })
            var header = item(sections, "resourceCategory-sticker--animals")
            var card = item(sections, "resourceCard-s-cat-1")
            verify(card.mapToItem(sections, 0, 0).y > header.mapToItem(sections, 0, 0).y, "the cards follow their header")
            openSection(sections, "animals")
            verify(!item(sections, "resourceCategory-sticker--animals").expanded)
            compare(entries(sections, "animals"), made, "closing keeps the rows")
            openSection(sections, "favorites")
            var favourites = entries(sections, "favorites")
            compare(favourites.category, "all")
            verify(favourites.favorites)
            tryCompare(favourites, "rows", [root.catalogue[1]])
            compare(entries(sections, "weather"), null)
        }

        function test_searchNarrowsEverySection() {
            var sections = makeSections({ kind: "sticker" })
            sections.expandAll(true)
            var animals = entries(sections, "animals")
            var weather = entries(sections, "weather")
            tryCompare(weather, "rows", [root.catalogue[2], root.catalogue[3]])
            mouseClick(item(sections, "resourceSearch-sticker"))
            keyClick("c")
            keyClick("a")
            keyClick("t")
            compare(sections.query, "cat")
            tryCompare(weather, "rows", [])
            tryCompare(animals, "rows", [root.catalogue[0], root.catalogue[1]])
            compare(sections.gallery.query, "cat")
            sections.query = "SUN"
            tryCompare(weather, "rows", [root.catalogue[2]])
            tryCompare(animals, "rows", [])
        }

        function test_suppliedQueryDrivesTheGalleriesWithoutAToolbar() {
            var sections = makeSections({ kind: "sticker", showToolbar: false, suppliedQuery: "rain" })
            verify(!item(sections, "resourceSearch-sticker").visible)
            sections.expandAll(true)
            tryCompare(entries(sections, "weather"), "rows", [root.catalogue[3]])
            sections.query = "sun"
            wait(30)
            compare(entries(sections, "weather").rows, [root.catalogue[3]], "the hidden field's text counts for nothing")
        }

        function test_collapseAndExpandAllIncludeTheCloneSection() {
            var sections = makeSections({ kind: "audiopreset", subtype: "voice" })
            var clone = item(sections, "resourceCloneSection")
            verify(clone.visible)
            verify(clone.mapToItem(sections, 0, 0).y
                   < item(sections, "resourceCategory-audiopreset-voice-favorites").mapToItem(sections, 0, 0).y,
                   "clone comes first")
            compare(item(sections, "soundPresetSearch").placeholderText, "搜索")
            // The open clone form pushes the last sections out of the page's view, where the
            // one list makes no rows: their states are read from what the list shows.
            var states = function() {
                return [clone.expanded].concat(sections.sectionList.map(function(section) { return section.open }))
            }
            compare(sections.sectionList.map(function(section) { return section.sectionId }), ["favorites", "fun", "tone"])
            mouseClick(item(sections, "expandResources"))
            compare(states(), [true, true, true, true], "all open")
            verify(item(sections, "resourceCategory-audiopreset-voice-favorites").expanded, "the header shows it")
            compare(Find.children(clone, function(object) { return object.audioMode === true }).length, 1,
                    "the clone section holds the form in audio mode")
            mouseClick(item(sections, "collapseResources"))
            compare(states(), [false, false, false, false], "all closed")
            verify(!item(sections, "resourceCategory-audiopreset-voice-tone").expanded, "the header shows it")
            mouseClick(item(sections, "expandResources"))
            compare(states(), [true, true, true, true], "all open again")
        }

        function test_aHostKeepsTheOpenStatesUnderLibraryKeys() {
            var sections = makeSections({ kind: "audiopreset", subtype: "effect", host: fakeHost })
            verify(!item(sections, "resourceCloneSection").visible)
            openSection(sections, "space")
            compare(fakeHost.sectionStates, { "library:audiopreset:effect:space": true })
            verify(item(sections, "resourceCategory-audiopreset-effect-space").expanded)
            compare(sections.opened, {}, "the own map stays untouched")
            sections.expandAll(false)
            compare(fakeHost.sectionStates, { "library:audiopreset:effect:space": false,
                                              "library:audiopreset:effect:favorites": false,
                                              "library:audiopreset:effect:clone": false })
            fakeHost.setSectionOpen("library:audiopreset:effect:favorites", true)
            verify(item(sections, "resourceCategory-audiopreset-effect-favorites").expanded, "the host's map decides")
        }

        function test_anUnchangedCategoryListKeepsOpenSections() {
            var sections = makeSections({ kind: "sticker" })
            openSection(sections, "weather")
            var section = item(sections, "resourceCategory-sticker--weather")
            var kept = entries(sections, "weather")
            var reads = editor.callsOf("resources.categories").length
            editor.resources.catalogChanged()
            compare(editor.callsOf("resources.categories").length, reads + 1, "the list is read again")
            compare(item(sections, "resourceCategory-sticker--weather"), section)
            compare(entries(sections, "weather"), kept)
            verify(section.expanded)
            // A new category before it still keeps the open section and its rows; the header
            // moves down a row, so another of the page's rows may show it.
            editor.resourceCatalogue = [{ kind: "sticker", id: "s-new", title: "New", category: "fresh",
                                          categoryName: "新品" }].concat(root.catalogue)
            editor.resources.catalogChanged()
            var order = ["resourceCategory-sticker--favorites", "resourceCategory-sticker--fresh",
                         "resourceCategory-sticker--animals", "resourceCategory-sticker--weather"]
            tryVerify(function() { return JSON.stringify(shownSections(sections)) === JSON.stringify(order) })
            verify(item(sections, "resourceCategory-sticker--weather").expanded)
            compare(entries(sections, "weather"), kept)
            tryCompare(kept, "rows", [root.catalogue[2], root.catalogue[3]])
            verify(Find.child(sections, "resourceCardArea-s-rain") !== null, "its cards still show")
        }

        function test_hiddenSectionsReadNothingUntilShown() {
            var view = createTemporaryObject(sectionsComponent, root, { visible: false })
            var sections = view.sections
            sections.kind = "sticker"
            wait(30)
            compare(editor.callsOf("resources.categories").length, 0)
            compare(editor.callsOf("resources.ensurePageSynced").length, 0)
            verify(sections.dirty)
            view.visible = true
            tryCompare(sections, "dirty", false)
            compare(editor.callsOf("resources.categories").map(function(call) { return call.args }), [["sticker", ""]])
            tryVerify(function() { return editor.callsOf("resources.ensurePageSynced").length > 0 })
            verify(editor.callsOf("resources.ensurePageSynced").every(function(call) { return call.args[0] === "sticker" }))
            tryVerify(function() { return shownSections(sections).length === 3 })
        }

        function test_theAppliedCategoryIsMarkedOnItsSectionOnly() {
            var rows = [
                { name: "bubble with a category", kind: "bubble", state: { category: "animals" }, marked: ["animals"] },
                { name: "sound preset", kind: "audiopreset", state: { category: "fun" }, marked: ["fun"] },
                { name: "favourites never", kind: "wordart", state: { category: "favorites" }, marked: [] },
                { name: "state without a category", kind: "bubble", state: {}, marked: [] },
                { name: "other kinds are not marked", kind: "sticker", state: { category: "animals" }, marked: [] }
            ]
            rows.forEach(function(row) {
                editor.resourceCatalogue = root.catalogue.map(function(entry) {
                    var copy = Object.assign({}, entry)
                    copy.kind = entry.kind === "sticker" ? row.kind : entry.kind
                    return copy
                })
                editor.resourceStates = { picked: row.state }
                var sections = makeSections({ kind: row.kind, subtype: row.kind === "audiopreset" ? "voice" : "",
                                              selectedResourceId: "picked" })
                var marked = Find.children(sections, function(object) {
                    var name = String(object.objectName)
                    return name.indexOf("resourceCategory-") === 0 && !/Header$/.test(name) && object.visible
                        && object.modified
                }).map(function(section) { return section.objectName.split("-").pop() })
                compare(marked, row.marked, row.name)
                sections.selectedResourceId = ""
                compare(sections.appliedCategory, "", row.name + ": nothing selected")
            })
        }

        function test_libraryActionsPreviewOnClickAndCommitOnAdd() {
            editor.timelineDuration = 7000
            var sections = makeSections({ kind: "adjustment", actionKind: "filter", libraryActions: true })
            openSection(sections, "film")
            tryCompare(entries(sections, "film"), "rows", [root.catalogue[4]])
            verify(sections.gallery.allowDrag)
            compare(sections.gallery.actionKind, "filter")
            var spy = createTemporaryQmlObject("import QtTest; SignalSpy { signalName: \"activated\" }", root)
            spy.target = sections
            var card = item(sections, "resourceCardArea-f-warm")
            mouseClick(card)
            mouseMove(card, 40, 40)
            var add = item(sections, "resourceAdd-f-warm")
            tryVerify(function() { return add.visible })
            mouseClick(add)
            compare(libraryRequests(), [{ action: "preview", kind: "filter", id: "f-warm" },
                                        { action: "commit", kind: "filter", id: "f-warm", time: 7000 }])
            compare(spy.count, 0)
        }

        function test_withoutLibraryActionsAClickOrAnAddIsRaised() {
            var sections = makeSections({ kind: "sticker" })
            var spy = createTemporaryQmlObject("import QtTest; SignalSpy { signalName: \"activated\" }", root)
            spy.target = sections
            openSection(sections, "weather")
            tryCompare(entries(sections, "weather"), "rows", [root.catalogue[2], root.catalogue[3]])
            verify(!sections.gallery.allowDrag)
            var card = item(sections, "resourceCardArea-s-sun")
            mouseClick(card)
            mouseMove(card, 40, 40)
            var add = item(sections, "resourceAdd-s-sun")
            tryVerify(function() { return add.visible })
            mouseClick(add)
            compare(spy.count, 2, "+ acts like a click")
            compare(spy.signalArguments[1][0], "s-sun")
            compare(libraryRequests(), [])
        }

        function test_transitionGalleriesHaveNoAddButton() {
            var sections = makeSections({ kind: "transition", libraryActions: true })
            openSection(sections, "basic")
            verify(!sections.gallery.addButton)
            tryCompare(entries(sections, "basic"), "rows", [root.catalogue[5]])
            var card = item(sections, "resourceCardArea-transition-fx-001")
            mouseMove(card, 40, 40)
            tryVerify(function() { return Find.child(sections, "resourceFavorite-transition-fx-001") !== null },
                      60000, "the card is hovered")
            compare(Find.child(sections, "resourceAdd-transition-fx-001"), null, "no add button is made")
            mouseClick(card)
            compare(libraryRequests(), [{ action: "preview", kind: "transition", id: "transition-fx-001" }])
        }

        // One menu serves every card of a gallery, filled in for the card it opens on.
        function test_aRightClickOpensTheMenuOfThatCard() {
            var sections = makeSections({ kind: "sticker" })
            openSection(sections, "weather")
            tryCompare(entries(sections, "weather"), "rows", [root.catalogue[2], root.catalogue[3]])
            var menu = sections.gallery.cardMenu
            tryVerify(function() { return Find.child(sections, "resourceCardArea-s-sun") !== null })
            mouseClick(item(sections, "resourceCardArea-s-sun"), 20, 20, Qt.RightButton)
            tryVerify(function() { return menu.opened })
            compare(menu.objectName, "resourceMenu-s-sun")
            verify(!item(menu, "resourceRemove-s-sun").visible, "a catalogue card is not removed")
            menu.close()
            tryVerify(function() { return !menu.visible })
            mouseClick(item(sections, "resourceCardArea-s-rain"), 20, 20, Qt.RightButton)
            tryVerify(function() { return menu.opened })
            compare(menu.objectName, "resourceMenu-s-rain")
            menu.close()
        }

        function test_theClientsNoticeShowsBelowTheSections() {
            var sections = makeSections({ kind: "sticker" })
            var notice = item(sections, "resourceNotice")
            verify(!notice.visible)
            editor.resources.notice = "资源目录暂不可用，已保留本地缓存"
            verify(notice.visible)
            compare(notice.text, "资源目录暂不可用，已保留本地缓存")
            tryVerify(function() {
                return notice.y > item(sections, "resourceCategory-sticker--weather").mapToItem(sections, 0, 0).y
            })
        }

        function test_metadataFiltersNarrowEverySection() {
            editor.resourceCatalogue = root.catalogue.map(function(entry) {
                var copy = Object.assign({}, entry)
                copy.metadata = { gender: entry.id === "s-cat-2" || entry.id === "s-sun" ? "female" : "male" }
                return copy
            })
            var sections = makeSections({ kind: "sticker", metadataFilters: { gender: "female" } })
            sections.expandAll(true)
            compare(sections.gallery.metadataFilters, { gender: "female" })
            var ids = function(id) {
                var read = entries(sections, id)
                return read ? read.rows.map(function(row) { return row.id }) : null
            }
            tryVerify(function() { return JSON.stringify(ids("weather")) === JSON.stringify(["s-sun"]) })
            compare(ids("animals"), ["s-cat-2"])
            compare(ids("favorites"), ["s-cat-2"])
        }

        function test_theStyleNumberSelectsItsCatalogueId_data() {
            return [
                { tag: "bubble 9 is no studio bubble", kind: "bubble", style: { textBubbleType: 9 }, id: "" },
                { tag: "bubble 10 is the first", kind: "bubble", style: { textBubbleType: 10 }, id: "studio-bubble-000" },
                { tag: "bubble 109 is the last", kind: "bubble", style: { textBubbleType: 109 }, id: "studio-bubble-099" },
                { tag: "bubble 110 is past the studio's", kind: "bubble", style: { textBubbleType: 110 }, id: "" },
                { tag: "word art 0 is none", kind: "wordart", style: { textArtStyle: 0 }, id: "" },
                { tag: "word art 1 is the first", kind: "wordart", style: { textArtStyle: 1 }, id: "studio-wordart-000" },
                { tag: "word art 100 is the last", kind: "wordart", style: { textArtStyle: 100 }, id: "studio-wordart-099" },
                { tag: "word art 101 is past the studio's", kind: "wordart", style: { textArtStyle: 101 }, id: "" },
                { tag: "the bubble page reads the bubble", kind: "bubble", style: { textArtStyle: 5, textBubbleType: 0 }, id: "" },
                { tag: "nothing selected", kind: "wordart", style: { available: false }, id: "" }
            ]
        }

        function test_theStyleNumberSelectsItsCatalogueId(data) {
            editor.textStyle = data.style
            var view = createTemporaryObject(styleComponent, root)
            view.styles.kind = data.kind
            compare(view.styles.selectedResourceId, data.id)
        }

        function test_aStyleIsAppliedOnClickAndItsCategoryMarked() {
            editor.resourceCatalogue = [
                { kind: "bubble", id: "studio-bubble-000", title: "Round", category: "cute", categoryName: "可爱" },
                { kind: "bubble", id: "studio-bubble-001", title: "Cloud", category: "plain", categoryName: "简约" }
            ]
            editor.resourceStates = { "studio-bubble-001": { category: "plain" } }
            editor.textStyle = { textBubbleType: 11 }
            var view = createTemporaryObject(styleComponent, root)
            var styles = view.styles
            waitForRendering(view)
            verify(item(styles, "resourceSearch-bubble").visible, "the style page keeps its toolbar")
            compare(styles.appliedCategory, "plain")
            verify(item(styles, "resourceCategory-bubble--plain").modified)
            verify(!item(styles, "resourceCategory-bubble--cute").modified)
            verify(!item(styles, "resourceCategory-bubble--favorites").modified)
            openSection(styles, "plain")
            var plain = entries(styles, "plain")
            compare(styles.gallery.selectedId, "studio-bubble-001")
            tryCompare(plain, "rows", [editor.resourceCatalogue[1]])
            compare(styles.opened, { plain: true }, "without a host the page keeps its own open states")
            openSection(styles, "cute")
            waitForRendering(view)
            tryVerify(function() { return Find.child(styles, "resourceCardArea-studio-bubble-000") !== null })
            mouseClick(item(styles, "resourceCardArea-studio-bubble-000"))
            compare(editor.callsOf("applyResource").map(function(call) { return call.args }), [["studio-bubble-000"]])
            compare(libraryRequests(), [])
        }

        function test_theInspectorsStyleSlotShowsThePageOfItsKind() {
            editor.inspectorPages = Pages.rows(Pages.title)
            editor.selectionInfo = { count: 1, videoCount: 0, audioCount: 0, textCount: 1 }
            editor.selectedTextIds = ["t1"]
            editor.textStyle = { available: true, textArtStyle: 3, textBubbleType: 12 }
            var panel = createTemporaryObject(inspectorComponent, root)
            waitForRendering(panel)
            var slot = item(panel, "textStylePanel")
            verify(!slot.visible)
            panel.textTabIndex = 2
            verify(slot.visible)
            var page = item(slot, "resourceStylePanel-bubble")
            verify(page.visible)
            compare(page.selectedResourceId, "studio-bubble-002")
            tryVerify(function() { return slot.height > 0 && slot.height === page.implicitHeight })
            panel.textTabIndex = 3
            compare(page.kind, "wordart")
            compare(page.objectName, "resourceStylePanel-wordart")
            compare(page.selectedResourceId, "studio-wordart-002")
            tryVerify(function() {
                return editor.callsOf("resources.ensurePageSynced").some(function(call) { return call.args[0] === "wordart" })
            })
        }

        // ---- The voice reference form ----

        function test_aNewFileClearsConsentAndReadyFollowsItsParts() {
            var form = createTemporaryObject(referenceComponent, root, { audioMode: true })
            verify(!form.ready)
            compare(item(form, "chooseVoiceReference").text, "选择参考音频")
            var dialog = item(form, "voiceReferenceDialog")
            compare(dialog.nameFilters, ["音频文件 (*.wav *.mp3 *.m4a *.aac *.flac *.ogg *.opus *.wma)"])
            // The dialog takes only files that exist.
            var first = Qt.resolvedUrl("tst_resourceSections.qml")
            dialog.selectedFile = first
            dialog.accepted()
            compare(String(form.reference), String(first))
            compare(item(form, "voiceReferenceName").text, "tst_resourceSections.qml")
            compare(item(form, "chooseVoiceReference").text, "更换参考音频")
            verify(!form.ready, "no consent yet")
            mouseClick(item(form, "voiceReferenceConsent"), 8, 8)
            verify(form.consent)
            verify(form.ready)
            verify(item(form, "startVoiceConversion").enabled)
            editor.busy = true
            verify(!form.ready, "not while the editor is busy")
            editor.busy = false
            dialog.accepted()
            verify(!form.consent, "choosing again, even the same file, asks again")
            verify(!item(form, "startVoiceConversion").enabled)
            mouseClick(item(form, "voiceReferenceConsent"), 8, 8)
            verify(form.ready)
            dialog.selectedFile = Qt.resolvedUrl("FakeEditor.qml")
            dialog.accepted()
            compare(item(form, "voiceReferenceName").text, "FakeEditor.qml")
            verify(!form.ready, "a new file asks again")
        }

        function test_submitCallsCloneVoiceOnlyWhenReady() {
            var form = createTemporaryObject(referenceComponent, root, { audioMode: false })
            verify(!item(form, "startVoiceConversion").visible, "text mode has the narration page's button")
            verify(item(form, "voiceReferenceLanguage").visible)
            verify(!form.submit())
            form.choose("file:///voices/me.wav")
            verify(!form.submit())
            form.consent = true
            editor.busy = true
            verify(!form.submit())
            editor.busy = false
            form.language = "ja"
            editor.answer("cloneVoice", true)
            verify(form.submit())
            var calls = editor.callsOf("cloneVoice")
            compare(calls.length, 1)
            compare(String(calls[0].args[0]), "file:///voices/me.wav")
            compare(calls[0].args.slice(1), ["ja", false, true])
        }

        function test_audioModeStartsTheConversionFromItsButton() {
            var form = createTemporaryObject(referenceComponent, root, { audioMode: true })
            verify(!item(form, "voiceReferenceLanguage").visible)
            form.choose("file:///voices/me.wav")
            form.consent = true
            mouseClick(item(form, "startVoiceConversion"))
            compare(editor.callsOf("cloneVoice").map(function(call) { return call.args.slice(1) }),
                    [[form.language, true, true]])
        }

        // Section names in a left-to-right script keep the arrow on the header's leading side.
        function test_aRightToLeftLanguageMirrorsHeadersAndCards_data() {
            return [
                { tag: "Chinese: arrow and first card on the left", language: "zh", mirrored: false },
                { tag: "Arabic: arrow and first card on the right", language: "ar", mirrored: true }
            ]
        }

        function test_aRightToLeftLanguageMirrorsHeadersAndCards(data) {
            var before = i18n.language
            i18n.language = data.language
            try {
                compare(i18n.rightToLeft, data.mirrored)
                var sections = makeSections({ kind: "sticker" })
                openSection(sections, "animals")
                var header = item(sections, "resourceCategory-sticker--animalsHeader")
                var arrow = item(header, "sectionArrow")
                var title = item(header, "sectionTitle")
                tryVerify(function() { return title.contentWidth > 0 })
                var arrowMiddle = arrow.mapToItem(header, arrow.width / 2, 0).x
                // Where the title's ink lies within its box, by its effective alignment.
                var titleLeft = title.mapToItem(header, 0, 0).x
                    + (title.effectiveHorizontalAlignment === Text.AlignRight ? title.width - title.contentWidth : 0)
                var titleRight = titleLeft + title.contentWidth
                if (data.mirrored) {
                    verify(arrowMiddle > header.width - 30, "the arrow at the right: " + arrowMiddle)
                    verify(arrowMiddle > titleRight, "the title to the arrow's left")
                } else {
                    verify(arrowMiddle < 30, "the arrow at the left: " + arrowMiddle)
                    verify(arrowMiddle < titleLeft, "the title to the arrow's right")
                }
                tryVerify(function() { return Find.child(sections, "resourceCard-s-cat-2") !== null })
                var first = item(sections, "resourceCard-s-cat-1")
                var second = item(sections, "resourceCard-s-cat-2")
                var firstX = first.mapToItem(sections, 0, 0).x
                var secondX = second.mapToItem(sections, 0, 0).x
                if (data.mirrored) {
                    verify(firstX > secondX, "the line fills from the right")
                    verify(sections.width - (firstX + first.width) < 20, "the first card at the right side")
                } else {
                    verify(firstX < secondX, "the line fills from the left")
                    verify(firstX < 20, "the first card at the left side")
                }
            } finally {
                i18n.language = before
            }
        }

        function test_theReadingLanguageStartsAsTheInterfaceLanguageItReads() {
            var rows = [["ja", "ja"], ["ar", "zh"], ["zh-TW", "zh-TW"], ["en", "en"]]
            var before = i18n.language
            rows.forEach(function(row) {
                i18n.language = row[0]
                var form = createTemporaryObject(referenceComponent, root)
                compare(form.language, row[1], row[0])
                form.destroy()
            })
            i18n.language = before
            var form = createTemporaryObject(referenceComponent, root)
            var menu = item(form, "voiceReferenceLanguageMenu")
            compare(menu.labels.length, 11)
            menu.chosen(4)
            compare(form.language, "ko")
            verify(item(form, "voiceReferenceLanguage").text.indexOf("朗读语种    ") === 0)
        }
    }
}
