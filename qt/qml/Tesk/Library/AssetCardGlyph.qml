pragma ComponentBehavior: Bound
import QtQuick
import Tesk

// The sign a card without a picture shows: a folder, or a note for sound alone.
Text {
    required property AssetCard cell

    text: cell.folder ? "▰" : "♫"
    color: Tone.color("#d2b7ed")
    font.pixelSize: 28
}
