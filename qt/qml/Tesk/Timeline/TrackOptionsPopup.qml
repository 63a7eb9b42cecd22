import QtQuick
import QtQuick.Controls
import Tesk
import "TimelineGeometry.js" as Geometry

// The track display settings: track width (the zoom, on a log scale), track height, both
// scroll speeds and the waveform share. Opens at its button, right-aligned, below when it fits.
Popup {
    id: popup

    required property TimelineView timelineView
    required property var canvas
    property Item button: null

    objectName: "trackOptionsPopup"
    // The window's overlay spans the whole window.
    width: Math.min(280, Overlay.overlay ? Overlay.overlay.width - 24 : 280)
    height: Math.min(implicitHeight, Overlay.overlay ? Overlay.overlay.height - 24 : implicitHeight)
    padding: 12
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
    enter: Transition {}
    exit: Transition {}
    background: Rectangle {
        radius: 10
        color: Tone.panel
        border.color: Tone.lineSoft
    }

    function positionAtButton() {
        if (!button)
            return
        var overlay = Overlay.overlay
        var origin = button.mapToItem(overlay, 0, 0)
        var end = button.mapToItem(overlay, button.width, button.height)
        var place = Geometry.popupPlacement(origin, end, width, height, overlay.width, overlay.height)
        x = place.x - origin.x
        y = place.y - origin.y
    }

    function toggleAt(item) {
        if (visible) {
            close()
            return
        }
        button = item
        parent = item
        positionAtButton()
        open()
    }

    function middleOfView() {
        return canvas.view.width / 2
    }

    onOpened: positionAtButton()
    onHeightChanged: {
        if (visible)
            positionAtButton()
    }

    PopupHoverGuard {
        popup: popup
        anchor: popup.button
    }

    // The settings exist only while the popup shows: hidden, their texts would be laid out again at
    // every language switch. Given the popup before its bindings run, they read it typed.
    contentItem: Loader {
        active: popup.visible
        Component.onCompleted: setSource(Qt.resolvedUrl("TrackOptionsBody.qml"), { popup: popup })
    }
}
