pragma ComponentBehavior: Bound
import QtQuick
import Tesk

// The border of a chosen card.
Rectangle {
    required property AssetCard cell

    objectName: "assetSelectionBorder-" + (cell.folder ? cell.folderId : cell.assetIndex)
    radius: 4
    color: "transparent"
    border.width: 2
    border.color: Tone.accent
}
