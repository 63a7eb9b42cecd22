pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Tesk
import "TimelineGeometry.js" as Geometry

// The track display settings of the popup, scrolled when the window is short; they change the
// popup's timeline view and zoom its canvas.
Flickable {
    id: options

    required property TrackOptionsPopup popup

    clip: true
    contentWidth: width
    contentHeight: column.implicitHeight
    implicitHeight: column.implicitHeight
    flickableDirection: Flickable.VerticalFlick
    boundsBehavior: Flickable.StopAtBounds

    Column {
        id: column
        width: parent.width
        spacing: 8

        TrackOptionLabel {
            text: qsTr("轨道显示设置")
            font.bold: true
        }

        TrackOptionLabel {
            text: qsTr("轨道宽度") + "  " + Geometry.trackWidthPercent(options.popup.timelineView.pixelsPerSecond) + "%"
        }
        TrackOptionSlider {
            objectName: "trackWidthSlider"
            width: column.width
            from: 0
            to: 100
            value: Geometry.trackWidthValue(options.popup.timelineView.pixelsPerSecond, options.popup.canvas.minimumScale)
            onMoved: options.popup.canvas.zoomTo(Geometry.trackWidthScale(value, options.popup.canvas.minimumScale), options.popup.middleOfView())
        }

        TrackOptionLabel {
            text: qsTr("轨道高度") + "  " + Math.round(options.popup.timelineView.trackHeightScale * 100) + "%"
        }
        TrackOptionSlider {
            objectName: "trackHeightSlider"
            width: column.width
            from: 0.75
            to: 1.8
            value: options.popup.timelineView.trackHeightScale
            onMoved: options.popup.timelineView.trackHeightScale = value
        }

        TrackOptionLabel {
            objectName: "horizontalScrollSpeedValue"
            text: qsTr("横向移动速度") + "  " + options.popup.timelineView.horizontalScrollSpeed.toFixed(1) + "×"
        }
        TrackOptionSlider {
            objectName: "horizontalScrollSpeedSlider"
            width: column.width
            from: 0.5
            to: 24
            stepSize: 0.5
            snapMode: Slider.SnapAlways
            value: options.popup.timelineView.horizontalScrollSpeed
            onMoved: options.popup.timelineView.horizontalScrollSpeed = value
        }

        TrackOptionLabel {
            text: qsTr("纵向移动速度") + "  " + options.popup.timelineView.verticalScrollSpeed.toFixed(2) + "×"
        }
        TrackOptionSlider {
            objectName: "verticalScrollSpeedSlider"
            width: column.width
            from: 0.25
            to: 8
            stepSize: 0.25
            value: options.popup.timelineView.verticalScrollSpeed
            onMoved: options.popup.timelineView.verticalScrollSpeed = value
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
                value: options.popup.timelineView.waveformRatio
                onMoved: options.popup.timelineView.waveformRatio = value
            }
            TrackOptionLabel {
                objectName: "waveformRatioValue"
                width: 34
                height: 24
                verticalAlignment: Text.AlignVCenter
                text: Math.round(options.popup.timelineView.waveformRatio * 100) + "%"
            }
        }

        TrackOptionLabel {
            width: column.width
            wrapMode: Text.Wrap
            color: Tone.muted
            text: qsTr("调整视频轨道中波形占用的比例")
        }

        TrackOptionButton {
            id: resetButton
            objectName: "resetTrackDisplay"
            width: column.width
            text: qsTr("恢复默认")
            background: Rectangle {
                radius: 6
                color: resetButton.down ? Tone.lineFaint : Tone.color("#303740")
                border.color: Tone.color("#4b5561")
            }
            onClicked: {
                options.popup.timelineView.trackHeightScale = 1
                options.popup.timelineView.waveformRatio = 0.4
                options.popup.timelineView.horizontalScrollSpeed = 10
                options.popup.timelineView.verticalScrollSpeed = 1
                options.popup.canvas.zoomTo(80, options.popup.middleOfView())
            }
        }
    }
}
