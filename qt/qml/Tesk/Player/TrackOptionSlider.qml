import QtQuick
import QtQuick.Controls
import Tesk

// The slider of the player's zoom and the timeline's display settings.
Slider {
    id: slider

    implicitHeight: 24
    padding: 6
    font.pixelSize: Tone.px(11)

    background: Rectangle {
        x: slider.leftPadding
        y: slider.topPadding + (slider.availableHeight - height) / 2
        width: slider.availableWidth
        height: 3
        radius: 1.5
        color: Tone.base

        // From the reading side to the handle: the left anchor mirrors with the slider.
        Rectangle {
            objectName: "trackOptionFill"
            anchors.left: parent.left
            width: slider.position * parent.width
            height: parent.height
            radius: 1.5
            color: Tone.positive
        }
    }

    handle: Rectangle {
        x: slider.leftPadding + slider.visualPosition * (slider.availableWidth - width)
        y: slider.topPadding + (slider.availableHeight - height) / 2
        width: 12
        height: 12
        radius: 6
        color: slider.pressed ? Tone.color("#a8efd0") : Tone.color("#d5dedb")
        border.color: Tone.color("#6e9281")
    }
}
