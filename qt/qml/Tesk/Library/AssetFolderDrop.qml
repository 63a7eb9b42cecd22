pragma ComponentBehavior: Bound
import QtQuick
import Tesk

// A folder card's drop target for assets and folders; the browser decides what it takes.
DropArea {
    id: drop

    required property AssetCard cell
    property bool acceptable: false

    objectName: "assetFolderDrop-" + cell.folderId
    keys: ["tesk-asset", "tesk-folder"]

    onEntered: drag => {
        drop.acceptable = drop.cell.owner.canDropFolder(drag.source, drop.cell.folderId)
        drag.accepted = drop.acceptable
    }
    onExited: drop.acceptable = false
    onDropped: dropped => {
        drop.acceptable = false
        drop.cell.owner.dropIntoFolder(dropped, drop.cell.folderId)
    }

    Rectangle {
        anchors.fill: parent
        visible: drop.acceptable && drop.containsDrag
        radius: 4
        color: Tone.color("#4087edc4")
        border.color: Tone.accent
    }
}
