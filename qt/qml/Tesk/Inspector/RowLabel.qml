import QtQuick
import QtQuick.Layouts
import Tesk

// The 64 px muted label at the start of an inspector row.
Text {
    Layout.preferredWidth: 64
    Layout.maximumWidth: 64
    textFormat: Text.PlainText
    elide: Text.ElideRight
    color: Tone.muted
    font.pixelSize: Tone.px(11)
}
