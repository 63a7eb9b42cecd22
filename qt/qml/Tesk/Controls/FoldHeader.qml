import QtQuick

// A section's header strip; while open its bottom corners are square so it joins the body.
Rectangle {
    id: header

    property bool expanded: false

    radius: 7

    Rectangle {
        objectName: "foldHeaderBridge"
        visible: header.expanded
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 7
        color: header.color
    }
}
