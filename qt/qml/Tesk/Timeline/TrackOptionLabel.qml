import QtQuick
import QtQuick.Controls
import Tesk

// A label of the timeline's display settings.
Label {
    font.pixelSize: Tone.px(11)
    color: Tone.text
    textFormat: Text.PlainText
}
