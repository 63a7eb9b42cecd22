import QtQuick
import QtQuick.Controls
import QtTest
import Tesk
import "Find.js" as Find

Item {
    id: root

    Component {
        id: chromeWindow

        Window {
            id: window
            width: 640
            height: 480
            flags: Qt.Window | Qt.FramelessWindowHint | Qt.WindowSystemMenuHint | Qt.WindowMinMaxButtonsHint
                   | Qt.WindowCloseButtonHint

            property alias minimizeButton: minimizeButton
            property alias maximizeButton: maximizeButton
            property alias closeButton: closeButton
            property alias outline: outline
            property alias handles: handles

            Row {
                anchors.right: parent.right
                WindowCaptionButton {
                    id: minimizeButton
                    targetWindow: window
                    kind: "minimize"
                }
                WindowCaptionButton {
                    id: maximizeButton
                    targetWindow: window
                    kind: "maximize"
                }
                WindowCaptionButton {
                    id: closeButton
                    targetWindow: window
                    kind: "close"
                }
            }

            WindowOutline {
                id: outline
                targetWindow: window
            }

            WindowResizeHandles {
                id: handles
                targetWindow: window
            }
        }
    }

    TestCase {
        name: "WindowChrome"
        when: windowShown

        property var window: null

        function init() {
            editor.reset()
        }

        function cleanup() {
            if (window) {
                window.destroy()
                window = null
            }
        }

        function openWindow() {
            window = chromeWindow.createObject(root)
            window.show()
            tryCompare(window, "visible", true)
            waitForRendering(window.contentItem)
            return window
        }

        function background(button) {
            return button.background.color
        }

        function test_description_data() {
            return [
                { tag: "minimize", kind: "minimizeButton", visibility: Window.Windowed, text: "最小化" },
                { tag: "maximize", kind: "maximizeButton", visibility: Window.Windowed, text: "最大化" },
                { tag: "restore when maximized", kind: "maximizeButton", visibility: Window.Maximized, text: "还原窗口" },
                { tag: "restore when full screen", kind: "maximizeButton", visibility: Window.FullScreen, text: "还原窗口" },
                { tag: "close", kind: "closeButton", visibility: Window.Windowed, text: "关闭编辑窗口" },
            ]
        }

        function test_description(data) {
            openWindow()
            window.visibility = data.visibility
            tryCompare(window, "visibility", data.visibility)
            var button = window[data.kind]
            compare(button.description, data.text)
            compare(button.Accessible.name, data.text)
            compare(button.implicitWidth, 46)
            compare(button.implicitHeight, 44)
        }

        function test_closeDescriptionOfTheHost() {
            openWindow()
            window.closeButton.closeDescription = "退出 Tesk"
            compare(window.closeButton.description, "退出 Tesk")
        }

        function test_nativeAndOwnStatesUnite_data() {
            return [
                { tag: "close at rest", kind: "closeButton", nativeHovered: false, nativePressed: false, color: "transparent" },
                { tag: "close native hover", kind: "closeButton", nativeHovered: true, nativePressed: false, color: "#df3948" },
                { tag: "close native press without own hover", kind: "closeButton", nativeHovered: false, nativePressed: true, color: "#b82e3c" },
                { tag: "minimize native hover", kind: "minimizeButton", nativeHovered: true, nativePressed: false, color: "#2d333b" },
                { tag: "maximize native press", kind: "maximizeButton", nativeHovered: false, nativePressed: true, color: "#414852" },
                { tag: "maximize pressed and hovered", kind: "maximizeButton", nativeHovered: true, nativePressed: true, color: "#414852" },
            ]
        }

        function test_nativeAndOwnStatesUnite(data) {
            openWindow()
            var button = window[data.kind]
            verify(!button.hovered)
            button.nativeHovered = data.nativeHovered
            button.nativePressed = data.nativePressed
            compare(button.captionHighlighted, data.nativeHovered)
            compare(button.captionPressed, data.nativePressed)
            verify(Qt.colorEqual(background(button), data.color), "" + background(button))
        }

        function test_ownHoverHighlights() {
            openWindow()
            var button = window.minimizeButton
            mouseMove(button, 20, 20)
            tryCompare(button, "hovered", true)
            verify(button.captionHighlighted)
            verify(Qt.colorEqual(background(button), "#2d333b"))
        }

        // Minimised from its own button, the window gets no leave event; restored, the button
        // is neither highlighted nor explaining itself until the pointer moves over it again.
        function test_restoredWindowForgetsThePointer() {
            openWindow()
            var button = window.minimizeButton
            mouseMove(button, 20, 20)
            tryCompare(button, "captionHighlighted", true)
            tryVerify(function() { return button.ToolTip.toolTip.visible })
            mouseClick(button, 20, 20)
            tryCompare(window, "visibility", Window.Minimized)
            window.showNormal()
            tryCompare(window, "visibility", Window.Windowed)
            waitForRendering(window.contentItem)
            verify(!button.captionHighlighted)
            tryVerify(function() { return !button.ToolTip.toolTip.visible })
            verify(Qt.colorEqual(background(button), "transparent"))
            mouseMove(button, 24, 22)
            tryCompare(button, "captionHighlighted", true)
        }

        function test_maximizeGlyphAndClicks() {
            openWindow()
            var back = Find.child(window.maximizeButton, "restoreBackSquare")
            var front = Find.child(window.maximizeButton, "maximizeSquare")
            verify(!back.visible)
            compare(front.width, 11)
            mouseClick(window.maximizeButton)
            tryCompare(window, "visibility", Window.Maximized)
            verify(window.maximizeButton.maximized)
            verify(back.visible)
            compare(front.width, 9)
            verify(Qt.colorEqual(front.color, "#191c21") || Qt.colorEqual(front.color, "#2d333b"))
            mouseClick(window.maximizeButton)
            tryCompare(window, "visibility", Window.Windowed)
        }

        function test_fullScreenCountsAsMaximized() {
            openWindow()
            window.showFullScreen()
            tryCompare(window, "visibility", Window.FullScreen)
            verify(window.maximizeButton.maximized)
            verify(!window.outline.visible)
            compare(window.outline.radius, 0)
            var zones = Find.byPrefix(window.handles, "windowResizeEdge")
            compare(zones.length, 8)
            for (var i = 0; i < zones.length; ++i)
                verify(!zones[i].enabled, zones[i].objectName)
            mouseClick(window.maximizeButton)
            tryCompare(window, "visibility", Window.Windowed)
            verify(window.outline.visible)
            compare(window.outline.radius, 8)
        }

        function test_closeButtonClosesTheWindow() {
            openWindow()
            mouseClick(window.closeButton)
            tryCompare(window, "visible", false)
        }

        function test_outlineHandsTheWindowToTheFrameLayer() {
            openWindow()
            var attached = editor.callsOf("windowAppearance.attach")
            compare(attached.length, 1)
            compare(attached[0].args[0], window)
            compare(attached[0].args[1], 8)
            compare(window.outline.objectName, "windowOutline")
            compare(window.outline.z, 90)
            compare(window.outline.border.width, 2)
        }

        function test_resizeZones() {
            openWindow()
            var W = window.handles.width
            var H = window.handles.height
            var expected = {
                2: Qt.rect(0, 6, 6, H - 12),
                4: Qt.rect(W - 6, 6, 6, H - 12),
                1: Qt.rect(6, 0, W - 12, 6),
                8: Qt.rect(6, H - 6, W - 12, 6),
                3: Qt.rect(0, 0, 6, 6),
                5: Qt.rect(W - 6, 0, 6, 6),
                10: Qt.rect(0, H - 6, 6, 6),
                12: Qt.rect(W - 6, H - 6, 6, 6),
            }
            var zones = Find.byPrefix(window.handles, "windowResizeEdge")
            var numbers = zones.map(function(zone) { return Number(zone.objectName.substring(16)) })
            numbers.sort(function(a, b) { return a - b })
            compare(numbers, [1, 2, 3, 4, 5, 8, 10, 12])
            for (var i = 0; i < zones.length; ++i) {
                var zone = zones[i]
                compare(zone.edges, Number(zone.objectName.substring(16)))
                var rect = expected[zone.edges]
                compare(Qt.rect(zone.x, zone.y, zone.width, zone.height), rect, zone.objectName)
                verify(zone.enabled)
            }
            compare(Find.child(window.handles, "windowResizeEdge3").edges, Qt.LeftEdge | Qt.TopEdge)
            compare(Find.child(window.handles, "windowResizeEdge12").edges, Qt.RightEdge | Qt.BottomEdge)
        }

        // Offscreen the system resize always fails, so whether or not the native frame layer
        // looks at the press first, the press must reach the zone.
        function test_zonePressReachesTheZone_data() {
            return [
                { tag: "without the frame layer", native: false },
                { tag: "with the frame layer", native: true },
            ]
        }

        function test_zonePressReachesTheZone(data) {
            if (data.native)
                editor.windowAppearance = nativeWindowAppearance
            openWindow()
            var corner = Find.child(window.handles, "windowResizeEdge5")
            var spy = createTemporaryObject(signalSpyComponent, root, { target: corner, signalName: "pressed" })
            mousePress(window.contentItem, window.width - 3, 3)
            mouseRelease(window.contentItem, window.width - 3, 3)
            compare(spy.count, 1)
        }

        Component {
            id: signalSpyComponent
            SignalSpy {}
        }
    }
}
