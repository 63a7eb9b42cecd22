import QtQuick
import QtQuick.Controls
import QtTest
import Tesk
import "Find.js" as Find

Item {
    id: root
    width: 400
    height: 200

    StereoLevelMeter {
        id: meter
    }

    Component {
        id: editorWindowComponent
        EditorWindow {}
    }

    TestCase {
        name: "PlayerPane"
        when: windowShown

        property var window: null

        function init() {
            editor.reset()
            editor.projectName = "片子"
            meter.leftLevel = -60
            meter.rightLevel = -60
            meter.compact = false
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

        function litSegments(barName) {
            var bar = Find.child(meter, barName)
            return Find.children(bar, function(object) { return object.lit === true }).length
        }

        function test_meterSegmentsAndReadout() {
            compare(litSegments("audioLevelLeftBar"), 0)
            meter.leftLevel = -59.9
            meter.rightLevel = -6
            compare(litSegments("audioLevelLeftBar"), 1)
            compare(litSegments("audioLevelRightBar"), 9)
            var readout = Find.child(meter, "audioLevelReadout")
            verify(readout.visible)
            compare(readout.children[0].text, "L -60 dB")
            compare(readout.children[1].text, "R -6 dB")
            meter.leftLevel = -60
            compare(readout.children[0].text, "L \u2212\u221e dB")
        }

        function test_compactMeter() {
            compare(meter.implicitWidth, 84)
            meter.compact = true
            compare(meter.implicitWidth, 17)
            verify(!Find.child(meter, "audioLevelReadout").visible)
        }

        function test_canvasFollowsTheProjectAspect() {
            openWindow()
            editor.timelineDuration = 5000
            var canvas = named("previewCanvas")
            var picture = named("playerPictureViewport")
            tryVerify(function() { return canvas.width > 0 })
            verify(canvas.visible)
            fuzzyCompare(canvas.width / canvas.height, 1920 / 1080, 0.001)
            verify(canvas.width <= picture.width + 0.5 && canvas.height <= picture.height + 0.5)
            fuzzyCompare(canvas.factor, canvas.width / 1920, 1e-9)
            editor.timelineDuration = 0
            verify(!canvas.visible)
        }

        function test_ctrlWheelZoomsAndPlainWheelPansOnlyWhenZoomed() {
            openWindow()
            editor.timelineDuration = 5000
            var picture = named("playerPictureViewport")
            mouseWheel(picture, 100, 100, 0, 120, Qt.NoButton, Qt.ControlModifier)
            fuzzyCompare(window.playerZoom, 1.1, 1e-9)
            mouseWheel(picture, 100, 100, 0, -120, Qt.NoButton, Qt.ControlModifier)
            compare(window.playerZoom, 1)
            mouseWheel(picture, 100, 100, 0, -120)
            compare(window.playerPanY, 0)
            window.playerZoom = 2
            mouseWheel(picture, 100, 100, 0, -120)
            compare(window.playerPanY, -80)
            window.playerZoom = 1
            tryCompare(window, "playerPanY", 0)
        }

        function test_qualityMenuWritesThePreference() {
            openWindow()
            mouseClick(named("playerQualityButton"))
            var menu = named("playerQualityMenu")
            tryCompare(menu, "opened", true)
            mouseClick(menu.itemAt(2))
            compare(window.playerQuality, 2)
            compare(editor.preferences.values.previewQuality, 2)
            var canvas = named("previewCanvas")
            verify(canvas.layer.enabled)
            window.playerQuality = 0
            compare(editor.preferences.values.previewQuality, 0)
            verify(!canvas.layer.enabled)
        }

        function test_zoomPopupStaysInsideTheWindow() {
            openWindow()
            var button = named("playerZoomButton")
            mouseClick(button)
            var popup = named("playerZoomPopup")
            tryCompare(popup, "opened", true)
            var corner = popup.contentItem.mapToItem(window.contentItem, 0, 0)
            verify(corner.x + popup.width <= window.width - 8 + popup.padding + 0.5)
            window.openPlayerMenu(popup, button)
            tryCompare(popup, "visible", false)
        }

        function test_fullScreenEnterAndLeave() {
            openWindow()
            window.togglePlayerFullscreen()
            verify(window.playerFullscreen)
            compare(editor.callsOf("setPlayerFullscreen")[0].args[0], true)
            compare(named("previewPane").parent.objectName, "fullscreenPlayerLayer")
            verify(!named("playerHeader").visible)
            verify(window.fullscreenControlsShown)
            verify(named("fullscreenControls").visible)
            compare(named("playerControlBar").parent.objectName, "fullscreenControls")
            window.togglePlayerFullscreen()
            verify(!window.playerFullscreen)
            verify(!window.fullscreenControlsShown)
            compare(named("previewPane").parent.objectName, "playerSlot")
            compare(named("playerControlBar").parent.objectName, "previewColumn")
        }

        // The hide timer is fired by hand: each firing decides to hide or to wait again.
        function test_openMenuKeepsTheFullScreenControls() {
            openWindow()
            window.togglePlayerFullscreen()
            var timer = Find.child(window.contentItem, "fullscreenControlsTimer")
            verify(timer !== null)
            verify(timer.running)
            var menu = named("playerQualityMenu")
            window.openPlayerMenu(menu, named("playerQualityButton"))
            tryCompare(menu, "opened", true)
            // The menu opens above its button in full screen.
            verify(menu.y < 0)
            timer.triggered()
            verify(window.fullscreenControlsShown)
            verify(timer.running)
            menu.close()
            tryCompare(menu, "visible", false)
            testCursor.moveTo(window.contentItem.mapToGlobal(10, 10))
            timer.triggered()
            verify(!window.fullscreenControlsShown)
            mouseClick(named("fullscreenRevealArea"), 20, 20)
            verify(window.fullscreenControlsShown)
            window.togglePlayerFullscreen()
        }

        function test_assetPreviewSurvivesPressesOnThePlayerControls_data() {
            return [
                { tag: "play button keeps it", item: "playerPlayPauseButton", ends: 0 },
                { tag: "display buttons keep it", item: "playerZoomButton", ends: 0 },
                { tag: "the asset seek slider keeps it", item: "sourcePreviewSeek", ends: 0 },
                { tag: "the timeline panel ends it", item: "timelinePanel", ends: 1 },
            ]
        }

        function test_assetPreviewSurvivesPressesOnThePlayerControls(data) {
            openWindow()
            editor.assetPreviewActive = true
            var item = named(data.item)
            var point = item.mapToItem(window.contentItem, item.width / 2, item.height / 2)
            editor.editorPointerPressed(point.x, point.y)
            compare(editor.callsOf("endAssetPreview").length, data.ends)
        }

        function test_layoutChangeLeavesFullScreen() {
            openWindow()
            window.togglePlayerFullscreen()
            window.applyLayout(1, false)
            verify(!window.playerFullscreen)
            compare(named("previewPane").parent.objectName, "customPlayerSlot")
        }

        function test_qualityReachesTheScrubPreview() {
            openWindow()
            var calls = editor.callsOf("setPreviewQuality")
            compare(calls.length, 1)
            compare(calls[0].args[0], window.playerQuality)
            window.playerQuality = 3
            calls = editor.callsOf("setPreviewQuality")
            compare(calls[calls.length - 1].args[0], 3)
            window.playerQuality = 0
        }

        function test_ratioMenuStoresTheUntranslatedLabel_data() {
            return [
                { tag: "wide", item: "playerRatio-16:9", ratio: 16 / 9, label: "16:9" },
                { tag: "cinema", item: "playerRatio-2.35:1", ratio: 2.35, label: "2.35:1" },
                { tag: "portrait", item: "playerRatio-9:16", ratio: 9 / 16, label: "9:16" },
                { tag: "phone screen keeps its source text", item: "playerRatio-5.8寸", ratio: 9 / 19.5, label: "5.8寸" },
                { tag: "square", item: "playerRatio-1:1", ratio: 1, label: "1:1" },
            ]
        }

        function test_ratioMenuStoresTheUntranslatedLabel(data) {
            openWindow()
            mouseClick(named("playerRatioButton"))
            var menu = named("playerRatioMenu")
            tryCompare(menu, "opened", true)
            mouseClick(named(data.item))
            var calls = editor.callsOf("configureTimeline")
            compare(calls.length, 1)
            fuzzyCompare(calls[0].args[0].ratio, data.ratio, 1e-12)
            compare(calls[0].args[0].ratioLabel, data.label)
        }

        function test_fitRatioUsesTheShownMedium() {
            openWindow()
            window.playerZoom = 2
            window.openPlayerMenu(named("playerRatioMenu"), named("playerRatioButton"))
            tryCompare(named("playerRatioMenu"), "opened", true)
            mouseClick(named("playerRatio-适应"))
            // No size yet: only the zoom changes.
            compare(editor.callsOf("configureTimeline").length, 0)
            compare(window.playerZoom, 1)
            editor.previewMedia = { index: 0, start: 0, end: 1000, width: 1000, height: 500 }
            window.playerZoom = 2
            window.openPlayerMenu(named("playerRatioMenu"), named("playerRatioButton"))
            tryCompare(named("playerRatioMenu"), "opened", true)
            mouseClick(named("playerRatio-适应"))
            var calls = editor.callsOf("configureTimeline")
            compare(calls.length, 1)
            compare(calls[0].args[0].ratio, 2)
            compare(calls[0].args[0].ratioLabel, "适应")
            compare(window.playerZoom, 1)
        }

        function test_ratioLabelShowsTheStoredLabel() {
            openWindow()
            var button = named("playerRatioButton")
            compare(window.playerRatioLabel, "适应")
            compare(button.text, "适应⌄")
            editor.projectInfo = { ratioLabel: "5.8寸" }
            compare(window.playerRatioLabel, "5.8寸")
            compare(button.text, "5.8寸⌄")
        }

        function test_customResolution() {
            openWindow()
            editor.canvasWidth = 1280
            editor.canvasHeight = 720
            window.openPlayerMenu(named("playerRatioMenu"), named("playerRatioButton"))
            tryCompare(named("playerRatioMenu"), "opened", true)
            mouseClick(named("playerRatioCustom"))
            var dialog = named("customRatioDialog")
            tryCompare(dialog, "opened", true)
            var width = named("customCanvasWidth")
            var height = named("customCanvasHeight")
            compare(width.text, "1280")
            compare(height.text, "720")
            verify(window.editingMusicText)
            width.text = "1080"
            height.text = "1920"
            dialog.accept()
            var calls = editor.callsOf("configureTimeline")
            compare(calls.length, 1)
            compare(calls[0].args[0].width, 1080)
            compare(calls[0].args[0].height, 1920)
            compare(calls[0].args[0].ratioLabel, "自定义")
            compare(calls[0].args[0].resolutionMode, "custom")
            tryCompare(dialog, "visible", false)
            verify(!window.editingMusicText)
        }

        function test_customResolutionFieldsTakeOnlyTheRange_data() {
            return [
                { tag: "in range", text: "1920", acceptable: true },
                { tag: "below 2", text: "1", acceptable: false },
                { tag: "above 8192", text: "9000", acceptable: false },
                { tag: "not a number", text: "abc", acceptable: false },
            ]
        }

        function test_customResolutionFieldsTakeOnlyTheRange(data) {
            openWindow()
            var field = named("customCanvasWidth")
            field.text = data.text
            compare(field.acceptableInput, data.acceptable)
        }

        // The hide timer is fired by hand: an open ratio menu or the resolution dialog keeps
        // the full-screen controls.
        function test_ratioMenuAndDialogKeepTheFullScreenControls() {
            openWindow()
            window.togglePlayerFullscreen()
            var timer = Find.child(window.contentItem, "fullscreenControlsTimer")
            var menu = named("playerRatioMenu")
            window.openPlayerMenu(menu, named("playerRatioButton"))
            tryCompare(menu, "opened", true)
            verify(menu.y < 0)
            timer.triggered()
            verify(window.fullscreenControlsShown)
            menu.close()
            tryCompare(menu, "visible", false)
            var dialog = named("customRatioDialog")
            dialog.open()
            tryCompare(dialog, "opened", true)
            timer.triggered()
            verify(window.fullscreenControlsShown)
            dialog.reject()
            tryCompare(dialog, "visible", false)
            testCursor.moveTo(window.contentItem.mapToGlobal(10, 10))
            timer.triggered()
            verify(!window.fullscreenControlsShown)
            window.togglePlayerFullscreen()
        }
    }
}
