import QtQuick
import QtTest
import Tesk
import "Find.js" as Find

// A slider's fill runs from the reading side to its handle, under a right-to-left layout too.
Item {
    id: root
    width: 600
    height: 200

    Item {
        id: plain
        width: 300
        height: 40

        TrackOptionSlider {
            width: 200
            from: 0
            to: 1
            value: 0.25
        }
    }

    Item {
        id: mirrored
        y: 60
        width: 300
        height: 40
        LayoutMirroring.enabled: true
        LayoutMirroring.childrenInherit: true

        TrackOptionSlider {
            width: 200
            from: 0
            to: 1
            value: 0.25
        }
    }

    TestCase {
        name: "MirroredFills"
        when: windowShown

        function test_theFillRunsFromTheReadingSideToTheHandle_data() {
            return [
                { tag: "left to right", holder: plain, fromRight: false },
                { tag: "right to left", holder: mirrored, fromRight: true },
            ]
        }

        function test_theFillRunsFromTheReadingSideToTheHandle(data) {
            var slider = data.holder.children[0]
            var fill = Find.child(slider, "trackOptionFill")
            verify(fill !== null)
            waitForRendering(slider)
            var track = slider.background.mapToItem(root, 0, 0)
            var start = fill.mapToItem(root, 0, 0).x
            var end = start + fill.width
            var handle = slider.handle.mapToItem(root, slider.handle.width / 2, 0).x
            var trackEnd = track.x + slider.background.width
            if (data.fromRight) {
                fuzzyCompare(end, trackEnd, 0.5)
                verify(handle > track.x + slider.background.width / 2, "a quarter is near the right end")
            } else {
                fuzzyCompare(start, track.x, 0.5)
                verify(handle < track.x + slider.background.width / 2, "a quarter is near the left end")
            }
            // The fill reaches the handle within its half width.
            verify(Math.abs((data.fromRight ? start : end) - handle) <= slider.handle.width / 2 + 0.5)
            fuzzyCompare(fill.width, slider.background.width * 0.25, 0.5)
        }
    }
}
