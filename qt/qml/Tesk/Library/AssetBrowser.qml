import QtQuick
import Tesk

// The library panel's browser at rest: the members the editor window reads, with nothing
// open, selected or dragged, until the library itself is built.
Item {
    id: browser

    property real timelineScale: 80
    property Item dragLayer: null
    readonly property bool deletionMenuOpen: false
    readonly property bool contextDialogOpen: false
    readonly property int selectedCount: 0
    property int categoryIndex: 0

    function releaseSearchFocus(item, x, y) {
    }

    function clearSearchFocus() {
    }

    function isAssetAt(item, point) {
        return false
    }

    PanelHeader {
        width: parent.width

        Text {
            x: 14
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("素材")
            color: Tone.color("#bac4cf")
            font.pixelSize: Tone.px(12)
        }
    }
}
