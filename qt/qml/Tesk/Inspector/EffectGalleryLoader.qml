import QtQuick
import QtQuick.Layouts
import Tesk

// A gallery of the effects page made the first time its panel's body shows: the favourites or one
// category of the page's kind, filtered by the page's search.
FileLoader {
    id: loader

    required property InspectorHost host
    required property string kind
    required property string query
    property bool favorites: false
    property string category: ""
    property bool opened: false

    Layout.fillWidth: true
    active: opened
    onVisibleChanged: {
        if (visible)
            opened = true
    }
    Component.onCompleted: {
        if (visible)
            opened = true
    }
    page: Qt.resolvedUrl("../Library/ResourceGallery.qml")
    pageProperties: ({
        host: Qt.binding(() => loader.host),
        kind: Qt.binding(() => loader.kind),
        subtype: "",
        query: Qt.binding(() => loader.query),
        favorites: Qt.binding(() => loader.favorites),
        category: Qt.binding(() => loader.favorites ? "all" : loader.category)
    })

    Connections {
        target: loader.item as ResourceGallery
        function onActivated(resourceId) {
            Program.editor.applyResource(resourceId)
        }
    }
}
