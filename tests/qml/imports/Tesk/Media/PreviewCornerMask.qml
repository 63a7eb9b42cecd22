import QtQuick

// Stands in for the compiled corner mask.
Item {
    property real radius: 0
}
