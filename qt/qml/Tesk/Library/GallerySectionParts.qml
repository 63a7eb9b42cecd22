pragma ComponentBehavior: Bound
import QtQuick
import Tesk
import "../Controls/FoldLayout.js" as FoldLayout

// The parts of a section on one row of a gallery of sections: the sides of the section's frame,
// closed by the last row's rounded bottom, its header, or the line saying it is empty. A gallery
// of a single list makes none of them.
Item {
    id: parts

    required property ResourceGallery gallery
    // The row's entry of the gallery's layout, or null while the row shows none.
    required property var row
    // The row's object name: the section's while the row shows its header, else "".
    required property string rowName

    readonly property string part: row ? row.part : ""
    readonly property bool header: part === "header"
    readonly property bool last: row ? row.last === true : false
    readonly property bool open: row ? row.open === true : false
    readonly property bool modified: row ? row.modified === true : false

    Rectangle {
        visible: parts.last && !parts.header
        y: -8
        width: parts.width
        height: parts.height + 8
        radius: 7
        color: Tone.panelRaised
        border.color: Tone.controlHover
    }

    Rectangle {
        visible: !parts.last
        y: parts.header ? parts.height - 10 : 0
        width: parts.width
        height: parts.header ? 10 : parts.height
        color: Tone.controlHover

        Rectangle {
            x: 1
            width: parent.width - 2
            height: parent.height
            color: Tone.panelRaised
        }
    }

    FoldHeader {
        id: header

        objectName: parts.rowName === "" ? "" : parts.rowName + "Header"
        visible: parts.header
        y: parts.row && parts.row.gap ? 8 : 0
        width: parts.width
        height: FoldLayout.headerHeight
        expanded: parts.open
        color: Tone.fieldHover

        MouseArea {
            anchors.fill: parent
            enabled: parts.header
            onClicked: parts.gallery.sectionClicked(parts.row.sectionId)
        }

        // The arrow keeps the header's leading side whatever script the section's name is in:
        // anchored, it trades sides with the title as the window mirrors.
        Text {
            id: arrow

            objectName: "sectionArrow"
            anchors.left: parent.left
            anchors.leftMargin: 6
            anchors.verticalCenter: parent.verticalCenter
            text: FoldLayout.arrow(parts.open, arrow.LayoutMirroring.enabled)
            textFormat: Text.PlainText
            color: Tone.textSoft
        }

        Text {
            id: sectionTitle

            objectName: "sectionTitle"
            anchors.left: arrow.right
            anchors.leftMargin: 6
            width: parts.modified ? Math.min(parent.width - arrow.width - 18, FoldLayout.titleMaximumWidth(parts.width))
                                  : parent.width - arrow.width - 18
            anchors.verticalCenter: parent.verticalCenter
            text: parts.header ? String(parts.row.title) : ""
            // Set, not left to each title's own direction, so the window's mirroring puts every
            // title at the same side, whatever script its name is in.
            horizontalAlignment: Text.AlignLeft
            textFormat: Text.PlainText
            color: Tone.textSoft
            elide: Text.ElideRight
        }

        // The marker follows the title.
        Text {
            visible: parts.modified
            anchors.left: sectionTitle.left
            anchors.leftMargin: Math.min(sectionTitle.implicitWidth, sectionTitle.width) + 4
            anchors.verticalCenter: parent.verticalCenter
            text: parts.modified ? qsTr("已更改") : ""
            color: Tone.modified
            font.pixelSize: Tone.px(10)
        }
    }

    Text {
        visible: parts.part === "empty"
        y: (100 - height) / 2
        width: parts.width
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        text: parts.part === "empty" ? parts.gallery.emptyText(parts.row.favoritesRow) : ""
        color: Tone.emptyNote
        font.pixelSize: Tone.px(11)
    }
}
