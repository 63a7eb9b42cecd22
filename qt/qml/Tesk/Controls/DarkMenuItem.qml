import QtQuick
import QtQuick.Controls
import Tesk
import "MenuLayout.js" as MenuLayout

// One row of a DarkMenu: optional check mark, colour swatch and sub-menu arrow. Right to left
// the row reads from the right: the check mark and the swatch at the right, the arrow at the
// left pointing the way the sub-menu opens.
MenuItem {
    id: item

    property bool layoutVisible: true
    property color swatch: "transparent"
    readonly property bool hasSwatch: swatch.a > 0
    // A closed menu's rows neither lay out nor measure their texts: they do when the menu opens
    // (before it is placed and drawn), so a change of language does not lay out and measure the
    // rows of every closed menu of the window again. A closed menu is as narrow as its empty
    // rows; a caller that places a menu by its width gives it a width of its own.
    readonly property string shownText: menu === null || menu.visible ? text : ""

    visible: layoutVisible
    implicitHeight: layoutVisible ? 30 : 0
    height: implicitHeight
    implicitWidth: MenuLayout.itemWidth(textMetrics.advanceWidth, checkable, subMenu !== null, hasSwatch)
    padding: 0
    spacing: 0
    font.pixelSize: Tone.px(11)

    TextMetrics {
        id: textMetrics
        font: item.font
        text: item.shownText
    }

    indicator: Text {
        x: item.mirrored ? item.width - width - 7 : 7
        anchors.verticalCenter: parent.verticalCenter
        text: item.checked ? "✓" : ""
        color: Tone.accent
        font.pixelSize: Tone.px(12)
    }

    arrow: Text {
        x: item.mirrored ? 7 : item.width - width - 7
        anchors.verticalCenter: parent.verticalCenter
        visible: item.subMenu !== null
        text: item.mirrored ? "‹" : "›"
        color: Tone.menuMark
        font: item.font
    }

    contentItem: Item {
        Rectangle {
            visible: item.hasSwatch
            x: item.mirrored ? parent.width - width - MenuLayout.textIndent(item.checkable, false)
                             : MenuLayout.textIndent(item.checkable, false)
            anchors.verticalCenter: parent.verticalCenter
            width: 13
            height: 13
            radius: 3
            color: item.swatch
            border.color: "#8793a1"
        }

        Text {
            anchors.fill: parent
            leftPadding: item.mirrored ? 0 : MenuLayout.textIndent(item.checkable, item.hasSwatch)
            rightPadding: item.mirrored ? MenuLayout.textIndent(item.checkable, item.hasSwatch) : 0
            verticalAlignment: Text.AlignVCenter
            text: item.shownText
            font: item.font
            elide: Text.ElideRight
            color: item.enabled ? Tone.color("#e5edf6") : Tone.color("#75808c")
        }
    }

    background: Rectangle {
        radius: 6
        color: item.highlighted ? Tone.color("#3c4856") : item.checked ? Tone.accentSurface : "transparent"
    }
}
