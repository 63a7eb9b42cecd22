import QtQuick

// A Loader that makes its item from the file `page` (resolved where it is named, with
// Qt.resolvedUrl), with `pageProperties` set as the item is built, each time it is built; a
// property that must follow a value is given as a Qt.binding. The file declares what it takes as
// typed properties, so the item reaches its host through them and the linter checks each read,
// where a component written in the loading file would read that file's ids unchecked.
Loader {
    property url page
    property var pageProperties: ({})

    Component.onCompleted: setSource(page, pageProperties)
}
