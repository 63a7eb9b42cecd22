import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtTest
import Tesk
import "Find.js" as Find

Item {
    id: root
    width: 1000
    height: 800

    Column {
        width: 300

        FoldPanel {
            id: plainPanel
            width: 300
            title: "导出视频"
            showSwitch: true
            showDelete: true

            Rectangle {
                implicitWidth: 100
                implicitHeight: 80
                Layout.fillWidth: true
            }
        }

        FoldPanel {
            id: namedPanel
            objectName: "exportVideo"
            width: 300
            showSwitch: true
            showDelete: true
            actionText: "↺"
        }
    }

    HeaderNavigation {
        id: navigation
        x: 350
        width: 400
    }

    // As a right-to-left window lays them out.
    Column {
        x: 350
        y: 600
        width: 300
        LayoutMirroring.enabled: true
        LayoutMirroring.childrenInherit: true

        FoldPanel {
            id: mirroredPanel
            objectName: "mirroredPanel"
            width: 300
            title: "LUT"
        }

        HeaderNavigation {
            id: mirroredNavigation
            width: 160
        }
    }

    Row {
        id: tabs
        x: 350
        y: 100
        InspectorTabButton { id: onlyTab; text: "一"; firstTab: true; lastTab: true; width: 80 }
        InspectorTabButton { id: firstTab; text: "二"; firstTab: true; width: 80 }
        InspectorTabButton { id: middleTab; text: "三"; width: 80 }
    }

    Item {
        id: sidePanel
        x: 350
        y: 200
        width: 500
        height: 200

        SidebarDivider {
            id: divider
            x: 100
            height: 200
            coordinateItem: sidePanel
            value: 100
            minimum: 72
            maximum: 300
        }
    }

    SidebarEntry {
        id: entry
        y: 450
        width: 200
    }

    InspectorActionButton {
        id: actionButton
        x: 300
        y: 450
        text: "应用"
        checkable: true
    }

    DarkDialog {
        id: dialog
        x: 100
        y: 500
        width: 300
        standardButtons: Dialog.Ok | Dialog.Cancel
        Item { implicitWidth: 100; implicitHeight: 40 }
    }

    SignalSpy { id: toggledSpy; target: plainPanel; signalName: "toggled" }
    SignalSpy { id: headerClickSpy; target: plainPanel; signalName: "headerClicked" }
    SignalSpy { id: deleteSpy; target: plainPanel; signalName: "deleteRequested" }
    SignalSpy { id: activatedSpy; target: navigation; signalName: "activated" }
    SignalSpy { id: resizedSpy; target: divider; signalName: "resized" }
    SignalSpy { id: acceptedSpy; target: dialog; signalName: "accepted" }
    SignalSpy { id: rejectedSpy; target: dialog; signalName: "rejected" }

    Component {
        id: spyComponent
        SignalSpy {}
    }

    TextMetrics {
        id: labelMetrics
        font.pixelSize: 10
    }

    TestCase {
        name: "Panels"
        when: windowShown

        readonly property var spies: [toggledSpy, headerClickSpy, deleteSpy, activatedSpy, resizedSpy, acceptedSpy, rejectedSpy]

        // The tab now shown at that index (tabs of earlier labels may not be deleted yet).
        function tab(index) {
            var found = Find.children(navigation, function(object) {
                return object.objectName === "headerTab" + index && object.parent !== null
            })
            return found.length === 1 ? found[0] : null
        }

        function init() {
            editor.reset()
            plainPanel.expanded = false
            plainPanel.sectionEnabled = true
            plainPanel.available = true
            plainPanel.modified = false
            plainPanel.highlighted = false
            navigation.labels = []
            navigation.icons = []
            navigation.currentIndex = 0
            navigation.showIcons = true
            navigation.fitLabels = false
            navigation.width = 400
            for (var i = 0; i < spies.length; ++i)
                spies[i].clear()
        }

        function test_unnamedPanelNamesItsParts() {
            verify(Find.child(plainPanel, "Header") !== null)
            verify(Find.child(plainPanel, "Switch") !== null)
            verify(Find.child(plainPanel, "Delete") !== null)
            verify(Find.child(namedPanel, "exportVideoHeader") !== null)
            verify(Find.child(namedPanel, "exportVideoSwitch") !== null)
            verify(Find.child(namedPanel, "exportVideoDelete") !== null)
        }

        function test_heightClosedAndOpen() {
            compare(plainPanel.implicitHeight, 34)
            plainPanel.expanded = true
            compare(plainPanel.implicitHeight, 34 + 80 + 20)
            verify(Find.child(plainPanel, "foldHeaderBridge").visible)
            plainPanel.expanded = false
            compare(plainPanel.implicitHeight, 34)
            verify(!Find.child(plainPanel, "foldHeaderBridge").visible)
        }

        function test_switchFlipsAndFollows() {
            var toggled = toggledSpy
            var headerClicks = headerClickSpy
            var sectionSwitch = Find.child(plainPanel, "Switch")
            verify(sectionSwitch.checked)
            mouseClick(sectionSwitch)
            compare(toggled.count, 1)
            compare(toggled.signalArguments[0][0], false)
            verify(!sectionSwitch.checked)
            compare(headerClicks.count, 0)
            // The host's state wins whenever it changes.
            plainPanel.sectionEnabled = false
            plainPanel.sectionEnabled = true
            verify(sectionSwitch.checked)
        }

        function test_headerClickOutsideTheButtons() {
            var headerClicks = headerClickSpy
            var deletes = deleteSpy
            var header = Find.child(plainPanel, "Header")
            mouseClick(header, header.width / 2, header.height / 2)
            compare(headerClicks.count, 1)
            mouseClick(Find.child(plainPanel, "Delete"))
            compare(deletes.count, 1)
            compare(headerClicks.count, 1)
        }

        function test_disabledSectionDimsTheBody() {
            plainPanel.expanded = true
            plainPanel.sectionEnabled = false
            var body = plainPanel.settings[0].parent
            verify(!body.enabled)
            compare(body.opacity, 0.25)
            verify(Find.child(plainPanel, "Switch").enabled)
            verify(Find.child(plainPanel, "Delete").enabled)
            plainPanel.sectionEnabled = true
            plainPanel.available = false
            verify(!body.enabled)
            verify(!Find.child(plainPanel, "Switch").enabled)
            verify(!Find.child(plainPanel, "Delete").enabled)
        }

        function test_highlightOverridesTheHeaderColour() {
            var header = Find.child(plainPanel, "Header")
            plainPanel.headerColor = "#112233"
            verify(Qt.colorEqual(header.color, "#112233"))
            plainPanel.highlighted = true
            verify(Qt.colorEqual(header.color, "#3b4b56"))
            verify(Qt.colorEqual(plainPanel.border.color, "#87edc4"))
            plainPanel.highlighted = false
            plainPanel.headerColor = "#303842"
        }

        function test_modifiedMarkerFollowsTheTitle() {
            namedPanel.title = "视频"
            namedPanel.modified = false
            var header = Find.child(namedPanel, "exportVideoHeader")
            var marker = Find.children(header, function(object) { return object.text === "已更改" })[0]
            var title = Find.children(header, function(object) { return object.text === "▸  视频" })[0]
            verify(!marker.visible)
            var wideTitle = title.width
            namedPanel.modified = true
            waitForItemPolished(title.parent)
            verify(marker.visible)
            verify(title.width < wideTitle)
            fuzzyCompare(marker.x, title.x + title.width + 4, 0.5)
            var deleteButton = Find.child(namedPanel, "exportVideoDelete")
            fuzzyCompare(deleteButton.x + deleteButton.width, deleteButton.parent.width, 0.5)
            fuzzyCompare(deleteButton.parent.width, header.width - 12, 0.5)
            namedPanel.modified = false
        }

        // The closed arrow points the way the line reads; right to left it stands at the title's
        // right end whatever script the title is in.
        function test_foldArrowFollowsTheReadingDirection_data() {
            return [
                { tag: "left to right, closed", panel: plainPanel, expanded: false, text: "▸  导出视频" },
                { tag: "left to right, open", panel: plainPanel, expanded: true, text: "▾  导出视频" },
                { tag: "right to left, closed", panel: mirroredPanel, expanded: false, text: "\u200f◂  LUT" },
                { tag: "right to left, open", panel: mirroredPanel, expanded: true, text: "\u200f▾  LUT" },
            ]
        }

        function test_foldArrowFollowsTheReadingDirection(data) {
            data.panel.expanded = data.expanded
            var header = Find.child(data.panel, data.panel.objectName + "Header")
            var titles = Find.children(header, function(object) { return object.text === data.text })
            compare(titles.length, 1, "the title reads " + data.text)
            data.panel.expanded = false
        }

        function test_longTitleIsElided() {
            namedPanel.title = "一个非常非常非常非常非常非常非常非常非常非常非常非常非常非常长的标题"
            var header = Find.child(namedPanel, "exportVideoHeader")
            waitForItemPolished(header.children[1])
            var title = Find.children(header, function(object) { return object.elide === Text.ElideRight && object.text.indexOf("一个") >= 0 })[0]
            verify(title.width <= Math.max(60, namedPanel.width - 100))
            verify(title.truncated)
            namedPanel.title = ""
        }

        function test_actionButtonReports() {
            var clicks = createTemporaryObject(spyComponent, root, { target: namedPanel, signalName: "actionClicked" })
            var action = Find.children(Find.child(namedPanel, "exportVideoHeader"), function(object) {
                return object.text === "↺" && object.clicked !== undefined
            })[0]
            mouseClick(action)
            compare(clicks.count, 1)
        }

        function test_dialogWithoutTitleStartsAtThePadding() {
            dialog.title = ""
            dialog.open()
            tryCompare(dialog, "opened", true)
            compare(dialog.topPadding, 16)
            compare(dialog.contentItem.mapToItem(dialog.background, 0, 0).y, 16)
            dialog.close()
            tryCompare(dialog, "visible", false)
        }

        function test_emptyNavigation() {
            compare(navigation.count, 0)
            compare(Find.byPrefix(navigation, "headerTab").length, 0)
        }

        function test_tabsShareAStripTheyFit() {
            navigation.labels = ["媒体", "音频", "文本"]
            navigation.icons = ["▣"]
            compare(navigation.count, 3)
            var tab0 = tab(0)
            var tab2 = tab(2)
            waitForItemPolished(tab0.parent)
            compare(tab0.width, (navigation.width - 10) / 3)
            compare(tab2.width, tab0.width)
            var strip = Find.child(navigation, "headerStrip")
            mouseWheel(strip, 50, 20, 0, -120)
            compare(strip.contentX, 0)
            // A missing icon shows the placeholder.
            var glyphs = Find.children(tab2, function(object) { return object.text === "◇" })
            compare(glyphs.length, 1)
            compare(Find.children(tab0, function(object) { return object.text === "▣" }).length, 1)
        }

        function test_clickReportsAndNeverSwitches() {
            navigation.labels = ["媒体", "音频", "文本"]
            var activated = activatedSpy
            waitForItemPolished(tab(0).parent)
            mouseClick(tab(2))
            compare(activated.count, 1)
            compare(activated.signalArguments[0][0], 2)
            compare(navigation.currentIndex, 0)
            mouseClick(tab(0))
            compare(activated.count, 2)
            compare(activated.signalArguments[1][0], 0)
        }

        function test_narrowHeaderScrolls() {
            navigation.width = 160
            navigation.labels = ["媒体素材", "音频", "文本模板", "贴纸", "特效", "转场", "滤镜", "调节", "字幕识别"]
            var strip = Find.child(navigation, "headerStrip")
            for (var i = 0; i < 9; ++i) {
                labelMetrics.text = navigation.labels[i]
                verify(tab(i).width >= 32)
                verify(tab(i).width >= labelMetrics.advanceWidth + 10)
            }
            tryVerify(function() { return strip.contentWidth > strip.width })
            mouseWheel(strip, 50, 20, 0, -120)
            compare(strip.contentX, 60)
            mouseWheel(strip, 50, 20, 0, -120, Qt.NoButton, Qt.ControlModifier)
            compare(strip.contentX, 60)
            mouseWheel(strip, 50, 20, 0, 120)
            compare(strip.contentX, 0)
            navigation.width = 400
        }

        // Fitting tabs narrow together while their type stays readable; past that the strip
        // pages with arrows shown only then, and the current tab is brought into view.
        function test_fittedHeaderNarrowsThenPages() {
            navigation.fitLabels = true
            navigation.labels = ["媒体素材", "音频", "文本模板", "贴纸"]
            var strip = Find.child(navigation, "headerStrip")
            var left = Find.child(navigation, "headerScrollLeft")
            var right = Find.child(navigation, "headerScrollRight")
            tryVerify(function() { return tab(3) !== null })
            waitForItemPolished(tab(0).parent)
            // Wide enough: the tabs share the whole strip and no arrow shows.
            compare(navigation.fitScale, 1)
            verify(!left.visible && !right.visible)
            fuzzyCompare(tab(0).x + tab(0).width + tab(1).width + tab(2).width + tab(3).width, strip.width, 0.5)
            // A little narrower: every tab narrows by one share, still no arrow.
            var wide = 0
            for (var i = 0; i < 4; ++i) {
                labelMetrics.text = navigation.labels[i]
                wide += Math.max(32, labelMetrics.advanceWidth + 10)
            }
            navigation.width = wide * 0.9 + 10
            tryVerify(function() { return navigation.fitScale < 1 })
            fuzzyCompare(navigation.fitScale, 0.9, 0.01)
            verify(!left.visible && !right.visible)
            waitForItemPolished(tab(0).parent)
            verify(strip.contentWidth <= strip.width + 0.5)
            // Narrower still: the type keeps its least size and the strip scrolls by the arrows.
            navigation.width = wide * 0.5 + 10
            tryVerify(function() { return right.visible })
            compare(navigation.fitScale, navigation.minimumFitScale)
            verify(left.visible)
            verify(strip.contentWidth > strip.width)
            compare(strip.contentX, 0)
            verify(!left.enabled)
            verify(right.enabled)
            mouseClick(right)
            verify(strip.contentX > 0)
            mouseClick(right)
            mouseClick(right)
            fuzzyCompare(strip.contentX, strip.contentWidth - strip.width, 0.5)
            verify(!right.enabled)
            mouseClick(left)
            verify(strip.contentX < strip.contentWidth - strip.width)
            // Choosing a tab off the strip scrolls it whole into view.
            strip.contentX = 0
            navigation.currentIndex = 3
            verify(strip.contentX > 0)
            verify(tab(3).x >= strip.contentX - 0.5)
            verify(tab(3).x + tab(3).width <= strip.contentX + strip.width + 0.5)
            navigation.currentIndex = 0
            fuzzyCompare(strip.contentX, 0, 0.5)
            navigation.fitLabels = false
            navigation.width = 400
        }

        // Each arrow points to its own side of the screen, in a mirrored header too, where an
        // angle alone would be drawn turned round.
        function test_scrollArrowsPointToTheirSides_data() {
            return [
                { tag: "left to right", header: navigation },
                { tag: "right to left", header: mirroredNavigation },
            ]
        }

        function test_scrollArrowsPointToTheirSides(data) {
            data.header.width = 160
            data.header.labels = ["媒体素材", "音频", "文本模板", "贴纸", "特效", "转场", "滤镜", "调节", "字幕识别"]
            var left = Find.child(data.header, "headerScrollLeft")
            tryVerify(function() { return left.visible })
            compare(Find.child(data.header, "headerScrollLeftGlyph").text, "\u200e‹")
            compare(Find.child(data.header, "headerScrollRightGlyph").text, "\u200e›")
            verify(left.x < data.header.width / 2, "the left arrow at the left")
            data.header.labels = []
            data.header.width = data.header === navigation ? 400 : 160
        }

        function test_tabCorners_data() {
            return [
                { tag: "both ends rounded", tab: "onlyTab", radius: 6, coverLeft: false, coverRight: false },
                { tag: "first tab square on the right", tab: "firstTab", radius: 6, coverLeft: false, coverRight: true },
                { tag: "middle tab square", tab: "middleTab", radius: 0, coverLeft: false, coverRight: false },
            ]
        }

        function test_tabCorners(data) {
            var tabsById = { onlyTab: onlyTab, firstTab: firstTab, middleTab: middleTab }
            var fill = Find.child(tabsById[data.tab].background, "borderLayer")
            compare(fill.children[0].radius, data.radius)
            compare(fill.children[1].visible, data.coverLeft)
            compare(fill.children[2].visible, data.coverRight)
        }

        function test_dividerDrag() {
            var resized = resizedSpy
            mousePress(divider, 3, 100)
            compare(resized.count, 0)
            mouseMove(divider, 43, 100)
            compare(resized.count, 1)
            compare(resized.signalArguments[0][0], 140)
            mouseMove(divider, -197, 100)
            compare(resized.signalArguments[1][0], 72)
            mouseMove(divider, 803, 100)
            compare(resized.signalArguments[2][0], 300)
            mouseRelease(divider, 803, 100)
            var after = resized.count
            mouseMove(divider, 50, 100)
            compare(resized.count, after)
        }

        function test_dividerWithMaximumBelowMinimum() {
            divider.maximum = 40
            var resized = resizedSpy
            mousePress(divider, 3, 100)
            mouseMove(divider, 103, 100)
            mouseMove(divider, -97, 100)
            mouseRelease(divider, -97, 100)
            compare(resized.signalArguments[0][0], 72)
            compare(resized.signalArguments[1][0], 72)
            divider.maximum = 300
        }

        function test_selectedEntryStaysSelectedWhenHovered() {
            entry.selected = true
            entry.hovered = true
            verify(Qt.colorEqual(entry.color, "#304b40"))
            verify(Qt.colorEqual(entry.border.color, "#527c69"))
            entry.selected = false
            verify(Qt.colorEqual(entry.color, "#35414d"))
            entry.hovered = false
            verify(Qt.colorEqual(entry.color, "transparent"))
        }

        function test_checkedActionButtonKeepsItsFill() {
            actionButton.checked = true
            mousePress(actionButton)
            verify(Qt.colorEqual(actionButton.background.color, "#304b40"))
            mouseRelease(actionButton)
            actionButton.checked = false
            verify(Qt.colorEqual(actionButton.background.color, "#333d47") || Qt.colorEqual(actionButton.background.color, "#292f37"))
        }

        function test_dialogHeaderOnlyWithATitle() {
            dialog.title = ""
            dialog.open()
            tryCompare(dialog, "opened", true)
            verify(!dialog.header.visible)
            compare(dialog.header.height, 0)
            dialog.close()
            tryCompare(dialog, "visible", false)
            dialog.title = "自定义分辨率"
            dialog.open()
            tryCompare(dialog, "opened", true)
            verify(dialog.header.visible)
            compare(dialog.header.height, 40)
            dialog.close()
            tryCompare(dialog, "visible", false)
        }

        function test_dialogButtonsAcceptAndRejectOnce() {
            var accepted = acceptedSpy
            var rejected = rejectedSpy
            dialog.open()
            tryCompare(dialog, "opened", true)
            var ok = dialog.footer.standardButton(Dialog.Ok)
            verify(ok !== null)
            mouseClick(ok)
            tryCompare(dialog, "visible", false)
            compare(accepted.count, 1)
            dialog.open()
            tryCompare(dialog, "opened", true)
            mouseClick(dialog.footer.standardButton(Dialog.Cancel))
            tryCompare(dialog, "visible", false)
            compare(rejected.count, 1)
            compare(accepted.count, 1)
        }
    }
}
