import QtQuick

// Stands in for the compiled scrub frame item.
Item {
    property var preview: null
}
