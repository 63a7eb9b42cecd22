import QtQuick
import Tesk

// The library panel: the browser in a panel rectangle that the window moves between its slot,
// the left drawer and the custom workspace. A focus scope, so the window sees the panel holding
// the keys whenever the browser or anything in it has them.
FocusScope {
    id: libraryPanel
    required property var window
    readonly property alias browser: assetBrowser

    objectName: "assetsPanel"
    anchors.fill: parent

    Rectangle {
        anchors.fill: parent
        color: libraryPanel.window.panelBackground
        radius: libraryPanel.window.panelRadius
        clip: true

        AssetBrowser {
            id: assetBrowser
            anchors.fill: parent
            timelineScale: libraryPanel.window.pixelsPerSecond
            dragLayer: libraryPanel.window.contentItem
        }
    }
}
