import QtQuick
import QtQuick.Controls
import QtTest
import Tesk
import "Find.js" as Find

// The handles on the editor window's clip items (trim edges, fades, gain, markers) and the clip
// menu with its dialogs, over the fake editor.
Item {
    id: root
    width: 400
    height: 200

    Component {
        id: editorWindowComponent
        EditorWindow {}
    }

    TestCase {
        name: "ClipHandles"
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
                if (window.clipMenu.visible)
                    window.clipMenu.close()
                editor.editing = false
                window.destroy()
                window = null
                wait(0)
            }
        }

        function named(name) {
            return Find.child(window.contentItem, name) || Find.child(window.contentItem.parent, name)
        }

        function menuEntry(name) {
            return Find.child(window.clipMenu.contentItem, name) || Find.child(window.clipMenu, name)
        }

        // A video clip with sound from 2 s to 7 s (200 to 700 px at 100 px/s) and a music clip.
        function clipWindow(extra) {
            editor.timelineTracks = [{ audio: false, lane: 0, occupied: true, type: "video" },
                                     { audio: true, lane: 0, occupied: true, type: "audio" }]
            var clip = { id: "c1", lane: 0, start: 2000, length: 5000, inPoint: 0, name: "a.mp4", hasAudio: true,
                         volume: 0.5 }
            editor.clips = [Object.assign(clip, extra || {})]
            editor.musicClips = [{ id: "m1", lane: 0, start: 0, length: 4000, inPoint: 0, name: "s.mp3", volume: 1 }]
            window = editorWindowComponent.createObject(root, { width: 1360, height: 920 })
            window.show()
            tryCompare(window, "visible", true)
            waitForRendering(window.contentItem)
            window.pixelsPerSecond = 100
            wait(0)
            window.timelineCanvas.view.contentX = 0
            wait(0)
        }

        function count(name) {
            return editor.callsOf(name).length
        }

        // Pointer moves are given in the view's coordinates: the held edge moves with the plan.
        function test_trimPreviewsEveryMoveAsksOneFrameAndCommitsOnce() {
            clipWindow()
            var view = window.timelineCanvas.view
            var edge = named("videoTrimRight-0")
            compare(edge.width, 7)
            var start = edge.mapToItem(view, 3, 10)
            // The press starts the edge's 32 ms frame timer; the test holds its clock until the
            // burst is in, however long a busy machine takes over it.
            var frameTimers = Find.children(edge.parent, function(object) {
                return object.triggeredOnStart !== undefined && object.interval === 32 })
            compare(frameTimers.length, 1)
            var frameTimer = frameTimers[0]
            frameTimer.interval = 3600000
            mousePress(edge, 3, 10)
            verify(window.clipTrimming)
            compare(count("previewClipTrim"), 1)
            // A burst of moves within one frame interval: a plan for each, no frame yet.
            for (var i = 1; i <= 10; ++i)
                mouseMove(view, start.x + i * 10, start.y, -1, Qt.LeftButton)
            compare(count("previewClipTrim"), 11)
            compare(count("previewClipTrimFrame"), 0)
            var last = editor.callsOf("previewClipTrim")[10].args
            compare(last.slice(0, 3), ["c1", false, false])
            compare(last[3], 8000, "100 px to the right at 100 px/s")
            compare(window.clipTrimPreview.length, 6000)
            frameTimer.interval = 32
            tryVerify(function() { return count("previewClipTrimFrame") === 1 }, 60000, "previewClipTrimFrame 1")
            compare(editor.callsOf("previewClipTrimFrame")[0].args[0].edge, 8000)
            wait(80)
            compare(count("previewClipTrimFrame"), 1, "no move since, no further frame")
            compare(named("videoClip-0").width, 600, "the clip is drawn with the plan")

            mouseRelease(view, start.x + 100, start.y)
            verify(!window.clipTrimming)
            tryVerify(function() { return count("trimClip") === 1 }, 60000, "trimClip 1")
            compare(editor.callsOf("trimClip")[0].args, ["c1", false, false, 8000])
            compare(count("endClipTrimFrame"), 1)
            compare(window.clipTrimPreview, {})
            wait(0)
            compare(count("trimClip"), 1)
        }

        function test_trimAMusicClip() {
            clipWindow()
            var view = window.timelineCanvas.view
            var edge = named("audioTrimRight-0")
            var start = edge.mapToItem(view, 3, 10)
            mousePress(edge, 3, 10)
            mouseMove(view, start.x - 50, start.y, -1, Qt.LeftButton)
            mouseRelease(view, start.x - 50, start.y)
            tryVerify(function() { return count("trimClip") === 1 }, 60000, "trimClip 1")
            compare(editor.callsOf("trimClip")[0].args, ["m1", true, false, 3500])
        }

        function test_invalidOrCancelledTrimCommitsNothing_data() {
            return [{ tag: "an invalid plan", cancel: false }, { tag: "a cancelled trim", cancel: true }]
        }

        function test_invalidOrCancelledTrimCommitsNothing(data) {
            clipWindow()
            var edge = named("videoTrimRight-0")
            if (!data.cancel)
                editor.answer("previewClipTrim", { valid: false, error: "x" })
            mousePress(edge, 3, 10)
            mouseMove(edge, 40, 10, -1, Qt.LeftButton)
            if (data.cancel) {
                // A project-wide job disables the edges, which cancels the held one.
                editor.busy = true
                compare(count("endClipTrimFrame"), 1)
                verify(!window.clipTrimming)
                compare(window.clipTrimPreview, {})
                editor.busy = false
            }
            mouseRelease(edge, 40, 10)
            wait(0)
            wait(0)
            compare(count("trimClip"), 0)
            compare(count("endClipTrimFrame"), 1)
            compare(window.clipTrimPreview, {})
        }

        function test_edgesRefuseWhileLockedOrPlaying() {
            clipWindow()
            var edge = named("videoTrimRight-0")
            verify(edge.enabled)
            editor.playing = true
            verify(!edge.enabled)
            editor.playing = false
            editor.playbackStates = { "v:0": { locked: true, visible: true, audible: true } }
            verify(!edge.enabled)
        }

        function test_fadeGripCommitsOnlyAfterMoving() {
            clipWindow()
            var grip = named("fadeInHandle-video-0")
            verify(grip.visible)
            compare(grip.x, 12 - 4)
            mousePress(grip, 4, 4)
            mouseMove(grip, 4.4, 4, -1, Qt.LeftButton)
            mouseRelease(grip, 4.4, 4)
            compare(count("setClipFades"), 0, "less than half a pixel changes nothing")

            mousePress(grip, 4, 4)
            mouseMove(grip, 24, 4, -1, Qt.LeftButton)
            compare(named("clipFade-video-0").fadeIn, 200)
            compare(named("videoClipVisual-0").fadeIn, 200, "the waveform follows the drag")
            mouseRelease(grip, 24, 4)
            compare(editor.callsOf("setClipFades").length, 1)
            compare(editor.callsOf("setClipFades")[0].args, ["c1", false, 200, 0])
            compare(named("clipFade-video-0").fadeIn, 0, "a refused commit falls back to the stored fades")
        }

        function test_fadeGripsHideWithAnotherTool() {
            clipWindow()
            verify(named("fadeOutHandle-audio-0").visible)
            editor.toolMode = "split"
            verify(!named("fadeOutHandle-audio-0").visible)
        }

        function test_gainReleaseAlwaysCommits() {
            clipWindow()
            var control = named("clipGain-video-0")
            var handle = Find.child(control, "gainDragHandle")
            mousePress(handle, 50, 4)
            verify(control.valuePopup !== null && control.valuePopup.visible, "the value shows while pressed")
            compare(control.valuePopup.objectName, "gainValuePopup")
            compare(control.valuePopup.text, "-6.0 dB")
            mouseRelease(handle, 50, 4)
            compare(count("setClipGain"), 0, "the commit waits for the next turn")
            tryVerify(function() { return count("setClipGain") === 1 }, 60000, "setClipGain 1")
            var args = editor.callsOf("setClipGain")[0].args
            compare(args.slice(0, 2), ["c1", false])
            fuzzyCompare(args[2], 20 * Math.log(0.5) / Math.LN10, 1e-9)

            mousePress(handle, 50, 4)
            mouseMove(handle, 50, -4, -1, Qt.LeftButton)
            fuzzyCompare(control.displayedDb, args[2] + 2, 1e-9)
            fuzzyCompare(named("videoClipVisual-0").gain, control.displayedVolume, 1e-9)
            mouseRelease(handle, 50, -4)
            tryVerify(function() { return count("setClipGain") === 2 }, 60000, "setClipGain 2")
            fuzzyCompare(editor.callsOf("setClipGain")[1].args[2], args[2] + 2, 1e-9)
            compare(control.valuePopup, null, "the popup goes with the release")
        }

        function test_gainHandleDisabledWhilePlaying() {
            clipWindow()
            var control = named("clipGain-audio-0")
            var handle = Find.child(control, "gainDragHandle")
            verify(handle.enabled)
            editor.playing = true
            verify(!handle.enabled)
            compare(Find.child(control, "gainLine").opacity, 0.4)
        }

        function test_markersMoveAndJumpBackWhenRefused() {
            clipWindow({ markers: [1000, 3000] })
            var marker = named("clipMarker-c1-1000")
            verify(marker !== null)
            compare(marker.x, 93)
            var area = Find.child(marker, "clipMarkerArea")
            mousePress(area, 7, 6)
            mouseMove(area, 907, 6, -1, Qt.LeftButton)
            compare(marker.liveOffset, 4999, "stops at the clip's last millisecond")
            mouseRelease(area, 907, 6)
            compare(editor.callsOf("editClipMarker")[0].args, ["c1", "move", 1000, 4999])
            compare(marker.liveOffset, 1000, "the refused move jumps back")
            var second = named("clipMarker-c1-3000")
            var tip = Find.child(second, "clipMarkerTip")
            compare(tip.text, "素材标记 2  ·  0:05.000  /  片段内 0:03.000\na.mp4")
            compare(tip.contentItem.textFormat, Text.PlainText, "the clip's name is shown as plain text")
            verify(named("clipMarker-m1-0") === null, "a clip without markers loads no strip")
        }

        function openMenu(audio) {
            var area = named(audio ? "musicClipDrag-0" : "videoClipDrag-0")
            mousePress(area, 60, 30, Qt.RightButton)
            mouseRelease(area, 60, 30, Qt.RightButton)
            tryCompare(window.clipMenu, "visible", true)
        }

        function test_menuTargetsTheClickedClip() {
            clipWindow()
            openMenu(true)
            compare(window.clipMenu.targetId, "m1")
            verify(window.clipMenu.targetAudio)
            compare(editor.selectedAudioIndices, [0], "the right press selected the clip")
            window.clipMenu.close()
            openMenu(false)
            compare(window.clipMenu.targetId, "c1")
            verify(!window.clipMenu.targetAudio)
        }

        function test_menuByCase_data() {
            var one = { count: 1, videoCount: 1, audioCount: 0, locked: false, grouped: false }
            var music = { count: 1, videoCount: 0, audioCount: 1, locked: false, grouped: false }
            return [
                { tag: "music target: no clip export, audio export", audio: true, info: music, caps: { editable: true },
                  shown: { exportSelectedClips: false, exportSelectedAudio: true, ungroupClips: false },
                  enabled: { exportSelectedAudio: true, relinkTimelineClip: false } },
                { tag: "single video clip: clip export, no audio export", audio: false, info: one,
                  caps: { editable: true }, shown: { exportSelectedClips: true, exportSelectedAudio: false },
                  enabled: { exportSelectedClips: true, groupClips: false, clipLutMenu: true } },
                { tag: "a video and an audio item: no audio export", audio: false,
                  info: { count: 2, videoCount: 1, audioCount: 1, grouped: false }, caps: { editable: true },
                  shown: { exportSelectedAudio: false }, enabled: { groupClips: true, clipLutMenu: false } },
                { tag: "missing media: relink, no audio export", audio: true, info: music,
                  caps: { editable: true, missing: true }, shown: { exportSelectedAudio: true },
                  enabled: { exportSelectedAudio: false, relinkTimelineClip: true } },
                { tag: "grouped selection shows ungroup", audio: false, info: Object.assign({}, one, { grouped: true }),
                  caps: { editable: true }, shown: { ungroupClips: true }, enabled: { ungroupClips: true } },
                { tag: "a compound clip shows dissolve", audio: false, info: one, caps: { editable: true, compound: true },
                  shown: { dissolveCompound: true, openCompound: true },
                  enabled: { dissolveCompound: true, createCompound: true, openCompound: true } },
                { tag: "two video clips: no LUT", audio: false,
                  info: { count: 2, videoCount: 2, audioCount: 0, grouped: false }, caps: { editable: true },
                  shown: {}, enabled: { clipLutMenu: false, groupClips: true } },
                { tag: "an audio selection: no LUT", audio: true, info: music, caps: { editable: true },
                  shown: {}, enabled: { clipLutMenu: false } },
                { tag: "a locked selection edits nothing", audio: false, info: Object.assign({}, one, { locked: true }),
                  caps: { editable: false }, shown: {},
                  enabled: { cutTimelineClips: false, deleteTimelineClips: false, clipLutMenu: false,
                             copyTimelineClips: true, revealTimelineSource: true } },
                { tag: "an export running", audio: false, info: one, caps: { editable: true }, exporting: true,
                  shown: {}, enabled: { exportSelectedClips: false } }
            ]
        }

        function lutEntry() {
            var menu = window.clipMenu
            for (var i = 0; i < menu.count; ++i) {
                var item = menu.itemAt(i)
                if (item && item.subMenu && item.subMenu.objectName === "clipLutMenu")
                    return item
            }
            return null
        }

        function test_menuByCase(data) {
            clipWindow()
            editor.selectionInfo = data.info
            editor.toolCapabilities = data.caps
            editor.answer("selectionActionAvailable", true)
            editor.exportJob.running = data.exporting === true
            openMenu(data.audio)
            for (var name in data.shown)
                compare(menuEntry(name).layoutVisible, data.shown[name], name + " shown")
            for (var entry in data.enabled) {
                var item = entry === "clipLutMenu" ? lutEntry() : menuEntry(entry)
                verify(item !== null, entry)
                compare(item.enabled, data.enabled[entry], entry + " enabled")
            }
        }

        // Entries the controller answers for stay disabled while it refuses them.
        function test_refusedActionsStayDisabled() {
            clipWindow()
            editor.selectionInfo = { count: 1, videoCount: 1, audioCount: 0, grouped: false }
            editor.toolCapabilities = { editable: true, compound: true }
            openMenu(false)
            var entries = ["copyTimelineClips", "deleteTimelineClips", "recognizeClipSubtitles"]
            for (var i = 0; i < entries.length; ++i)
                verify(!menuEntry(entries[i]).enabled, entries[i])
            verify(menuEntry("createCompound").enabled, "an editable selection can be made a compound")
        }

        function subMenuEntry(menu, name) {
            for (var i = 0; i < menu.count; ++i) {
                var item = menu.itemAt(i)
                if (item && item.objectName === name)
                    return item
                if (item && item.subMenu) {
                    var inner = subMenuEntry(item.subMenu, name)
                    if (inner)
                        return inner
                }
            }
            return null
        }

        function test_operationEntryFollowsTheSelection() {
            clipWindow()
            editor.selectedClipIndices = [0]
            var entry = subMenuEntry(window.clipMenu, "stemOperation")
            verify(!entry.layoutVisible, "no operation on the selection")
            editor.clipOperations = { c1: { operation: "分离", stage: "上传", progress: 0.5, busy: true } }
            verify(entry.layoutVisible)
            compare(entry.text, "清除操作提示")
            editor.selectionInfo = { count: 1, videoCount: 1, audioCount: 0, processing: true }
            compare(entry.text, "取消所选素材的操作")
            verify(subMenuEntry(window.clipMenu, "vocalSeparationOperation").layoutVisible)
        }

        function test_labelSwatchOfTheClip() {
            clipWindow()
            editor.clipLabelColors = { c1: "#637bc2" }
            editor.selectionInfo = { count: 1, videoCount: 1, audioCount: 0 }
            editor.toolCapabilities = { editable: true }
            openMenu(false)
            compare(menuEntry("clipLabelColor-2").border.color, Qt.color("white"))
            verify(menuEntry("clipLabelColor-0").border.color !== Qt.color("white"))
            mouseClick(menuEntry("clipLabelColor-0"))
            compare(editor.callsOf("setClipLabelColor")[0].args, ["c1", ""])
            verify(!window.clipMenu.visible)
        }

        function test_audioExportSuffixFollowsTheFilter() {
            clipWindow()
            var dialog = window.clipDialogs.selectionAudioExport
            compare(dialog.objectName, "selectionAudioExportDialog")
            compare(dialog.defaultSuffix, "wav")
            dialog.selectedNameFilter.index = 1
            compare(dialog.defaultSuffix, "mp3")
            dialog.selectedNameFilter.index = 0
            compare(dialog.defaultSuffix, "wav")
            compare(window.clipDialogs.selectionExport.defaultSuffix, "mp4")
        }

        function test_replacementListsOnlyUserAssetsAsPlainText() {
            editor.assets = [{ index: 0, name: "<b>a</b>.mp4", internalGenerated: false },
                             { index: 1, name: "made.mp4", internalGenerated: true },
                             { index: 2, name: "c.mp4", internalGenerated: false }]
            clipWindow()
            var dialogs = window.clipDialogs
            compare(dialogs.replacementAssets.map(function(a) { return a.index }), [0, 2])
            dialogs.replacement.open()
            tryCompare(dialogs.replacement, "opened", true)
            verify(window.editingMusicText, "the dialog keeps the shortcuts off")
            var choice = Find.child(dialogs.replacement.contentItem, "replacementAssetChoice")
                         || Find.child(dialogs.replacement, "replacementAssetChoice")
            compare(choice.contentItem.textFormat, Text.PlainText)
            compare(choice.contentItem.text, "<b>a</b>.mp4")
            choice.currentIndex = 1
            dialogs.replacement.accept()
            compare(editor.callsOf("selectionAction")[0].args, ["replace", "2"])
        }

        function test_failedOperationTooltipShowsItsError() {
            editor.clipOperations = { c1: { operation: "导出片段", stage: "失败", progress: -1, busy: false,
                                            error: "磁盘空间不足。" } }
            clipWindow()
            var label = named("videoClipName-0")
            verify(label.text.indexOf("[导出片段 · 失败] ") === 0)
            mouseMove(label, 5, 5)
            tryCompare(label, "detail", "磁盘空间不足。")
            compare(named("videoTrimRight-0").enabled, true, "a finished operation locks nothing")
            editor.clipOperations = { c1: { operation: "导出片段", stage: "渲染", progress: 0.4, busy: true } }
            compare(named("videoTrimRight-0").enabled, false, "a busy operation locks the edges")
        }

        function test_pressOutsideClearsTheSelectedEffect() {
            clipWindow()
            editor.selectedEffect = "e1"
            var canvas = window.timelineCanvas.mapToItem(window.contentItem, 300, 60)
            editor.editorPointerPressed(canvas.x, canvas.y)
            compare(editor.selectedEffect, "e1", "a press on the timeline keeps it")
            editor.editorPointerPressed(5, 5)
            compare(editor.selectedEffect, "")
        }
    }
}
