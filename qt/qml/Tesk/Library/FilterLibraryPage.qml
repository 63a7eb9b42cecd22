import QtQuick
import QtQuick.Controls
import Tesk

// The library's filter page: the filter sections, scrolled.
ScrollView {
    id: filterScroll
    objectName: "filterLibraryScroll"
    contentWidth: availableWidth
    // Never scrolls sideways: an idle bar would take the presses along the bottom edge.
    ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
    clip: true

    ResourceSections {
        objectName: "filterLibrary"
        width: filterScroll.availableWidth
        kind: "adjustment"
        actionKind: "filter"
        libraryActions: true
    }
}
