import QtQuick
import QtQuick.Controls
import QtTest
import Tesk
import Tesk.Media
import "Find.js" as Find
import "qrc:/qt/qml/Tesk/Timeline/TimelineClips.js" as Clips

// The clip visuals and keyframe diamonds on the editor window's clip items, and the keyframe menu.
Item {
    id: root
    width: 400
    height: 200

    Component {
        id: editorWindowComponent
        EditorWindow {}
    }

    TestCase {
        name: "TimelineKeyframes"
        when: windowShown

        property var window: null

        function init() {
            editor.reset()
            editor.preferences.setValue("timelineZoom", 80)
            editor.preferences.setValue("trackHeightScale", 1)
            editor.preferences.setValue("waveformRatio", 40)
        }

        function cleanup() {
            if (window) {
                editor.editing = false
                window.destroy()
                window = null
                wait(0)
            }
        }

        function named(name) {
            return Find.child(window.contentItem, name) || Find.child(window.contentItem.parent, name)
        }

        function clipWindow() {
            editor.timelineTracks = [{ audio: false, lane: 0, occupied: true, type: "video" },
                                     { audio: true, lane: 0, occupied: true, type: "audio" }]
            editor.clips = [{ id: "c1", lane: 0, start: 2000, length: 5000, inPoint: 1000, name: "a.mp4",
                              source: "file:///media/a.mp4", hasAudio: true, volume: 0.5,
                              keyframes: [{ sourceTime: 1500, offset: 500 }, { sourceTime: 4000, offset: 3000 }] },
                            { id: "c2", lane: 0, start: 8000, length: 3000, inPoint: 0, name: "b.mp4", adjustment: true }]
            editor.musicClips = [{ id: "m1", lane: 0, start: 0, length: 4000, inPoint: 0, name: "s.mp3",
                                   source: "file:///media/s.mp3", missing: true }]
            editor.clipFades = { "v:c1": { fadeIn: 300, fadeOut: 200 } }
            window = editorWindowComponent.createObject(root, { width: 1360, height: 920 })
            window.show()
            tryCompare(window, "visible", true)
            waitForRendering(window.contentItem)
            window.pixelsPerSecond = 100
            wait(0)
            window.timelineCanvas.view.contentX = 0
            wait(0)
        }

        function visuals() {
            return Find.children(window.contentItem, function(o) { return o instanceof TimelineClipVisual })
        }

        function test_oneVisualPerClip() {
            clipWindow()
            compare(visuals().length, 3)
            var visual = named("videoClipVisual-0")
            var item = named("videoClip-0")
            compare(visual.y, 18)
            compare(visual.height, item.height - 20)
            compare(visual.x, 0)
            // 500 px of clip in 96 px tiles with a spare tile: 6 tiles, clipped to the item.
            compare(visual.width, 500)
            compare(visual.source, "file:///media/a.mp4")
            compare(visual.inPoint, 1000)
            compare(visual.clipLength, 5000)
            compare(visual.gain, 0.5)
            compare(visual.fadeIn, 300)
            compare(visual.fadeOut, 200)
            compare(visual.waveformRatio, 0.4)
            verify(visual.media === editor.timelineMedia)
            verify(!named("videoClipVisual-1").visible, "adjustment clips have no visual")
            var music = named("musicClipVisual-0")
            compare(music.source, "", "a missing file is not read")
            compare(music.audioOnly, true)
            compare(music.waveformRatio, 1)
        }

        function test_visualFollowsTheScrollInTiles() {
            clipWindow()
            window.pixelsPerSecond = 400
            wait(0)
            var view = window.timelineCanvas.view
            view.contentX = 800 + 300
            wait(0)
            var item = named("videoClip-0")
            var visual = named("videoClipVisual-0")
            compare(item.visibleStart, 300)
            compare(visual.x, 192)
            compare(visual.offsetPixels, 192)
            view.contentX = 800 + 350
            wait(0)
            compare(visual.x, 192, "the visual moves only at tile boundaries")
        }

        function test_mutedLaneDimsTheWaveform() {
            editor.playbackStates = { "v:0": { locked: false, visible: true, audible: false } }
            clipWindow()
            compare(named("videoClipVisual-0").waveformOpacity, 0.22)
            compare(named("musicClipVisual-0").waveformOpacity, 1)
        }

        function test_diamondPlacement() {
            clipWindow()
            var first = named("clipKeyframe-0-1500")
            verify(first !== null)
            compare(first.x, 44)
            compare(first.y, Clips.keyframeY(named("videoClip-0").height, true, 0.4))
            compare(Find.byPrefix(named("videoClip-1"), "clipKeyframe-").length, 0)
            compare(Find.byPrefix(named("musicClip-0"), "clipKeyframe-").length, 0)
        }

        function test_dragMovesKeyOnceOnRelease_data() {
            return [
                { tag: "a 50 px drag at 100 px/s moves the key 500 ms", dx: 50, target: 2000, moved: true },
                { tag: "a drag past the clip's end stops at its last millisecond", dx: 900, target: 5999, moved: false },
                { tag: "a drag before the start stops at the in point", dx: -200, target: 1000, moved: true },
            ]
        }

        function test_dragMovesKeyOnceOnRelease(data) {
            clipWindow()
            editor.answer("moveClipKeyframe", data.moved)
            editor.calls = []
            var diamond = named("clipKeyframe-0-1500")
            var area = Find.child(diamond, "clipKeyframeArea")
            // Pointer positions in the clip item, which stays put while the diamond follows.
            var clip = named("videoClip-0")
            var start = area.mapToItem(clip, 9, 9)
            mousePress(clip, start.x, start.y)
            compare(window.keySelectionClip, "c1")
            compare(window.keySelectionTime, 1500)
            compare(editor.callsOf("selectClip")[0].args, [0])
            mouseMove(clip, start.x + data.dx / 2, start.y, -1, Qt.LeftButton)
            mouseMove(clip, start.x + data.dx, start.y, -1, Qt.LeftButton)
            compare(diamond.liveOffset, data.dx)
            compare(editor.callsOf("moveClipKeyframe").length, 0, "nothing is committed during the drag")
            mouseRelease(clip, start.x + data.dx, start.y)
            var calls = editor.callsOf("moveClipKeyframe")
            compare(calls.length, 1)
            compare(calls[0].args, [0, 1500, data.target])
            compare(window.keySelectionTime, data.moved ? data.target : 1500)
        }

        function test_rightPressOpensTheMenuWithoutMoving() {
            clipWindow()
            var area = Find.child(named("clipKeyframe-0-4000"), "clipKeyframeArea")
            mousePress(area, 9, 9, Qt.RightButton)
            var menu = window.keyframeMenu
            tryCompare(menu, "visible", true)
            compare(menu.clipIndex, 0)
            compare(menu.at, 4000)
            compare(window.keySelectionIndex, 0)
            mouseRelease(area, 9, 9, Qt.RightButton)
            compare(editor.callsOf("moveClipKeyframe").length, 0)
            menu.close()
        }

        function test_menuActions_data() {
            return [
                { tag: "copy entry", entry: "keyframeCopy", key: "", action: "copy" },
                { tag: "delete entry", entry: "keyframeDelete", key: "", action: "delete" },
                { tag: "Ctrl+C while it shows", entry: "", key: "Ctrl+C", action: "copy" },
                { tag: "Delete while it shows", entry: "", key: "Delete", action: "delete" },
                { tag: "Backspace while it shows", entry: "", key: "Backspace", action: "delete" },
            ]
        }

        function test_menuActions(data) {
            clipWindow()
            var menu = window.keyframeMenu
            menu.clipIndex = 0
            menu.at = 1500
            menu.popup(window.contentItem, 300, 300)
            tryCompare(menu, "opened", true)
            editor.calls = []
            if (data.entry !== "")
                mouseClick(Find.child(menu, data.entry))
            else
                keySequence(data.key)
            var calls = editor.callsOf("keyframeAction")
            compare(calls.length, 1)
            compare(calls[0].args, [0, 1500, data.action])
            tryCompare(menu, "visible", false)
        }

        function test_menuKeysAreOffWhileItIsClosed() {
            clipWindow()
            window.contentItem.forceActiveFocus()
            keySequence("Ctrl+C")
            keyClick(Qt.Key_Delete)
            compare(editor.callsOf("keyframeAction").length, 0)
        }

        function test_pressElsewhereClearsTheKeyUnlessTheMenuShows() {
            clipWindow()
            window.selectKey("c1", 1500)
            editor.editorPointerPressed(10, 10)
            compare(window.keySelectionClip, "")
            window.selectKey("c1", 1500)
            window.keyframeMenu.popup(window.contentItem, 300, 300)
            tryCompare(window.keyframeMenu, "opened", true)
            editor.editorPointerPressed(310, 310)
            compare(window.keySelectionClip, "c1")
            window.keyframeMenu.close()
        }
    }
}
