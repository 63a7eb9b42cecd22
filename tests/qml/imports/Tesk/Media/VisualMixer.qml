import QtQuick

// Stands in for the compiled compositor: the tests see which controller it follows.
Item {
    property var editor: null
}
