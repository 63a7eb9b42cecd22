pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Tesk

// The canvas aspects offered under the player. The label stored in the project is always the
// untranslated text; only the shown text is translated.
DarkMenu {
    id: menu

    required property var window

    signal customRequested

    objectName: "playerRatioMenu"
    onClosed: window.showFullscreenControls()

    component Separator: MenuSeparator {
        contentItem: Rectangle {
            implicitHeight: 1
            color: Tone.controlHover
        }
    }

    component RatioItem: DarkMenuItem {
        required property real ratio
        property string label: text

        objectName: "playerRatio-" + label
        onTriggered: menu.window.applyPlayerRatio(ratio, label)
    }

    DarkMenuItem {
        objectName: "playerRatio-适应"
        text: qsTr("适应")
        onTriggered: {
            var media = Program.editor.previewMedia
            if (media.width > 0 && media.height > 0)
                menu.window.applyPlayerRatio(media.width / media.height, "适应")
            menu.window.playerZoom = 1
        }
    }

    DarkMenuItem {
        objectName: "playerRatioCustom"
        text: qsTr("自定义…")
        onTriggered: menu.customRequested()
    }

    Separator {}

    RatioItem { text: "16:9"; ratio: 16 / 9 }
    RatioItem { text: "4:3"; ratio: 4 / 3 }
    RatioItem { text: "2.35:1"; ratio: 2.35 }
    RatioItem { text: "2:1"; ratio: 2 }
    RatioItem { text: "1.85:1"; ratio: 1.85 }

    Separator {}

    RatioItem { text: "9:16"; ratio: 9 / 16 }
    RatioItem { text: "3:4"; ratio: 3 / 4 }
    RatioItem { text: qsTr("5.8寸"); label: "5.8寸"; ratio: 9 / 19.5 }
    RatioItem { text: "1:1"; ratio: 1 }
    RatioItem { text: "1:2"; ratio: 0.5 }
}
