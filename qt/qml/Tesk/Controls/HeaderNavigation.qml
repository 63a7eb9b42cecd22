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
    // When the tabs at their labels' widths are wider than the strip, every tab narrows by the
    // same share and its label's type with it, so that no tab lies past the edge.
    property bool fitLabels: false
    // The share the tabs narrow by, 1 while they fit.
    readonly property real fitScale: fitLabels && measure.width > strip.width && strip.width > 0
                                     ? strip.width / measure.width : 1
    readonly property int labelPixels: Tone.px(showIcons ? 10 : 11)

    // The tabs at their labels' widths, never shown: only their sum is read.
    Row {
        id: measure
        visible: false

        Repeater {
            model: navigation.fitLabels ? navigation.count : 0

            delegate: Item {
                required property int index

                width: Math.max(32, measureText.implicitWidth + 10)
                height: 1

                Text {
                    id: measureText
                    text: String(navigation.labels[parent.index])
                    textFormat: Text.PlainText
                    font.pixelSize: navigation.labelPixels
                }
            }
        }
    }

    Flickable {
        id: strip
        objectName: "headerStrip"
        anchors.fill: parent
        anchors.leftMargin: 5
        anchors.rightMargin: 5
        contentWidth: row.width
        contentHeight: height
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Row {
            id: row
            height: strip.height

            Repeater {
                model: navigation.count

                delegate: Item {
                    id: tab

                    required property int index
                    readonly property bool current: index === navigation.currentIndex
                    readonly property color tone: current ? Tone.color("#a3efce") : Tone.color("#bac4cf")

                    objectName: navigation.namePrefix + index
                    width: navigation.fitScale < 1
                           ? Math.max(32, labelMetrics.advanceWidth + 10) * navigation.fitScale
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
                        cursorShape: Qt.PointingHandCursor
                        onClicked: navigation.activated(tab.index)
                    }
                }
            }
        }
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
