import QtQuick
import QtQuick.Controls
import QtTest
import Tesk
import "Find.js" as Find

// The effects and animations page over the fake editor: which applied entries it lists, cards
// kept in place, the range drag as one gesture with its one-frame minimum, the switch, delete,
// the older text animations and the catalogue sections.
Item {
    id: root
    width: 420
    height: 1200

    Component {
        id: pageComponent

        Flickable {
            id: view

            property alias page: effects
            property Item host: stub
            property alias kind: effects.kind
            property alias textMode: effects.textMode

            width: 380
            height: 1180
            contentHeight: effects.implicitHeight

            // The inspector's part the page uses, without the inspector around it.
            InspectorHost {
                id: stub
            }

            ClipEffectsPanel {
                id: effects
                width: 380
                host: view.host
            }
        }
    }

    TestCase {
        name: "ClipEffectsPanel"
        when: windowShown

        function init() {
            editor.reset()
        }

        function makePage(properties) {
            var view = createTemporaryObject(pageComponent, root, properties || {})
            verify(view !== null)
            waitForRendering(view)
            return view.page
        }

        function item(parent, name) {
            var found = Find.child(parent, name)
            verify(found !== null, name)
            return found
        }

        function entry(id, values) {
            return Object.assign({ id: id, clipId: "clip1", name: "效果 " + id, start: 0, end: 1000, length: 2000 },
                                 values || {})
        }

        function shownIds(page) {
            var ids = []
            for (var i = 0; i < page.effectCards.count; ++i) {
                var card = page.effectCards.itemAt(i)
                if (card.listed)
                    ids.push(card.effectId)
            }
            return ids
        }

        function gestureCalls() {
            return editor.calls.map(function(call) { return call.name }).filter(function(name) {
                return name === "beginClipTransform" || name === "endClipTransform"
            })
        }

        function test_rowsFollowTheResourceKind_data() {
            return [
                { tag: "animation", kind: "animation", ids: ["plain", "moving"] },
                { tag: "an entry without a kind is never an effect", kind: "effect", ids: ["glow"] }
            ]
        }

        function test_rowsFollowTheResourceKind(data) {
            editor.appliedClipEffects = [entry("glow", { resourceKind: "effect" }), entry("plain"),
                                         entry("moving", { resourceKind: "animation" })]
            var page = makePage({ kind: data.kind })
            compare(shownIds(page), data.ids)
            compare(item(page, "appliedEffectsHeading").text, data.kind === "effect" ? "已添加特效" : "已添加动画")
            verify(!item(page, "noAppliedEffects").visible)
            page.kind = data.kind === "effect" ? "animation" : "effect"
            compare(shownIds(page), data.kind === "effect" ? ["plain", "moving"] : ["glow"], "a kind change lists again")
            editor.appliedClipEffects = [entry("glow", { resourceKind: "effect" })]
            compare(item(page, "noAppliedEffects").visible, page.kind !== "effect",
                    "entries of the other kind alone leave the page empty")
        }

        function test_aFailedFetchIsNoticedAndAskedForAgainWhenShownAgain_data() {
            return [{ tag: "effect", kind: "effect" }, { tag: "animation", kind: "animation" }]
        }

        function test_aFailedFetchIsNoticedAndAskedForAgainWhenShownAgain(data) {
            var page = makePage({ kind: data.kind })
            var notice = item(page, "resourceNotice")
            verify(!notice.visible)
            editor.resources.notice = "资源目录暂不可用，已保留本地缓存"
            verify(notice.visible)
            compare(notice.text, "资源目录暂不可用，已保留本地缓存")
            var asked = editor.callsOf("resources.ensurePageSynced").length
            verify(asked > 0)
            page.visible = false
            page.visible = true
            var calls = editor.callsOf("resources.ensurePageSynced")
            compare(calls.length, asked + 1)
            compare(calls[calls.length - 1].args[0], data.kind)
            editor.resources.notice = ""
            verify(!notice.visible)
        }

        function test_cardsAreKeptAndUpdatedInPlace() {
            editor.appliedClipEffects = [entry("a"), entry("b")]
            var page = makePage()
            var first = item(page, "addedEffect-a")
            editor.appliedClipEffects = [entry("a", { end: 1200 }), entry("b")]
            compare(first.end, 1200, "one value of one entry changed")
            compare(item(page, "effectEnd-a").text, "结束 1.20s")
            verify(item(page, "addedEffect-a") === first)
            editor.appliedClipEffects = [entry("b"), entry("a", { end: 1500, rangeModified: true, enabled: false })]
            compare(shownIds(page), ["b", "a"])
            verify(item(page, "addedEffect-a") === first, "the card is the same object")
            compare(first.end, 1500)
            verify(first.modified)
            verify(!first.sectionEnabled)
            editor.appliedClipEffects = [entry("a", { end: 1500 })]
            compare(shownIds(page), ["a"])
            verify(Find.child(page, "addedEffect-b") === null)
            editor.appliedClipEffects = []
            verify(item(page, "noAppliedEffects").visible)
            compare(item(page, "noAppliedEffects").text, "点击加号或拖动动画到片段")
        }

        // At 30 frames per second the shortest range is ceil(1000 / 30) = 34 ms; the whole drag
        // is one gesture that selects the effect.
        function test_aRangeDragIsOneGestureAndKeepsOneFrame() {
            editor.frameRate = 30
            editor.appliedClipEffects = [entry("a", { start: 0, end: 1000, length: 2000 })]
            var page = makePage()
            page.host.setSectionOpen("clipEffect:a", true)
            var range = item(page, "effectRange-a")
            waitForRendering(range)
            var handle = item(page, "effectRangeStart-a")
            mousePress(handle, 6, 6)
            mouseMove(handle, 6 + range.width * 0.75, 6, -1, Qt.LeftButton)
            mouseMove(handle, 6 + range.width * 0.8, 6, -1, Qt.LeftButton)
            mouseRelease(handle, 6 + range.width * 0.8, 6)
            var edits = editor.callsOf("editClipEffect").map(function(call) { return call.args })
            verify(edits.length >= 2)
            compare(edits[edits.length - 1], ["clip1", "a", 966, 1000])
            compare(gestureCalls(), ["beginClipTransform", "endClipTransform"])
            compare(editor.selectedEffect, "a")
            compare(range.first.value, 0, "the editor kept the range: the handle shows the stored start")

            editor.calls = []
            var end = item(page, "effectRangeEnd-a")
            mousePress(end, 6, 6)
            mouseMove(end, range.width, 6, -1, Qt.LeftButton)
            mouseMove(end, range.width + 40, 6, -1, Qt.LeftButton)
            mouseRelease(end, range.width + 40, 6)
            edits = editor.callsOf("editClipEffect").map(function(call) { return call.args })
            compare(edits[edits.length - 1], ["clip1", "a", 0, 2000], "the end stops at the clip's length")
            compare(gestureCalls(), ["beginClipTransform", "endClipTransform"])
            compare(range.second.value, 1000, "no answer came: on release the handle shows the stored end")
        }

        function test_theSwitchAndTheHeaderSelect() {
            editor.appliedClipEffects = [entry("a"), entry("off", { enabled: false })]
            editor.selectedEffect = "a"
            editor.answer("setClipEffectEnabled", true)
            var page = makePage()
            verify(item(page, "addedEffect-a").highlighted)
            mouseClick(item(page, "addedEffect-aSwitch"))
            compare(editor.callsOf("setClipEffectEnabled")[0].args, ["clip1", "a", false])
            compare(editor.selectedEffect, "", "switching off clears the selection")

            mouseClick(item(page, "addedEffect-offHeader"), 150, 10)
            compare(editor.selectedEffect, "", "a disabled effect is never selected")
            verify(page.host.sectionStates["clipEffect:off"] === true, "but its card opens")
            mouseClick(item(page, "addedEffect-aHeader"), 150, 10)
            compare(editor.selectedEffect, "a")
        }

        function test_aRefusedSwitchShowsTheStoredState() {
            editor.appliedClipEffects = [entry("a")]
            editor.answer("setClipEffectEnabled", false)
            var page = makePage()
            var toggle = item(page, "addedEffect-aSwitch")
            mouseClick(toggle)
            compare(editor.callsOf("setClipEffectEnabled").length, 1)
            verify(toggle.checked)
        }

        function test_deleteAndAvailability() {
            editor.appliedClipEffects = [entry("a")]
            var page = makePage({ kind: "effect" })
            editor.appliedClipEffects = [entry("a", { resourceKind: "effect" })]
            var remove = item(page, "addedEffect-aDelete")
            compare(remove.ToolTip.text, "删除特效")
            mouseClick(remove)
            compare(editor.callsOf("editClipEffect")[0].args, ["clip1", "a", 0, 1, true])
            editor.selectionInfo = { count: 1, processing: true }
            verify(!remove.enabled, "no edits while the clip is busy")
            editor.selectionInfo = { count: 1, locked: true }
            verify(!remove.enabled, "nor on a locked track")
        }

        function test_olderTextAnimationsPerPhase() {
            editor.textAnimations = { "in": { type: 3, duration: 400 }, out: { type: 0, duration: 500 },
                                      loop: { type: 0, duration: 500 } }
            var page = makePage({ textMode: true })
            var older = item(page, "legacyTextAnimation-in")
            compare(older.title, "旧版动画 · 入场")
            verify(Find.child(page, "legacyTextAnimation-out") === null)
            verify(Find.child(page, "legacyTextAnimation-loop") === null, "a phase of type 0 has no panel")
            mouseClick(item(page, "legacyTextAnimation-inDelete"))
            compare(editor.callsOf("setTextAnimation")[0].args, ["in", 0, 500])
        }

        function test_aSearchOpensEveryCategoryAndHidesEmptyOnes() {
            editor.resourceCatalogue = [
                { id: "r1", kind: "animation", category: "c1", categoryName: "入场", title: "弹跳" },
                { id: "r2", kind: "animation", category: "c2", categoryName: "出场", title: "渐隐" },
                { id: "r3", kind: "effect", category: "c3", categoryName: "光效", title: "弹光" }]
            var page = makePage()
            compare(editor.callsOf("resources.categories")[0].args, ["animation", ""])
            compare(editor.callsOf("resources.ensurePageSynced")[0].args, ["animation"])
            var first = item(page, "resourceCategory-c1")
            var second = item(page, "resourceCategory-c2")
            verify(!first.expanded && !second.expanded)
            verify(first.visible && second.visible)
            compare(first.title, "入场")
            verify(Find.child(page, "resourceCategory-c3") === null, "only the categories of the kind")
            var search = item(page, "effectSearch")
            search.text = "弹"
            verify(first.expanded, "a search opens every category")
            verify(item(page, "resourceFavorites").expanded)
            verify(!second.visible, "a category without a match hides")
            search.text = ""
            verify(second.visible && !second.expanded)
        }

        function test_galleriesAreMadeWhenFirstOpened() {
            editor.resourceCatalogue = [{ id: "r1", kind: "animation", category: "c1", categoryName: "入场", title: "弹跳" }]
            var page = makePage()
            var panel = item(page, "resourceCategory-c1")
            verify(Find.child(panel, "resourceGalleryGrid") === null, "nothing made while closed")
            mouseClick(item(page, "expandEffectSections"))
            verify(panel.expanded)
            verify(page.host.sectionStates["resourceFavorites"] === true)
            tryVerify(function() { return Find.child(panel, "resourceCardArea-r1") !== null })
            waitForRendering(panel)
            mouseClick(item(panel, "resourceCardArea-r1"))
            compare(editor.callsOf("applyResource")[0].args[0], "r1")
            mouseClick(item(page, "collapseEffectSections"))
            verify(!panel.expanded)
            verify(page.host.sectionStates["resource-animation-c1"] === false)
        }

        function test_aPointOnTheSelectedCard() {
            editor.appliedClipEffects = [entry("a"), entry("b")]
            var page = makePage()
            var card = item(page, "addedEffect-b")
            verify(!page.containsSelectionAt(card, 5, 5), "nothing is selected")
            editor.selectedEffect = "b"
            verify(page.containsSelectionAt(card, 5, 5))
            verify(!page.containsSelectionAt(card, 5, -5))
            verify(!page.containsSelectionAt(item(page, "addedEffect-a"), 5, 5))
        }

        function test_leavingThePageClearsTheSelectedEffect() {
            editor.appliedClipEffects = [entry("a")]
            editor.selectedEffect = "a"
            var page = makePage()
            page.parent.parent.destroy()
            tryCompare(editor, "selectedEffect", "")
        }
    }
}
