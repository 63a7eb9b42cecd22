import QtQuick
import QtQuick.Controls
import QtTest
import Tesk
import Tesk.Media
import "Find.js" as Find

// The library's cards, tool row, adjustment page and resource gallery over the fake editor:
// the requests a card sends, clicks against drags, the gallery's rows, cards and drag payloads.
Item {
    id: root
    width: 600
    height: 700

    Component {
        id: cardComponent

        LibraryCard {
            x: 20
            y: 20
        }
    }

    Component {
        id: galleryComponent

        ResourceGallery {
            width: 300
        }
    }

    // A card's title as the gallery draws it beside the Text it stands for, white on black.
    Component {
        id: titlePairComponent

        Rectangle {
            property string title: ""
            readonly property alias reference: reference
            readonly property alias drawn: drawn

            width: 200
            height: 40
            color: "black"

            Text {
                id: reference
                x: 10
                y: 10
                width: 78
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
                textFormat: Text.PlainText
                text: parent.title
                color: "white"
                font.pixelSize: 10
            }

            CardTitle {
                id: drawn
                x: 110
                y: 10
                width: 78
                images: CardTitleImages {}
                text: parent.title
                color: "white"
                font.pixelSize: 10
            }
        }
    }

    Component {
        id: adjustmentComponent

        AdjustmentLibraryPanel {
            width: 320
            height: 600
        }
    }

    TestCase {
        name: "LibraryCards"
        when: windowShown

        function init() {
            editor.reset()
            // No card starts hovered by where the last case left the pointer.
            mouseMove(root, root.width - 2, root.height - 2)
        }

        function item(parent, name) {
            var found = Find.child(parent, name)
            verify(found !== null, name)
            return found
        }

        function libraryRequests() {
            return editor.callsOf("libraryAction").map(function(call) { return call.args[0] })
        }

        function makeCard(properties) {
            var card = createTemporaryObject(cardComponent, root, properties)
            verify(card !== null)
            waitForRendering(card)
            return card
        }

        function press(area, from, by) {
            mousePress(area, from, from)
            mouseMove(area, from + by, from, -1, Qt.LeftButton)
            mouseRelease(area, from + by, from, Qt.LeftButton)
        }

        // ---- Cards ----

        function test_aClickPreviewsAtThePlayheadAndAddCommitsAtTheEnd() {
            editor.timelinePosition = 1500
            editor.timelineDuration = 9000
            var card = makeCard({ kind: "local-text", entryId: "p1", title: "标题" })
            mouseClick(card)
            mouseMove(card, 45, 45)
            tryVerify(function() { return item(card, "libraryCardAdd-local-text-p1").visible })
            mouseClick(item(card, "libraryCardAdd-local-text-p1"))
            compare(libraryRequests(), [
                { action: "preview", kind: "local-text", id: "p1", name: "标题", path: "", time: 1500, row: 0, insertion: true },
                { action: "commit", kind: "local-text", id: "p1", name: "标题", path: "", time: 9000, row: 0, insertion: true }
            ])
        }

        function test_codeAnimationAndShapeCardsCommitOrAddAtOnce() {
            editor.timelineDuration = 4000
            mouseClick(makeCard({ kind: "code-animation", entryId: "t2", title: "代码" }))
            compare(libraryRequests()[0].action, "commit")
            compare(libraryRequests()[0].time, 4000)
            mouseClick(makeCard({ kind: "graphic", entryId: "custom", title: "自由" }))
            compare(editor.callsOf("addGraphicClip").map(function(call) { return call.args[0] }), ["custom"])
            compare(libraryRequests().length, 1)
        }

        // A taller card's long title takes the lines it is given instead of being cut short.
        function test_aLongTitleTakesTheCardsLines() {
            var title = "Add the code animation to the timeline"
            var lines = [2, 3]
            var cut = []
            for (var i = 0; i < lines.length; ++i) {
                var card = makeCard({ kind: "code-animation", entryId: "new", title: title, implicitWidth: 112,
                                      implicitHeight: 112, titleLines: lines[i] })
                var shown = Find.children(card, function(object) {
                    return object.text === title && object.visible && object.maximumLineCount === lines[i]
                })
                compare(shown.length, 1)
                cut.push(shown[0].truncated)
                verify(shown[0].y + shown[0].height <= card.height)
            }
            compare(cut, [true, false])
        }

        function test_fivePixelsAreAClickSixADrag() {
            var card = makeCard({ kind: "local-sticker", entryId: "s1", title: "贴纸", filePath: "/tmp/s.png" })
            var area = item(card, "libraryCardDrag-local-sticker-s1")
            press(area, 30, 5)
            compare(libraryRequests().length, 1, "5 px is still a click")
            var ghost = card.ghost
            mousePress(area, 30, 30)
            mouseMove(area, 36, 30, -1, Qt.LeftButton)
            verify(ghost.dragging)
            verify(ghost.visible)
            verify(ghost.libraryItem)
            compare(ghost.kind, "local-sticker")
            compare(ghost.label, "贴纸")
            compare(ghost.resourceId, "s1")
            compare(ghost.effectType, -1)
            compare(ghost.libraryRequest.action, "commit")
            compare(ghost.libraryRequest.path, "/tmp/s.png")
            compare(ghost.Drag.keys, ["tesk-library-item"])
            ghost.timelinePreview = { valid: true }
            compare(ghost.opacity, 0, "the timeline draws its own placement")
            mouseRelease(area, 36, 30, Qt.LeftButton)
            verify(!ghost.dragging)
            compare(libraryRequests().length, 1, "a drop is no click")
        }

        function test_saveCardsNeverDrag() {
            var card = makeCard({ saveCard: true, title: "保存预设" })
            var saved = 0
            card.saveRequested.connect(function() { saved += 1 })
            press(item(card, "libraryCardDrag--"), 30, 20)
            verify(!card.ghost.dragging)
            compare(saved, 1)
            mouseMove(card, 45, 45)
            verify(!item(card, "libraryCardAdd--").visible, "no add button on a save card")
        }

        function test_removableCardsDeleteThroughButtonAndMenu() {
            var card = makeCard({ kind: "local-lut", entryId: "l1", title: "LUT", removable: true })
            var deleted = 0
            card.deleteRequested.connect(function() { deleted += 1 })
            mouseMove(card, 45, 45)
            tryVerify(function() { return item(card, "libraryCardDelete-l1").visible })
            mouseClick(item(card, "libraryCardDelete-l1"))
            var area = item(card, "libraryCardDrag-local-lut-l1")
            mousePress(area, 30, 30, Qt.RightButton)
            mouseMove(area, 50, 30, -1, Qt.RightButton)
            verify(!card.ghost.dragging, "the right button never drags")
            mouseRelease(area, 50, 30, Qt.RightButton)
            tryVerify(function() { return card.menu.opened })
            item(card, "libraryCardRemove-l1").triggered()
            compare(deleted, 2)
            compare(libraryRequests().length, 0)
        }

        function test_libraryToolsOpenAndCloseEverything() {
            var panel = createTemporaryObject(adjustmentComponent, root)
            waitForRendering(panel)
            compare(panel.opened, {})
            mouseClick(item(panel, "expandLibrary"))
            compare(panel.opened, { "new": true, presets: true, lut: true })
            mouseClick(item(panel, "collapseLibrary"))
            compare(panel.opened, { "new": false, presets: false, lut: false })
        }

        // ---- Adjustment library ----

        function test_saveCardFollowsTheSelection_data() {
            return [
                { tag: "one video clip", clips: [0], info: { count: 1, videoCount: 1, audioCount: 0, textCount: 0 }, enabled: true },
                { tag: "two clips", clips: [0, 1], info: { count: 2, videoCount: 2, audioCount: 0, textCount: 0 }, enabled: false },
                { tag: "a text clip too", clips: [0], info: { count: 2, videoCount: 1, audioCount: 0, textCount: 1 }, enabled: false },
                { tag: "an audio clip too", clips: [0], info: { count: 2, videoCount: 1, audioCount: 1, textCount: 0 }, enabled: false }
            ]
        }

        function test_saveCardFollowsTheSelection(data) {
            editor.selectedClipIndices = data.clips
            editor.selectionInfo = data.info
            var panel = createTemporaryObject(adjustmentComponent, root)
            compare(item(panel, "saveAdjustmentPreset").enabled, data.enabled)
        }

        function test_presetAndLutCardsCallTheirMembers() {
            editor.answer("adjustmentPresets", [{ id: "a1", name: "暖色" }, { id: "a2", name: "冷调" }])
            editor.importedLuts = [{ id: "l1", name: "Film", path: "/tmp/f.cube" }]
            editor.selectedClipIndices = [0]
            editor.selectionInfo = { count: 1, videoCount: 1, audioCount: 0, textCount: 0 }
            var panel = createTemporaryObject(adjustmentComponent, root)
            mouseClick(item(panel, "expandLibrary"))
            waitForRendering(panel)
            mouseClick(item(panel, "saveAdjustmentPreset"))
            compare(editor.callsOf("saveAdjustmentPreset").length, 1)
            item(panel, "libraryCard-local-adjustment-a2").deleteRequested()
            item(panel, "libraryCard-local-lut-l1").deleteRequested()
            compare(editor.callsOf("deleteAdjustmentPreset")[0].args, ["a2"])
            compare(editor.callsOf("deleteLibraryLut")[0].args, ["l1"])

            panel.children[0].query = "暖"
            verify(Find.child(panel, "libraryCard-local-adjustment-a1") !== null)
            verify(Find.child(panel, "libraryCard-local-adjustment-a2") === null, "the search hides other presets")
            verify(Find.child(panel, "libraryCard-local-lut-l1") !== null, "but never a LUT")
            verify(Find.child(panel, "addAdjustment") !== null)

            editor.answer("adjustmentPresets", [{ id: "a1", name: "暖色" }, { id: "a3", name: "暖阳" }])
            editor.textCatalogFavoritesChanged()
            verify(Find.child(panel, "libraryCard-local-adjustment-a3") !== null, "the list is read again on the signal")
        }

        function test_theLutSectionShowsItsModifiedMarker() {
            editor.selectionInfo = { count: 1, videoCount: 1, audioCount: 0, textCount: 0 }
            editor.clipTransform = { gradeLutEnabled: true, gradeLutPath: "/tmp/a.cube", gradeLutStrength: 100 }
            var panel = createTemporaryObject(adjustmentComponent, root)
            compare(panel.lutModified, editor.preferences.sectionModified("grade:Lut", editor.clipTransform))
            editor.selectionInfo = { count: 1, videoCount: 0, audioCount: 1, textCount: 0 }
            verify(!panel.lutModified, "no marker without a video clip")
        }

        // ---- Gallery ----

        function rows(kind, count, extra) {
            var list = []
            for (var i = 0; i < count; ++i)
                list.push(Object.assign({ id: kind + "-" + i, kind: kind, title: kind + " " + i }, extra || {}))
            return list
        }

        function makeGallery(properties) {
            var gallery = createTemporaryObject(galleryComponent, root, properties)
            verify(gallery !== null)
            tryVerify(function() { return !gallery.dirty })
            waitForRendering(gallery)
            return gallery
        }

        function card(gallery, id) {
            return item(gallery, "resourceCard-" + id)
        }

        // The columns and rows holding ink in a grabbed area, relative to its corner.
        function inkBox(image, left, top, width, height) {
            var box = { left: -1, right: -1, top: -1, bottom: -1 }
            for (var y = top; y < top + height; ++y) {
                for (var x = left; x < left + width; ++x) {
                    if (image.pixel(x, y).r < 0.25)
                        continue
                    if (box.left < 0 || x - left < box.left)
                        box.left = x - left
                    if (x - left > box.right)
                        box.right = x - left
                    if (box.top < 0)
                        box.top = y - top
                    box.bottom = y - top
                }
            }
            return box
        }

        function test_aCardTitleLooksLikeTheTextItStandsFor_data() {
            return [
                { tag: "a short Latin title", title: "Sun", truncated: false },
                { tag: "a short Chinese title", title: "贴纸 12", truncated: false },
                { tag: "a short Arabic title", title: "شمس", truncated: false },
                { tag: "a long Latin title", title: "A catalogue title far too long for one card", truncated: true },
                { tag: "a long Arabic title", title: "عنوان طويل جدا لا يتسع في بطاقة واحدة", truncated: true },
                { tag: "markup shown as written", title: "<b>bold</b><img src='x.png'>", truncated: true }
            ]
        }

        function test_aCardTitleLooksLikeTheTextItStandsFor(data) {
            var pair = createTemporaryObject(titlePairComponent, root, { title: data.title })
            tryVerify(function() { return pair.drawn.implicitHeight > 0 })
            waitForRendering(pair)
            compare(pair.drawn.implicitHeight, pair.reference.implicitHeight, "the line's height")
            compare(pair.drawn.truncated, data.truncated)
            compare(pair.reference.truncated, data.truncated)
            var image = grabImage(pair)
            var reference = inkBox(image, 10, 0, 90, 40)
            var drawn = inkBox(image, 110, 0, 90, 40)
            verify(reference.left >= 0 && drawn.left >= 0, "both are drawn")
            var parts = ["left", "right", "top", "bottom"]
            for (var i = 0; i < parts.length; ++i) {
                var part = parts[i]
                verify(Math.abs(drawn[part] - reference[part]) <= 1,
                       part + ": drawn " + drawn[part] + ", the Text's " + reference[part])
            }
        }

        function test_theHoveredCardShowsTheGallerysOneSetOfButtons() {
            editor.resourceCatalogue = rows("sticker", 3)
            editor.resourceStates = { "sticker-2": { favorite: true, ready: true } }
            var gallery = makeGallery({ kind: "sticker" })
            var added = []
            gallery.addRequested.connect(function(id) { added.push(id) })
            compare(Find.byPrefix(gallery, "resourceAdd-").length, 0, "no card is hovered")
            var star = item(gallery, "resourceFavorite-sticker-2")
            compare(star.text, "★", "a favourite keeps its star away from the pointer")

            mouseMove(card(gallery, "sticker-0"), 30, 30)
            tryVerify(function() { return Find.child(gallery, "resourceAdd-sticker-0") !== null })
            var add = item(gallery, "resourceAdd-sticker-0")
            var favourite = item(gallery, "resourceFavorite-sticker-0")
            compare(favourite.text, "☆")
            verify(add.parent.parent === card(gallery, "sticker-0"), "laid on the hovered card")

            mouseMove(card(gallery, "sticker-2"), 30, 30)
            tryVerify(function() { return Find.child(gallery, "resourceAdd-sticker-2") !== null })
            compare(Find.child(gallery, "resourceAdd-sticker-0"), null, "the last card's buttons went with the pointer")
            compare(Find.byPrefix(gallery, "resourceAdd-").length, 1)
            compare(Find.byPrefix(gallery, "resourceFavorite-sticker-2").length, 1, "one star on the hovered favourite")
            compare(item(gallery, "resourceFavorite-sticker-2").text, "★")
            compare(item(gallery, "resourceAdd-sticker-2").text, "+")
            mouseClick(item(gallery, "resourceAdd-sticker-2"))
            compare(added, ["sticker-2"], "the button adds the card it is on")
            mouseClick(item(gallery, "resourceFavorite-sticker-2"))
            compare(editor.callsOf("resources.favorite").map(function(call) { return call.args[0] }), ["sticker-2"])
        }

        function test_theButtonsOutliveTheHoveredCard() {
            editor.resourceCatalogue = rows("sticker", 3)
            var gallery = makeGallery({ kind: "sticker" })
            mouseMove(card(gallery, "sticker-1"), 30, 30)
            tryVerify(function() { return Find.child(gallery, "resourceAdd-sticker-1") !== null })
            editor.resourceCatalogue = rows("sticker", 1)
            editor.resources.catalogChanged()
            tryVerify(function() { return gallery.rows.length === 1 })
            tryVerify(function() { return Find.byPrefix(gallery, "resourceAdd-").length === 0 })
            mouseMove(card(gallery, "sticker-0"), 30, 30)
            tryVerify(function() { return Find.child(gallery, "resourceAdd-sticker-0") !== null },
                      60000, "the same buttons serve the next card")
        }

        function test_columnsAndHeights() {
            editor.resourceCatalogue = rows("sticker", 7)
            var gallery = makeGallery({ kind: "sticker" })
            compare(gallery.columns, 3)
            compare(gallery.implicitHeight, 309)
            compare(makeGallery({ kind: "video" }).implicitHeight, 52, "an empty media gallery")
            compare(makeGallery({ kind: "voice" }).implicitHeight, 100)
            var narrow = makeGallery({ kind: "sticker", width: 60 })
            compare(narrow.columns, 1)
            compare(narrow.grid.cellWidth, 60)
            compare(item(makeGallery({ kind: "voice" }), "resourceGalleryEmpty").text, "暂无匹配资源")
        }

        function test_rowsAreReplacedOnlyWhenTheirTextChanges() {
            editor.resourceCatalogue = rows("sticker", 3)
            var gallery = makeGallery({ kind: "sticker" })
            var first = gallery.rows
            verify(editor.callsOf("resources.ensurePageSynced").length >= 1)
            gallery.query = "sticker"
            tryVerify(function() { return !gallery.dirty })
            verify(gallery.rows === first, "the same rows keep the cards")
            editor.resourceCatalogue = rows("sticker", 4)
            editor.resources.catalogChanged()
            tryVerify(function() { return gallery.rows.length === 4 })
        }

        function test_metadataFilters() {
            editor.resourceCatalogue = [
                { id: "v1", kind: "voice", title: "A", metadata: { gender: "female", style: ["calm", "news"] } },
                { id: "v2", kind: "voice", title: "B", metadata: { gender: "male", style: "calm" } }
            ]
            var gallery = makeGallery({ kind: "voice", metadataFilters: { gender: "all", age: "" } })
            compare(gallery.rows.length, 2, "all and empty filter nothing")
            gallery.metadataFilters = { style: "news" }
            tryVerify(function() { return gallery.rows.length === 1 })
            compare(gallery.rows[0].id, "v1", "a list holding the value passes")
        }

        function test_aCardReadsItsStateOnItsOwnSignal() {
            editor.resourceCatalogue = rows("sticker", 2)
            var gallery = makeGallery({ kind: "sticker" })
            var dotA = item(gallery, "downloadedIndicator-sticker-0")
            var dotB = item(gallery, "downloadedIndicator-sticker-1")
            verify(!dotA.visible)
            editor.resourceStates = { "sticker-0": { ready: true }, "sticker-1": { ready: true } }
            editor.resources.resourceStateChanged("sticker-0")
            tryVerify(function() { return dotA.visible })
            wait(20)
            verify(!dotB.visible, "another card's signal does not re-read this one")
        }

        function test_aCardScrolledToAnotherRowShowsThatRowsState() {
            editor.resourceCatalogue = rows("sticker", 300)
            editor.resourceStates = { "sticker-0": { ready: true } }
            var gallery = makeGallery({ kind: "sticker", height: 220 })
            verify(item(gallery, "downloadedIndicator-sticker-0").visible)
            // Three columns: sticker-150 starts line 50, far below the first lines.
            gallery.grid.contentY = 50 * gallery.rowHeight
            waitForRendering(gallery)
            verify(card(gallery, "sticker-150").visible)
            verify(!item(gallery, "downloadedIndicator-sticker-150").visible, "the ready state stayed with sticker-0")
            editor.resourceStates = { "sticker-0": { ready: true }, "sticker-151": { ready: true } }
            editor.resources.resourceStateChanged("sticker-151")
            tryVerify(function() { return item(gallery, "downloadedIndicator-sticker-151").visible })
            verify(!item(gallery, "downloadedIndicator-sticker-150").visible)
            gallery.grid.contentY = 0
            waitForRendering(gallery)
            tryVerify(function() { return item(gallery, "downloadedIndicator-sticker-0").visible },
                      60000, "a card scrolled back reads its own state again")
            verify(!item(gallery, "downloadedIndicator-sticker-1").visible)
        }

        function test_aCardsToolTipShowsItsTitleAsPlainText() {
            editor.resourceCatalogue = [{ id: "s1", kind: "sticker", title: "<b>bold</b><img src='http://127.0.0.1:9/x.png'>" }]
            var gallery = makeGallery({ kind: "sticker" })
            mouseMove(card(gallery, "s1"), 30, 30)
            var tip = item(gallery, "resourceCardTip")
            tryVerify(function() { return tip.visible }, 60000)
            compare(tip.contentItem.textFormat, Text.PlainText)
            verify(tip.text.indexOf("<b>bold</b>") === 0, "the title as it was written")
            mouseMove(root, root.width - 2, root.height - 2)
            tryVerify(function() { return !tip.visible })
        }

        function test_theCardMenuActsOnTheCardItWasOpenedFor() {
            editor.resourceCatalogue = rows("sticker", 4)
            var gallery = makeGallery({ kind: "sticker" })
            mouseClick(item(gallery, "resourceCardArea-sticker-2"), 20, 20, Qt.RightButton)
            var mention = item(gallery, "resourceMention-sticker-2")
            tryVerify(function() { return mention.visible })
            mouseClick(mention)
            compare(editor.callsOf("agent.mention").map(function(call) { return call.args }),
                    [["resource", "sticker-2", "sticker 2"]])
            mouseClick(item(gallery, "resourceCardArea-sticker-3"), 20, 20, Qt.RightButton)
            mention = item(gallery, "resourceMention-sticker-3")
            tryVerify(function() { return mention.visible })
            mouseClick(mention)
            compare(editor.callsOf("agent.mention")[1].args[1], "sticker-3")
        }

        function test_dragKeysByKind_data() {
            return [
                { tag: "library item", properties: { kind: "sticker", libraryActions: true }, metadata: { effectType: 3 },
                  key: "tesk-library-item", effect: -1 },
                { tag: "media", properties: { kind: "video" }, metadata: { effectType: 3 }, key: "tesk-library-media",
                  effect: 3 },
                { tag: "effect", properties: { kind: "effect" }, metadata: { effectType: 3 }, key: "tesk-effect", effect: 3 },
                { tag: "other", properties: { kind: "transition" }, metadata: {}, key: "tesk-resource", effect: -1 }
            ]
        }

        function test_dragKeysByKind(data) {
            var kind = data.properties.kind
            editor.resourceCatalogue = rows(kind, 1, { metadata: data.metadata })
            editor.resourceMedia = { };
            editor.resourceMedia[kind + "-0"] = { ready: true }
            var gallery = makeGallery(data.properties)
            var area = item(gallery, "resourceCardArea-" + kind + "-0")
            mousePress(area, 20, 20)
            mouseMove(area, 30, 20, -1, Qt.LeftButton)
            var ghost = gallery.ghost
            verify(ghost.dragging)
            compare(ghost.Drag.keys, [data.key])
            compare(ghost.effectType, data.effect)
            compare(ghost.kind, kind)
            compare(ghost.libraryRequest, { kind: kind, id: kind + "-0", name: kind + " 0" })
            mouseRelease(area, 30, 20, Qt.LeftButton)
            verify(!ghost.dragging)
        }

        function test_aMediaCardThatIsNotReadyDoesNotDrag() {
            editor.resourceCatalogue = rows("audio", 1)
            var gallery = makeGallery({ kind: "audio" })
            var activated = []
            gallery.activated.connect(function(id) { activated.push(id) })
            var area = item(gallery, "resourceCardArea-audio-0")
            mousePress(area, 20, 20)
            compare(editor.callsOf("resources.prepareMedia").slice(-1)[0].args, ["audio-0", false])
            mouseMove(area, 40, 20, -1, Qt.LeftButton)
            verify(!gallery.ghost.dragging)
            mouseRelease(area, 40, 20, Qt.LeftButton)
            compare(activated, ["audio-0"], "a release before the media is ready is a click")
        }

        function test_transitionSamples_data() {
            return [{ tag: "fx 249", id: "transition-fx-249", index: 249 }, { tag: "wipe", id: "transition-wipe", index: 1 },
                    { tag: "fx 250", id: "transition-fx-250", index: -1 }, { tag: "two digits", id: "transition-fx-12", index: -1 },
                    { tag: "crossfade", id: "crossfade", index: 0 }]
        }

        function test_transitionSamples(data) {
            editor.resourceCatalogue = [{ id: data.id, kind: "transition", title: "T" }]
            var gallery = makeGallery({ kind: "transition" })
            compare(gallery.motionIndexOf(data.id), data.index)
            var artwork = item(gallery, "resourceThumbnail-" + data.id)
            compare(String(artwork.source), data.index >= 0 ? "image://transitions/" + data.index + "/14" : "")
        }

        function test_aBusyTransitionIgnoresClicks() {
            editor.resourceCatalogue = [{ id: "transition-wipe", kind: "transition", title: "W" },
                                        { id: "transition-zoom", kind: "transition", title: "Z" }]
            editor.resourceStates = { "transition-wipe": { busy: true, progress: 0.4 } }
            var gallery = makeGallery({ kind: "transition" })
            var activated = []
            gallery.activated.connect(function(id) { activated.push(id) })
            mouseClick(item(gallery, "resourceCardArea-transition-wipe"))
            mouseClick(item(gallery, "resourceCardArea-transition-zoom"))
            compare(activated, ["transition-zoom"])
            mouseMove(card(gallery, "transition-wipe"), 30, 30)
            tryVerify(function() { return item(gallery, "resourceAdd-transition-wipe").visible })
            var add = item(gallery, "resourceAdd-transition-wipe")
            compare(add.text, "40%")
            verify(add.enabled, "a running download can be stopped")
            mouseClick(add)
            compare(editor.callsOf("cancelResourceDownload").map(function(call) { return call.args }),
                    [["transition-wipe"]], "the busy card's button stops its download")
            compare(activated, ["transition-zoom"], "and applies nothing")
        }

        function test_theCardMenuCancelsOnlyARunningDownload() {
            editor.resourceCatalogue = rows("sticker", 2)
            editor.resourceStates = { "sticker-1": { busy: true, progress: 0.25 } }
            var gallery = makeGallery({ kind: "sticker", addButton: false })
            mouseClick(item(gallery, "resourceCardArea-sticker-0"), 20, 20, Qt.RightButton)
            tryVerify(function() { return gallery.cardMenu.opened })
            verify(!item(gallery, "resourceCancelDownload-sticker-0").visible, "nothing to cancel on a card at rest")
            gallery.cardMenu.close()
            tryVerify(function() { return !gallery.cardMenu.visible })
            mouseClick(item(gallery, "resourceCardArea-sticker-1"), 20, 20, Qt.RightButton)
            var cancel = item(gallery, "resourceCancelDownload-sticker-1")
            tryVerify(function() { return cancel.visible })
            mouseClick(cancel)
            compare(editor.callsOf("cancelResourceDownload").map(function(call) { return call.args }), [["sticker-1"]])
        }

        function test_hoverStartsAndEndsAnAudition() {
            editor.resourceCatalogue = rows("voice", 1)
            var gallery = makeGallery({ kind: "voice" })
            var voiceCard = card(gallery, "voice-0")
            mouseMove(voiceCard, 30, 30)
            tryVerify(function() { return editor.callsOf("resources.previewVoice").length === 1 }, 60000)
            compare(editor.callsOf("resources.previewVoice")[0].args, ["voice-0", true])
            mouseMove(root, 590, 690)
            tryVerify(function() { return editor.callsOf("resources.previewVoice").length === 2 })
            compare(editor.callsOf("resources.previewVoice")[1].args, ["voice-0", false])
        }

        function test_addOnAMediaCardDownloadsUntilReady() {
            editor.resourceCatalogue = rows("video", 1)
            var gallery = makeGallery({ kind: "video" })
            var added = []
            gallery.addRequested.connect(function(id) { added.push(id) })
            mouseMove(card(gallery, "video-0"), 30, 30)
            var add = item(gallery, "resourceAdd-video-0")
            tryVerify(function() { return add.visible })
            compare(add.text, "↓")
            mouseClick(add)
            compare(editor.callsOf("resources.download")[0].args[0], "video-0")
            compare(added, [], "a download raises no signal")
        }
    }
}
