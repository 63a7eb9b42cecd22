pragma ComponentBehavior: Bound
import QtQuick
import Tesk

// The star a favourite card keeps while the pointer is elsewhere; a press takes the card out of
// the favourites.
Item {
    id: star

    required property ResourceGallery gallery
    required property string resourceId

    InspectorActionButton {
        objectName: "resourceFavorite-" + star.resourceId
        anchors.right: parent.right
        anchors.top: parent.top
        width: 22
        height: 22
        padding: 0
        text: "★"
        onClicked: star.gallery.client.favorite(star.resourceId)
    }
}
