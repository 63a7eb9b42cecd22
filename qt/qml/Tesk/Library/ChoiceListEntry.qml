import QtQuick
import QtQuick.Controls
import Tesk

// One entry of the music form's choice list: its label, with a tick when it is the chosen one.
// A file of its own, so that the list popup's contentItem stays deferred while the entry's
// content and background read the entry by id.
ItemDelegate {
    id: entry

    required property int index
    required property var modelData
    property bool current: false

    height: 30
    font.pixelSize: Tone.px(11)

    contentItem: Text {
        text: (entry.current ? "✓  " : "    ") + String(entry.modelData)
        textFormat: Text.PlainText
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
        font.pixelSize: Tone.px(11)
        color: entry.current ? Tone.accent : Tone.labelSoft
    }
    background: Rectangle {
        radius: 4
        color: entry.hovered ? Tone.controlHover : "transparent"
    }
}
