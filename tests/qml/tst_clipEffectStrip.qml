import QtQuick
import QtTest
import Tesk
import "Find.js" as Find

// The bar of the selected clip effect on its clip: made only while the effects page shows the
// clip's selected effect, registered as the timeline's active strip, and the test the window uses
// to keep the selection for a press on it.
Item {
    id: root
    width: 800
    height: 200

    TimelineView {
        id: view
    }

    // Stands in for the clip item: 4 s at 100 px/s, 60 px high.
    Item {
        id: clip
        y: 50
        width: 400
        height: 60

        ClipEffectStrip {
            id: strip
            clipData: ({ id: "c1", length: 4000 })
            timeScale: 100
            timelineView: view
            pageActive: true
        }
    }

    TestCase {
        name: "ClipEffectStrip"
        when: windowShown

        function init() {
            editor.reset()
            strip.pageActive = true
            editor.appliedClipEffects = [{ clipId: "c1", id: "e1", name: "Blur", start: 1000, end: 3000, enabled: true },
                                         { clipId: "c2", id: "e2", name: "Glow", start: 0, end: 4000, enabled: true }]
            editor.selectedEffect = ""
        }

        function bar() {
            return Find.child(clip, "effectStripBar-c1")
        }

        function test_barIsMadeOnlyForTheSelectedEffectOfTheClip_data() {
            return [
                { tag: "nothing selected", selected: "", page: true, shown: false },
                { tag: "another clip's effect", selected: "e2", page: true, shown: false },
                { tag: "this clip's effect", selected: "e1", page: true, shown: true },
                { tag: "page not showing", selected: "e1", page: false, shown: false }
            ]
        }

        function test_barIsMadeOnlyForTheSelectedEffectOfTheClip(data) {
            strip.pageActive = data.page
            editor.selectedEffect = data.selected
            compare(bar() !== null, data.shown)
            compare(view.activeEffectStrip === strip, data.shown)
        }

        function test_pressOnTheBarOrBesideItKeepsTheSelection() {
            editor.selectedEffect = "e1"
            var made = bar()
            verify(made !== null)
            // 1 s to 3 s at 100 px/s, in the middle of the 60 px row.
            compare(made.x, 100)
            compare(made.width, 200)
            compare(made.y, 20)
            verify(strip.containsSelectionAt(clip, 200, 30))
            verify(strip.containsSelectionAt(clip, 98, 30), "within 3 px beside the bar")
            verify(!strip.containsSelectionAt(clip, 95, 30))
            verify(!strip.containsSelectionAt(clip, 200, 10), "above the bar")
            verify(strip.containsSelectionAt(root, 200, 80), "a point of another item is mapped")

            editor.selectedEffect = ""
            compare(bar(), null)
            verify(!strip.containsSelectionAt(clip, 200, 30), "no bar, no selection to keep")
            compare(view.activeEffectStrip, null)
        }

        function test_barIsMadeAgainWhenTheEffectIsSelectedAgain() {
            editor.selectedEffect = "e1"
            var first = bar()
            verify(first !== null)
            editor.selectedEffect = "e2"
            compare(bar(), null)
            editor.selectedEffect = "e1"
            verify(bar() !== null)
            verify(strip.containsSelectionAt(clip, 150, 30))
        }
    }
}
