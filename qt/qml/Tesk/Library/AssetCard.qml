pragma ComponentBehavior: Bound
import QtQuick
import Tesk
import Tesk.Media
import "AssetLibrary.js" as AssetLibrary

// One cell of the asset browser's grid: a folder card or an asset card with its marks. Presses,
// drags and drops go back to the browser, which holds the selection.
Item {
    id: cell

    // The row of the browser's list this cell shows; cells of a line's unused columns show none.
    property var modelData: ({})
    required property Item owner
    property real cellWidth: 136
    property real cellHeight: 84

    readonly property bool folder: modelData.folderCard === true
    readonly property string folderId: folder ? String(modelData.folderId) : ""
    readonly property int assetIndex: folder || modelData.index === undefined ? -1 : Number(modelData.index)
    readonly property bool selected: folder ? owner.selectedFolderIds.indexOf(folderId) >= 0
                                            : owner.selectedIndices.indexOf(assetIndex) >= 0
    readonly property bool audioOnly: !folder && modelData.audioOnly === true
    readonly property string thumbnail: modelData.thumbnail ? String(modelData.thumbnail) : ""

    width: cellWidth
    height: cellHeight

    // The rarer marks are files, made only on the cards that show them: a scroll makes new cards
    // all the time, and a card that shows none carries no more than their Loaders.
    Component.onCompleted: {
        var parts = [[glyph, "AssetCardGlyph.qml"], [addedBadge, "AssetAddedBadge.qml"],
                     [missingMark, "AssetMissingMark.qml"], [selectionBorder, "AssetSelectionBorder.qml"],
                     [folderDrop, "AssetFolderDrop.qml"]]
        for (var i = 0; i < parts.length; ++i)
            parts[i][0].setSource(Qt.resolvedUrl(parts[i][1]), { cell: cell })
    }

    Rectangle {
        id: card
        objectName: cell.folder ? "assetFolder-" + cell.folderId : "assetCard-" + cell.assetIndex
        x: 4
        width: Math.max(0, cell.cellWidth - 8)
        height: width * 9 / 16
        radius: 4
        color: cell.audioOnly ? Tone.color("#252034") : Tone.color("#10151a")

        Image {
            objectName: "assetThumbnail-" + cell.assetIndex
            anchors.fill: parent
            visible: cell.thumbnail !== ""
            source: cell.thumbnail
            fillMode: Image.PreserveAspectCrop
            // The picture crops itself; everything else lies inside the card, so the card needs
            // no clip node, which costs every frame.
            clip: true
            asynchronous: true
            autoTransform: false
            sourceSize.width: 256
        }

        Loader {
            id: glyph
            anchors.centerIn: parent
            active: cell.folder || (cell.audioOnly && cell.thumbnail === "")
        }

        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 22
            color: Tone.color("#c4141c22")

            Text {
                anchors.fill: parent
                anchors.margins: 5
                verticalAlignment: Text.AlignVCenter
                text: String(cell.modelData.name || "")
                textFormat: Text.PlainText
                elide: Text.ElideMiddle
                color: Tone.color("#e4ebf3")
                font.pixelSize: Tone.px(10)
            }
        }

        // Anchored, not placed, so that under a right-to-left language it trades sides with the
        // "added" badge instead of sitting under it. Every asset card shows it, so it is made
        // with the card, not loaded.
        Rectangle {
            visible: !cell.folder
            anchors.left: parent.left
            anchors.leftMargin: 5
            y: 4
            implicitWidth: durationLabel.implicitWidth
            implicitHeight: durationLabel.implicitHeight
            radius: 3
            color: Tone.color("#aa10171d")

            Text {
                id: durationLabel
                objectName: cell.folder ? "" : "assetDuration-" + cell.assetIndex
                padding: 2
                text: cell.folder ? "" : AssetLibrary.durationText(cell.modelData.duration)
                color: Tone.color("#e4ebf3")
                font.pixelSize: Tone.px(9)
            }
        }

        Loader {
            id: addedBadge
            anchors.right: parent.right
            anchors.rightMargin: 4
            y: 4
            active: !cell.folder && cell.modelData.added === true
        }

        // The panel colour at the corners: the clipped picture has square ones. Without a
        // picture the card's own corners are round already.
        PreviewCornerMask {
            anchors.fill: parent
            visible: cell.thumbnail !== ""
            radius: 4
            color: "#191c21"
        }

        Loader {
            id: missingMark
            anchors.fill: parent
            active: !cell.folder && cell.modelData.missing === true
        }

        Loader {
            id: selectionBorder
            anchors.fill: parent
            active: cell.selected
        }

        MouseArea {
            id: pointer

            property point pressPoint
            property bool dragged: false
            property bool ctrl: false

            objectName: cell.folder ? "folderDrag-" + cell.folderId : "assetDrag-" + cell.assetIndex
            anchors.fill: parent
            acceptedButtons: Qt.LeftButton | Qt.RightButton
            preventStealing: true

            onPressed: mouse => {
                cell.owner.takeFocus()
                ctrl = (mouse.modifiers & Qt.ControlModifier) !== 0
                dragged = false
                pressPoint = Qt.point(mouse.x, mouse.y)
                if (mouse.button === Qt.RightButton) {
                    if (cell.folder)
                        cell.owner.openFolderMenu(cell.folderId, pointer, mouse.x, mouse.y)
                    else
                        cell.owner.openAssetMenu(cell.assetIndex, pointer, mouse.x, mouse.y)
                    return
                }
                if (cell.folder) {
                    if (!ctrl && !cell.selected)
                        cell.owner.chooseFolder(cell.folderId, false)
                    cell.owner.prepareDrag(pointer, mouse.x, mouse.y, false, String(cell.modelData.name || ""))
                } else {
                    if (!ctrl && !cell.selected)
                        cell.owner.choose(cell.assetIndex, false)
                    cell.owner.prepareDrag(pointer, mouse.x, mouse.y, cell.audioOnly,
                                             cell.owner.dragLabel(String(cell.modelData.name || "")))
                }
            }
            onPositionChanged: mouse => {
                if (!(pressedButtons & Qt.LeftButton))
                    return
                if (!dragged && Math.abs(mouse.x - pressPoint.x) + Math.abs(mouse.y - pressPoint.y) < 6)
                    return
                dragged = true
                cell.owner.moveDrag(pointer, mouse.x, mouse.y)
            }
            onReleased: mouse => {
                if (mouse.button !== Qt.LeftButton)
                    return
                if (dragged) {
                    cell.owner.dropDrag()
                    return
                }
                cell.owner.endDrag()
                if (!(mouse.x >= 0 && mouse.y >= 0 && mouse.x < width && mouse.y < height))
                    return
                if (cell.folder) {
                    cell.owner.chooseFolder(cell.folderId, ctrl)
                } else {
                    cell.owner.choose(cell.assetIndex, ctrl)
                    cell.owner.previewLater(cell.assetIndex)
                }
            }
            onCanceled: cell.owner.endDrag()
            onDoubleClicked: mouse => {
                if (cell.folder && mouse.button === Qt.LeftButton)
                    cell.owner.enterFolder(cell.folderId)
            }
        }

        // Only folder cards take drops.
        Loader {
            id: folderDrop
            anchors.fill: parent
            active: cell.folder
        }
    }
}
