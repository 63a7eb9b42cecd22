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

    contentItem: Flickable {
        clip: true
        contentWidth: width
        contentHeight: column.implicitHeight
        implicitHeight: column.implicitHeight
        flickableDirection: Flickable.VerticalFlick
        boundsBehavior: Flickable.StopAtBounds

        // The settings exist only while the popup shows: hidden, their texts would be laid out
        // again at every language switch.
        Loader {
            id: column
            width: parent.width
            active: popup.visible
            sourceComponent: Column {
                spacing: 8

                TrackOptionLabel {
                    text: qsTr("轨道显示设置")
                    font.bold: true
                }

                TrackOptionLabel {
                    text: qsTr("轨道宽度") + "  " + Geometry.trackWidthPercent(popup.timelineView.pixelsPerSecond) + "%"
                }
                TrackOptionSlider {
                    objectName: "trackWidthSlider"
                    width: column.width
                    from: 0
                    to: 100
                    value: Geometry.trackWidthValue(popup.timelineView.pixelsPerSecond, popup.canvas.minimumScale)
                    onMoved: popup.canvas.zoomTo(Geometry.trackWidthScale(value, popup.canvas.minimumScale), popup.middleOfView())
                }

                TrackOptionLabel {
                    text: qsTr("轨道高度") + "  " + Math.round(popup.timelineView.trackHeightScale * 100) + "%"
                }
                TrackOptionSlider {
                    objectName: "trackHeightSlider"
                    width: column.width
                    from: 0.75
                    to: 1.8
                    value: popup.timelineView.trackHeightScale
                    onMoved: popup.timelineView.trackHeightScale = value
                }

                TrackOptionLabel {
                    objectName: "horizontalScrollSpeedValue"
                    text: qsTr("横向移动速度") + "  " + popup.timelineView.horizontalScrollSpeed.toFixed(1) + "×"
                }
                TrackOptionSlider {
                    objectName: "horizontalScrollSpeedSlider"
                    width: column.width
                    from: 0.5
                    to: 24
                    stepSize: 0.5
                    snapMode: Slider.SnapAlways
                    value: popup.timelineView.horizontalScrollSpeed
                    onMoved: popup.timelineView.horizontalScrollSpeed = value
                }

                TrackOptionLabel {
                    text: qsTr("纵向移动速度") + "  " + popup.timelineView.verticalScrollSpeed.toFixed(2) + "×"
                }
                TrackOptionSlider {
                    objectName: "verticalScrollSpeedSlider"
                    width: column.width
                    from: 0.25
                    to: 8
                    stepSize: 0.25
                    value: popup.timelineView.verticalScrollSpeed
                    onMoved: popup.timelineView.verticalScrollSpeed = value
                }

                TrackOptionLabel {
                    text: qsTr("波形占比")
                }
                Row {
                    width: column.width
                    spacing: 4

                    TrackOptionSlider {
                        objectName: "waveformRatioSlider"
                        width: parent.width - 38
                        from: 0
                        to: 1
                        stepSize: 0.01
                        value: popup.timelineView.waveformRatio
                        onMoved: popup.timelineView.waveformRatio = value
                    }
                    TrackOptionLabel {
                        objectName: "waveformRatioValue"
                        width: 34
                        height: 24
                        verticalAlignment: Text.AlignVCenter
                        text: Math.round(popup.timelineView.waveformRatio * 100) + "%"
                    }
                }

                TrackOptionLabel {
                    width: column.width
                    wrapMode: Text.Wrap
                    color: Tone.muted
                    text: qsTr("调整视频轨道中波形占用的比例")
                }

                TrackOptionButton {
                    objectName: "resetTrackDisplay"
                    width: column.width
                    text: qsTr("恢复默认")
                    background: Rectangle {
                        radius: 6
                        color: parent.down ? Tone.lineFaint : Tone.color("#303740")
                        border.color: Tone.color("#4b5561")
                    }
                    onClicked: {
                        popup.timelineView.trackHeightScale = 1
                        popup.timelineView.waveformRatio = 0.4
                        popup.timelineView.horizontalScrollSpeed = 10
                        popup.timelineView.verticalScrollSpeed = 1
                        popup.canvas.zoomTo(80, popup.middleOfView())
                    }
                }
            }
        }
    }
}
