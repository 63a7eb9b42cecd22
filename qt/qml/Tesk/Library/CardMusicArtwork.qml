pragma ComponentBehavior: Bound
import QtQuick

// The picture of a music card that has none: two colours from a hash of its name and the first
// letter of its title.
Rectangle {
    id: artwork

    // 0..1, where the two colours start on the colour wheel.
    required property real hue
    required property string title

    radius: 5
    gradient: Gradient {
        GradientStop { position: 0; color: Qt.hsla(artwork.hue, 0.55, 0.54, 1) }
        GradientStop { position: 1; color: Qt.hsla((artwork.hue + 0.13) % 1, 0.62, 0.20, 1) }
    }

    Text {
        anchors.centerIn: parent
        text: artwork.title === "" ? "♫" : String.fromCodePoint(artwork.title.codePointAt(0))
        color: "#ffffff"
        font.bold: true
        font.pixelSize: 24
    }
}
