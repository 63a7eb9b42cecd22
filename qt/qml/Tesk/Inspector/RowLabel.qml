import QtQuick
import QtQuick.Layouts
import Tesk

// The muted label at the start of an inspector row, 64 px unless its row gives it more. A label
// longer than that takes a second line, as the row is as tall as two.
Text {
    property real room: 64

    objectName: "rowLabel"
    Layout.preferredWidth: room
    Layout.maximumWidth: room
    textFormat: Text.PlainText
    wrapMode: Text.WordWrap
    maximumLineCount: 2
    elide: Text.ElideRight
    color: Tone.muted
    font.pixelSize: Tone.px(11)
}
