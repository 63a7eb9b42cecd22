pragma ComponentBehavior: Bound
import QtQuick
import Tesk

// Laid over an asset whose file is gone.
Rectangle {
    required property AssetCard cell

    objectName: "assetMissing-" + cell.assetIndex
    radius: 4
    color: Tone.color("#b8322025")
    border.color: Tone.color("#df7b7b")

    Text {
        anchors.centerIn: parent
        text: qsTr("媒体丢失")
        color: Tone.color("#ffbdba")
        font.pixelSize: Tone.px(12)
    }
}
