import QtQuick
import QtQuick.Layouts
import Tesk

// A gallery of the effects page made the first time its panel's body shows: the favourites or one
// category of the page's kind, filtered by the page's search.
Loader {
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
    sourceComponent: Component {
        ResourceGallery {
            host: loader.host
            kind: loader.kind
            subtype: ""
            query: loader.query
            favorites: loader.favorites
            category: loader.favorites ? "all" : loader.category
            onActivated: resourceId => Program.editor.applyResource(resourceId)
        }
    }
}
