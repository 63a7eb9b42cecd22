pragma ComponentBehavior: Bound
import QtQuick
import Tesk
import "HeaderLayout.js" as HeaderLayout

// A panel header with a row of tabs. It reports clicks and never changes currentIndex itself.
PanelHeader {
    id: navigation

    signal activated(int index)

    property var labels: []
    property var icons: []
    property int currentIndex: 0
    readonly property int count: labels ? labels.length : 0
    property string namePrefix: "headerTab"
    property bool showIcons: true
    // Tabs wider than the header make the strip scroll, with an arrow at each end that pages it,
    // and the current tab is kept in view. With fitLabels, every tab first narrows by the same
    // share and its label's type with it, down to a type still easy to read.
    property bool fitLabels: false
    // The least share the tabs narrow by: below it a label's type would be too small to read.
    property real minimumFitScale: 0.8
    // The width the tabs have when no arrow is shown. The fit is measured against it rather than
    // the strip, whose width depends on whether the arrows show.
    readonly property real fullWidth: Math.max(0, width - 10)
    // The tabs at their least widths are wider than the header: the strip scrolls and the arrows show.
    readonly property bool overflowing: fullWidth > 0 && measure.width * (fitLabels ? minimumFitScale : 1) > fullWidth
    // The share the tabs narrow by, 1 while they fit.
    readonly property real fitScale: fitLabels && measure.width > fullWidth && fullWidth > 0
                                     ? Math.max(minimumFitScale, fullWidth / measure.width) : 1
    // While the tabs fit, each takes an equal part of the width they leave over.
    readonly property real spareShare: fitLabels && !overflowing && count > 0
                                       ? Math.max(0, fullWidth - measure.width * fitScale) / count : 0
    readonly property int labelPixels: Tone.px(showIcons ? 10 : 11)
    readonly property int arrowWidth: 18

    // Scrolls the strip the least that shows the tab at `index` whole.
    function revealTab(index) {
        var tab = tabs.itemAt(index)
        if (!tab || !overflowing)
            return
        strip.contentX = HeaderLayout.revealContentX(strip.contentX, tab.x, tab.width, strip.contentWidth,
                                                     strip.width)
    }

    onCurrentIndexChanged: revealTab(currentIndex)
    onOverflowingChanged: Qt.callLater(revealTab, currentIndex)
    onWidthChanged: if (overflowing) Qt.callLater(revealTab, currentIndex)
    Component.onCompleted: Qt.callLater(revealTab, currentIndex)

    // The tabs at their widths before any narrowing and with no arrow shown, never shown
    // themselves: only their sum is read.
    Row {
        id: measure
        visible: false

        Repeater {
            model: navigation.count

            delegate: Item {
                id: measured

                required property int index

                width: navigation.fitLabels
                       ? Math.max(32, measureText.advanceWidth + 10)
                       : HeaderLayout.tabWidth(measureText.advanceWidth, navigation.fullWidth, navigation.count)
                height: 1

                TextMetrics {
                    id: measureText
                    text: String(navigation.labels[measured.index])
                    font.pixelSize: navigation.labelPixels
                }
            }
        }
    }

    Flickable {
        id: strip
        objectName: "headerStrip"
        anchors.fill: parent
        anchors.leftMargin: navigation.overflowing ? navigation.arrowWidth + 3 : 5
        anchors.rightMargin: navigation.overflowing ? navigation.arrowWidth + 3 : 5
        contentWidth: row.width
        contentHeight: height
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Row {
            id: row
            height: strip.height

            Repeater {
                id: tabs
                model: navigation.count

                delegate: Item {
                    id: tab

                    required property int index
                    readonly property bool current: index === navigation.currentIndex
                    readonly property color tone: current ? Tone.color("#a3efce") : Tone.color("#bac4cf")
                    // While the strip scrolls, a tab only partly in view is not drawn: its label
                    // would show cut at the strip's edge, beside the arrow that brings it in.
                    readonly property bool inView: !navigation.overflowing
                                                   || (x >= strip.contentX - 0.5
                                                       && x + width <= strip.contentX + strip.width + 0.5)

                    objectName: navigation.namePrefix + index
                    opacity: inView ? 1 : 0
                    width: navigation.fitLabels
                           ? Math.max(32, labelMetrics.advanceWidth + 10) * navigation.fitScale + navigation.spareShare
                           : HeaderLayout.tabWidth(labelMetrics.advanceWidth, strip.width, navigation.count)
                    height: row.height

                    TextMetrics {
                        id: labelMetrics
                        font.pixelSize: navigation.labelPixels
                        text: label.text
                    }

                    Text {
                        visible: navigation.showIcons
                        anchors.horizontalCenter: parent.horizontalCenter
                        y: 2
                        text: navigation.icons && navigation.icons[tab.index] ? navigation.icons[tab.index] : "◇"
                        textFormat: Text.PlainText
                        color: tab.tone
                        font.family: "Segoe UI Symbol"
                        font.pixelSize: Tone.px(15)
                    }

                    Text {
                        id: label
                        anchors.horizontalCenter: parent.horizontalCenter
                        anchors.bottom: parent.bottom
                        anchors.bottomMargin: navigation.showIcons ? 4 : 12
                        width: navigation.fitScale < 1 ? tab.width - 4 : implicitWidth
                        text: String(navigation.labels[tab.index])
                        textFormat: Text.PlainText
                        horizontalAlignment: Text.AlignHCenter
                        color: tab.tone
                        // Every label takes the same smaller type, so the row reads as one.
                        font.pixelSize: navigation.fitScale < 1
                                        ? Math.max(6, Math.floor(navigation.labelPixels * navigation.fitScale))
                                        : navigation.labelPixels
                        fontSizeMode: navigation.fitScale < 1 ? Text.HorizontalFit : Text.FixedSize
                        minimumPixelSize: 6
                    }

                    Rectangle {
                        visible: tab.current
                        anchors.horizontalCenter: parent.horizontalCenter
                        anchors.verticalCenter: parent.bottom
                        width: 20
                        height: 2
                        radius: 1
                        color: Tone.accent
                    }

                    MouseArea {
                        anchors.fill: parent
                        enabled: tab.inView
                        cursorShape: Qt.PointingHandCursor
                        onClicked: navigation.activated(tab.index)
                    }
                }
            }
        }
    }

    // The arrows at the strip's two ends while the tabs overflow. They sit by their side of the
    // screen, not by reading direction: each moves the strip towards the tabs hidden on its side.
    component ScrollArrow: Item {
        id: arrow

        property int direction: 1
        readonly property bool canMove: direction < 0 ? strip.contentX > 0.5
                                                      : strip.contentX < strip.contentWidth - strip.width - 0.5

        x: direction < 0 ? 2 : navigation.width - width - 2
        width: navigation.arrowWidth
        height: navigation.height
        visible: navigation.overflowing
        enabled: canMove
        opacity: canMove ? 1 : 0.35

        // A left-to-right mark first: alone in a mirrored window, the angle would be drawn
        // turned round and point back over the strip.
        Text {
            objectName: arrow.objectName + "Glyph"
            anchors.centerIn: parent
            text: "\u200e" + (arrow.direction < 0 ? "‹" : "›")
            textFormat: Text.PlainText
            color: arrowArea.containsMouse ? Tone.color("#a3efce") : Tone.color("#bac4cf")
            font.pixelSize: Tone.px(18)
        }

        MouseArea {
            id: arrowArea
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: strip.contentX = HeaderLayout.pagedContentX(strip.contentX, arrow.direction,
                                                                   strip.contentWidth, strip.width)
        }
    }

    ScrollArrow {
        objectName: "headerScrollLeft"
        direction: -1
    }

    ScrollArrow {
        objectName: "headerScrollRight"
        direction: 1
    }

    // Over the strip, taking only plain wheel events; clicks pass to the tabs below.
    MouseArea {
        objectName: "headerWheelArea"
        anchors.fill: strip
        acceptedButtons: Qt.NoButton
        onWheel: wheel => {
            if (wheel.modifiers !== Qt.NoModifier) {
                wheel.accepted = false
                return
            }
            strip.contentX = HeaderLayout.wheelContentX(strip.contentX, wheel.angleDelta.x, wheel.angleDelta.y,
                                                        strip.contentWidth, strip.width)
            wheel.accepted = true
        }
    }
}
