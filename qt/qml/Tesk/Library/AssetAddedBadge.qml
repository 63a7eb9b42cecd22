pragma ComponentBehavior: Bound
import QtQuick
import Tesk

// The badge of an asset the project uses.
Rectangle {
    id: badge

    required property AssetCard cell

    objectName: "assetAdded-" + cell.assetIndex
    implicitWidth: addedLabel.implicitWidth
    implicitHeight: addedLabel.implicitHeight
    radius: 4
    color: Tone.color("#315a48")

    Text {
        id: addedLabel
        padding: 3
        text: qsTr("已添加")
        color: Tone.color("#c1f4da")
        font.pixelSize: Tone.px(9)
    }
}
