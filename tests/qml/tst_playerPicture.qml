import QtQuick
import QtQuick.Controls
import QtTest
import Tesk
import "Find.js" as Find

// The player's picture in the editor window with the fake `editor`: which source shows for
// each preview state, the placeholders, the transform, clicks on the canvas, the seek sliders
// and the text layers.
Item {
    id: root
    width: 400
    height: 200

    Component {
        id: editorWindowComponent
        EditorWindow {}
    }

    TestCase {
        name: "PlayerPicture"
        when: windowShown

        property var window: null
        readonly property var sourceNames: ["timelinePreviewVideo", "axisPreviewVideo", "sourcePreviewVideo", "audioCoverPreview",
                                            "audioGlyphPreview", "stillImagePreview"]

        function init() {
            editor.reset()
            editor.projectName = "片子"
        }

        function cleanup() {
            if (window) {
                editor.editing = false
                window.destroy()
                window = null
                wait(0)
            }
        }

        function openWindow() {
            window = editorWindowComponent.createObject(root, { width: 1360, height: 920 })
            window.show()
            tryCompare(window, "visible", true)
            waitForRendering(window.contentItem)
            return window
        }

        function named(name) {
            return Find.child(window.contentItem, name) || Find.child(window.contentItem.parent, name)
        }

        // Small pictures of a known size, each file loaded by one test only, so none is cached
        // before the test that waits for its loading.
        function picture(width, height) {
            return String(Qt.resolvedUrl("../data/images/raster-" + width + "x" + height + ".png"))
        }

        function shownSources() {
            var shown = []
            for (var i = 0; i < sourceNames.length; ++i) {
                if (named(sourceNames[i]).visible)
                    shown.push(sourceNames[i])
            }
            return shown
        }

        function test_sourceForEachPreviewState_data() {
            var clip = { index: 0, start: 0, end: 5000, source: "file:///clip.mp4", stillImage: false, width: 1920, height: 1080 }
            return [
                { tag: "composed frame", composed: true, media: clip, ready: true, shown: [], mixer: true },
                { tag: "timeline video without composition", media: clip, ready: true, shown: ["timelinePreviewVideo"] },
                { tag: "scrub frame while the playhead is dragged", media: clip, ready: true, scrubbing: true, shown: ["axisPreviewVideo"] },
                { tag: "asset video", asset: true, media: { index: -1, assetPreview: true, source: "file:///a.mp4", width: 640, height: 360 }, shown: ["sourcePreviewVideo"] },
                { tag: "audio asset without a cover", asset: true, media: { index: -1, assetPreview: true, audioOnly: true, cover: "" }, shown: ["audioGlyphPreview"], noOutput: true },
                { tag: "missing clip", media: { missing: true, index: 0, start: 0, end: 5000 }, ready: true, scrubbing: true, shown: [], missing: true },
                { tag: "the asset preview hides the compositor", composed: true, asset: true, media: { index: -1, assetPreview: true, source: "file:///a.mp4" }, shown: ["sourcePreviewVideo"] },
            ]
        }

        function test_sourceForEachPreviewState(data) {
            openWindow()
            editor.timelineDuration = 5000
            editor.previewPosition = 1000
            editor.presentationActive = data.composed === true
            editor.assetPreviewActive = data.asset === true
            editor.scrubPreviewActive = data.scrubbing === true
            editor.previewReady = data.ready === true
            editor.previewMedia = data.media
            compare(shownSources(), data.shown)
            var mixer = named("visualMixer")
            compare(mixer.visible, data.mixer === true)
            // The real compositor takes only the controller itself, so a hidden one must hold nothing.
            if (data.mixer !== true)
                verify(mixer.editor === null)
            compare(named("playerMissingMedia").visible, data.missing === true)
            compare(named("playerPlayPauseButton").enabled, data.missing !== true)
            var canvas = named("previewCanvas")
            verify(editor.sourcePlayer.videoOutput === (data.noOutput === true ? null : canvas.assetVideo))
        }

        function test_timelinePlayerDrawsIntoTheTimelineVideo() {
            openWindow()
            verify(editor.player.videoOutput !== null)
            verify(editor.player.videoOutput === named("previewCanvas").timelineVideo)
        }

        // The cover shows only once it has loaded.
        function test_audioCoverAndStillImage() {
            openWindow()
            var image = picture(40, 20)
            editor.assetPreviewActive = true
            editor.previewMedia = { index: -1, assetPreview: true, audioOnly: true, cover: image }
            var cover = named("audioCoverPreview")
            tryCompare(cover, "status", Image.Ready, 60000)
            compare(shownSources(), ["audioCoverPreview"])

            editor.assetPreviewActive = false
            editor.timelineDuration = 5000
            editor.previewPosition = 6000
            editor.previewMedia = { index: 2, start: 5000, end: 8000, stillImage: true, source: image, width: 40, height: 20 }
            compare(shownSources(), ["stillImagePreview"])
            var still = named("stillImagePreview")
            compare(String(still.source), image)
            editor.scrubPreviewActive = true
            compare(String(still.source), "")
            compare(shownSources(), ["axisPreviewVideo"])
        }

        // The prefetch must ask the image cache exactly what the still preview will ask.
        function test_upcomingStillUsesTheStillPreviewsDecode() {
            openWindow()
            var next = picture(30, 20)
            editor.upcomingStillImage = next
            var upcoming = named("upcomingStillImage")
            var still = named("stillImagePreview")
            compare(String(upcoming.source), next)
            verify(!upcoming.visible)
            compare(upcoming.sourceSize, still.sourceSize)
            compare(upcoming.autoTransform, still.autoTransform)
            compare(upcoming.cache, still.cache)
            compare(upcoming.asynchronous, still.asynchronous)
        }

        function test_emptyHint_data() {
            return [
                { tag: "a new project", ready: false, duration: 0, music: [], shown: true, glyph: "▷", title: "你的故事，从一段视频开始", hint: "导入素材 · 选择片段 · 导出作品" },
                { tag: "an emptied timeline", ready: true, duration: 0, music: [], shown: true, glyph: "▷", title: "时间线为空", hint: "添加素材到时间线，或撤销删除" },
                { tag: "music of no project length", ready: true, duration: 0, music: [{ id: "m" }], shown: true, glyph: "♫", title: "音频素材已加入时间线", hint: "添加视频素材以预览画面" },
                { tag: "a timeline with length", ready: true, duration: 5000, music: [], shown: false },
                { tag: "hidden while playing", ready: false, duration: 0, music: [], playing: true, shown: false },
                { tag: "hidden during an asset preview", ready: false, duration: 0, music: [], asset: true, shown: false },
                { tag: "hidden while busy", ready: false, duration: 0, music: [], busy: true, shown: false },
            ]
        }

        function test_emptyHint(data) {
            openWindow()
            editor.ready = data.ready
            editor.timelineDuration = data.duration
            editor.musicClips = data.music
            editor.playing = data.playing === true
            editor.assetPreviewActive = data.asset === true
            editor.busy = data.busy === true
            var hint = named("playerEmptyHint")
            compare(hint.visible, data.shown)
            if (!data.shown)
                return
            compare(named("playerEmptyGlyph").text, data.glyph)
            compare(named("playerEmptyTitle").text, data.title)
            compare(named("playerEmptyText").text, data.hint)
        }

        function test_emptyHintNeedsRoom() {
            openWindow()
            var viewport = named("playerViewport")
            verify(named("playerEmptyHint").visible)
            window.height = 420
            tryVerify(function() { return viewport.height < 160 })
            verify(!named("playerEmptyHint").visible)
        }

        function test_transformPlacesTheSinglePicture() {
            openWindow()
            editor.timelineDuration = 5000
            editor.previewReady = true
            editor.previewMedia = { index: 0, start: 0, end: 5000, source: "file:///clip.mp4", width: 1920, height: 1080 }
            editor.previewTransform = { x: 100, y: 0, rotation: 90, scaleX: 0.5, scaleY: 0.5, radius: 40, mirror: true }
            var canvas = named("previewCanvas")
            var placed = named("previewTransformedSource")
            var frame = named("previewVisualFrame")
            fuzzyCompare(placed.x, canvas.width / 2 + 100 * canvas.factor, 1e-3)
            compare(placed.rotation, 90)
            fuzzyCompare(frame.width, canvas.width / 2, 1e-3)
            fuzzyCompare(frame.height, canvas.height / 2, 1e-3)
            fuzzyCompare(frame.x, -frame.width / 2, 1e-3)
            var mirror = named("previewMirrorFrame")
            compare(mirror.transform[0].xScale, -1)
            // The picture covers the frame exactly once scaled.
            var source = named("previewPictureSource")
            var corner = source.mapToItem(frame, source.width, source.height)
            fuzzyCompare(corner.x, frame.width, 1e-3)
            fuzzyCompare(corner.y, frame.height, 1e-3)
            var mask = named("previewCornerMask")
            fuzzyCompare(mask.radius, 40 * canvas.factor, 1e-3)
            verify(mask.visible)
            editor.previewTransform = {}
            verify(!mask.visible)
            compare(mirror.transform[0].xScale, 1)
        }

        // While one source is drawn, its transform is read again as the shown time moves.
        function test_singleSourceFollowsTheShownTime() {
            openWindow()
            editor.timelineDuration = 5000
            var canvas = named("previewCanvas")
            editor.previewTransform = { x: 10, scaleX: 1, scaleY: 1 }
            compare(canvas.t.x, 10)
            editor.presentationActive = true
            var composed = canvas.t
            editor.previewPosition = 100
            verify(canvas.t === composed)
            editor.presentationActive = false
            var single = canvas.t
            editor.previewPosition = 200
            verify(canvas.t !== single)
        }

        function test_clickSelectsTheLayerUnderThePointer_data() {
            return [
                { tag: "plain click", modifiers: Qt.NoModifier, cycle: false, additive: false },
                { tag: "Alt cycles", modifiers: Qt.AltModifier, cycle: true, additive: false },
                { tag: "Ctrl adds", modifiers: Qt.ControlModifier, cycle: false, additive: true },
            ]
        }

        function test_clickSelectsTheLayerUnderThePointer(data) {
            openWindow()
            editor.timelineDuration = 5000
            var area = named("playerLayerPickArea")
            var canvas = named("previewCanvas")
            mouseClick(area, 100, 50, Qt.LeftButton, data.modifiers)
            var calls = editor.callsOf("selectPlayerLayer")
            compare(calls.length, 1)
            // In canvas pixels; the pointer lands on whole screen pixels.
            fuzzyCompare(calls[0].args[0] * canvas.factor, 100, 1)
            fuzzyCompare(calls[0].args[1] * canvas.factor, 50, 1)
            compare(calls[0].args[2], data.cycle)
            compare(calls[0].args[3], data.additive)
        }

        function test_noLayerPickWhileBusyOrPreviewingAnAsset() {
            openWindow()
            editor.timelineDuration = 5000
            var area = named("playerLayerPickArea")
            editor.busy = true
            verify(!area.enabled)
            editor.busy = false
            editor.assetPreviewActive = true
            verify(!area.enabled)
            verify(!named("beautyEmptyPlayerArea").enabled)
        }

        function test_assetSeekSlider() {
            openWindow()
            var slider = named("sourcePreviewSeek")
            verify(!slider.visible)
            editor.sourcePlayer.duration = 8000
            editor.sourcePlayer.seekable = true
            editor.sourcePlayer.position = 2000
            editor.assetPreviewActive = true
            editor.previewMedia = { index: -1, assetPreview: true, source: "file:///a.mp4", duration: 8000 }
            verify(slider.visible)
            verify(slider.enabled)
            compare(slider.to, 8000)
            compare(slider.value, 2000)
            editor.sourcePlayer.position = 3000
            compare(slider.value, 3000)
            compare(named("playerTimelineTime").text, "00:03.000 / 00:08.000")
            mouseClick(slider, slider.width * 0.75, slider.height / 2)
            var seeks = editor.callsOf("seekAssetPreview")
            verify(seeks.length > 0)
            var target = seeks[seeks.length - 1].args[0]
            verify(Math.abs(target - 6000) < 400)
            compare(target, Math.round(target))
            editor.sourcePlayer.seekable = false
            verify(!slider.enabled)
            editor.previewMedia = { index: -1, assetPreview: true, stillImage: true }
            verify(!slider.visible)
        }

        function test_fullScreenSeekPausesAndResumesPlayback() {
            openWindow()
            editor.timelineDuration = 10000
            editor.previewPosition = 1000
            window.togglePlayerFullscreen()
            var slider = named("fullscreenSeekSlider")
            tryCompare(slider, "visible", true)
            compare(slider.value, 1000)
            verify(slider.enabled)
            editor.playing = true
            mousePress(slider, slider.width / 2, slider.height / 2)
            verify(!editor.playing)
            compare(editor.callsOf("togglePlayback").length, 1)
            mouseMove(slider, slider.width * 0.75, slider.height / 2)
            var scrubs = editor.callsOf("scrubPlayhead")
            verify(scrubs.length > 0)
            verify(Math.abs(scrubs[scrubs.length - 1].args[0] - 7500) < 600)
            mouseRelease(slider, slider.width * 0.75, slider.height / 2)
            compare(editor.callsOf("endPlayheadScrub").length, 1)
            compare(editor.callsOf("togglePlayback").length, 2)
            verify(editor.playing)
            // Without playback a drag neither pauses nor starts it.
            editor.playing = false
            mousePress(slider, 10, slider.height / 2)
            mouseRelease(slider, 10, slider.height / 2)
            compare(editor.callsOf("togglePlayback").length, 2)
            verify(!editor.playing)
            window.togglePlayerFullscreen()
        }

        function test_fullScreenSeekDuringAnAssetPreview() {
            openWindow()
            editor.sourcePlayer.duration = 4000
            editor.sourcePlayer.position = 500
            editor.assetPreviewActive = true
            editor.previewMedia = { index: -1, assetPreview: true, source: "file:///a.mp4" }
            window.togglePlayerFullscreen()
            var slider = named("fullscreenSeekSlider")
            tryCompare(slider, "visible", true)
            compare(slider.to, 4000)
            compare(slider.value, 500)
            mouseClick(slider, slider.width / 2, slider.height / 2)
            verify(editor.callsOf("seekAssetPreview").length > 0)
            compare(editor.callsOf("scrubPlayhead").length, 0)
            compare(editor.callsOf("endPlayheadScrub").length, 0)
            editor.previewMedia = { index: -1, assetPreview: true, stillImage: true }
            verify(!slider.enabled)
            window.togglePlayerFullscreen()
        }

        function test_playButton() {
            openWindow()
            var button = named("playerPlayPauseButton")
            editor.editing = false
            verify(!button.enabled)
            editor.timelineDuration = 3000
            verify(button.enabled)
            editor.busy = true
            verify(!button.enabled)
            editor.busy = false
            mouseClick(button)
            compare(editor.callsOf("togglePlayback").length, 1)
            compare(button.text, "Ⅱ")
            compare(button.Accessible.name, "暂停")
            editor.editing = true
        }

        function test_textLayersDrawTheirRasters() {
            openWindow()
            editor.timelineDuration = 5000
            var wide = picture(200, 20)
            editor.textFrames = {
                t1: { transform: { x: 0, y: 0, scaleX: 1, scaleY: 1, rotation: 0 }, graphic: false, opacity: 0.5, image: wide, lane: 3 },
                g1: { transform: { x: 0, y: 0, scaleX: 1, scaleY: 1, rotation: 15 }, graphic: true, rasterWidth: 400, rasterHeight: 200, image: wide, lane: 0 }
            }
            editor.renderedTextIds = ["t1", "g1"]
            var canvas = named("previewCanvas")
            var text = named("previewText-t1")
            var graphic = named("previewText-g1")
            verify(text !== null && graphic !== null)
            compare(text.opacity, 0.5)
            verify(graphic.z > text.z)
            verify(text.z > 25)
            compare(graphic.rotation, 15)
            fuzzyCompare(graphic.width, 400 * canvas.factor, 1e-6)
            fuzzyCompare(text.width, canvas.width * 0.9, 1e-6)
            tryCompare(named("textRaster-t1"), "status", Image.Ready, 60000)
            fuzzyCompare(text.rasterRatio, 0.1, 1e-9)
            fuzzyCompare(text.height, canvas.width * 0.9 * 0.1, 1e-6)
            editor.assetPreviewActive = true
            verify(!text.visible)
        }

        // The next raster replaces the shown one only once it has loaded; the box keeps its aspect
        // until then.
        function test_textRasterKeepsThePreviousImageUntilTheNextLoads() {
            openWindow()
            editor.timelineDuration = 5000
            var first = picture(300, 30)
            editor.textFrames = { t1: { image: first, lane: 0 } }
            editor.renderedTextIds = ["t1"]
            var layer = named("previewText-t1")
            var raster = named("textRaster-t1")
            fuzzyCompare(layer.rasterRatio, 0.06, 1e-9)
            tryCompare(raster, "status", Image.Ready, 60000)
            fuzzyCompare(layer.rasterRatio, 0.1, 1e-9)
            var second = picture(100, 50)
            editor.textFrames = { t1: { image: second, lane: 0 } }
            editor.textPreviewChanged()
            // Still loading: the first raster and its aspect stay.
            compare(String(raster.source), first)
            compare(raster.status, Image.Ready)
            fuzzyCompare(layer.rasterRatio, 0.1, 1e-9)
            tryVerify(function() { return String(raster.source) === second })
            compare(raster.status, Image.Ready)
            fuzzyCompare(layer.rasterRatio, 0.5, 1e-9)
            editor.renderedTextIds = []
            verify(named("previewText-t1") === null)
        }
    }
}
