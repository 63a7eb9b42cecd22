pragma ComponentBehavior: Bound
import QtQuick

// A bordered rectangle rounded on its left, its right, both or neither side: a rounded shape
// with square covers over the corners that stay square, drawn once for the border and once,
// 1 px inside, for the fill.
Item {
    id: shape

    property bool roundLeft: false
    property bool roundRight: false
    property real radius: 6
    property color fillColor: "transparent"
    property color borderColor: "transparent"

    component Layer: Item {
        id: layer

        property color tint
        property real cornerRadius

        Rectangle {
            anchors.fill: parent
            radius: shape.roundLeft || shape.roundRight ? layer.cornerRadius : 0
            color: layer.tint
        }

        Rectangle {
            visible: !shape.roundLeft && shape.roundRight
            width: parent.width / 2
            height: parent.height
            color: layer.tint
        }

        Rectangle {
            visible: shape.roundLeft && !shape.roundRight
            x: parent.width / 2
            width: parent.width / 2
            height: parent.height
            color: layer.tint
        }
    }

    Layer {
        objectName: "borderLayer"
        anchors.fill: parent
        tint: shape.borderColor
        cornerRadius: shape.radius
    }

    Layer {
        objectName: "fillLayer"
        anchors.fill: parent
        anchors.margins: 1
        tint: shape.fillColor
        cornerRadius: Math.max(0, shape.radius - 1)
    }
}
