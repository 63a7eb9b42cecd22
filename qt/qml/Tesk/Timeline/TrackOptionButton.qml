import QtQuick
import QtQuick.Controls
import Tesk

// A small button of the timeline's display settings.
Button {
    implicitHeight: 24
    padding: 3
    font.pixelSize: Tone.px(11)
}
