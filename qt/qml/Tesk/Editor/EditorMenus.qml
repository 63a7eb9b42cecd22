pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Tesk
import "PreferenceSync.js" as PreferenceSync

// The menu bar of the editor window's title bar: System, Edit, Appearance and Help, one
// compact button on narrow windows, the help and feedback dialogs, and the one place that
// copies changed preferences into the window's view properties.
Row {
    id: bar

    required property var host
    property var appliedPreferences: ({})
    property int activeMenuIndex: -1
    // A click opened the open menu. One that a slide along the bar opened stays open on the
    // click that usually ends the slide, so the click does not undo the switch.
    property bool menuClicked: false

    readonly property bool wide: host.width >= 1000
    readonly property var menus: [systemMenu, editMenu, appearanceMenu, helpMenu]
    readonly property var menuButtons: [menuButton0, menuButton1, menuButton2, menuButton3]

    objectName: "editorMenus"
    spacing: 2

    function applyPreferences() {
        var result = PreferenceSync.changes(appliedPreferences, Program.editor.preferences.values)
        for (var i = 0; i < result.assignments.length; ++i)
            host[result.assignments[i].property] = result.assignments[i].value
        appliedPreferences = result.snapshot
    }

    function openMenu(index, item, clicked) {
        var menu = menus[index]
        if (activeMenuIndex === index && menu.visible) {
            if (clicked === true && !menuClicked)
                menuClicked = true
            else
                menu.close()
            return
        }
        if (activeMenuIndex >= 0 && activeMenuIndex !== index)
            menus[activeMenuIndex].close()
        activeMenuIndex = index
        menuClicked = clicked === true
        menu.toggleFrom(item)
    }

    function closed(index) {
        if (activeMenuIndex === index)
            activeMenuIndex = -1
    }

    function showHelp(title, body) {
        helpDialog.title = title
        helpText.text = body
        helpDialog.open()
    }

    function aboutText() {
        return "TESK " + Qt.application.version + "\n"
               + qsTr("一个基于 Qt Quick 的桌面视频编辑器。\n工程、素材库、多轨剪辑与音视频预览。")
    }

    Component.onCompleted: applyPreferences()

    Connections {
        target: Program.editor.preferences
        function onChanged() {
            bar.applyPreferences()
        }
    }

    // Sliding along the bar with a menu open opens the menu under the pointer.
    Connections {
        target: Program.editor
        function onEditorPointerMoved(x, y) {
            if (bar.activeMenuIndex < 0 || !bar.menus[bar.activeMenuIndex].visible || !bar.wide)
                return
            for (var i = 0; i < bar.menuButtons.length; ++i) {
                var button = bar.menuButtons[i]
                var point = button.mapFromItem(bar.host.contentItem, x, y)
                if (point.x >= 0 && point.y >= 0 && point.x < button.width && point.y < button.height) {
                    if (i !== bar.activeMenuIndex)
                        bar.openMenu(i, button)
                    return
                }
            }
        }
    }

    component MenuButton: ToolButton {
        id: menuButton

        required property int menuIndex
        required property string label

        objectName: "editorMenuButton-" + menuIndex
        focusPolicy: Qt.NoFocus
        visible: bar.wide
        height: 28
        anchors.verticalCenter: parent.verticalCenter
        text: label + " ⌄"
        font.pixelSize: Tone.px(11)
        contentItem: Text {
            text: menuButton.text
            font: menuButton.font
            color: Tone.textBright
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
        background: Rectangle {
            radius: 5
            color: menuButton.hovered ? Tone.field : "transparent"
        }
        onClicked: bar.openMenu(menuIndex, menuButton, true)
    }

    MenuButton {
        id: menuButton0
        menuIndex: 0
        label: qsTr("系统")
    }

    MenuButton {
        id: menuButton1
        menuIndex: 1
        label: qsTr("编辑")
    }

    MenuButton {
        id: menuButton2
        menuIndex: 2
        label: qsTr("外观")
    }

    MenuButton {
        id: menuButton3
        menuIndex: 3
        label: qsTr("帮助")
    }

    ToolButton {
        id: compactButton
        objectName: "compactEditorMenu"
        focusPolicy: Qt.NoFocus
        visible: !bar.wide
        height: 28
        anchors.verticalCenter: parent.verticalCenter
        text: "☰"
        font.pixelSize: Tone.px(13)
        contentItem: Text {
            text: compactButton.text
            font: compactButton.font
            color: Tone.textBright
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
        background: Rectangle {
            radius: 5
            color: compactButton.hovered ? Tone.field : "transparent"
        }
        onClicked: compactMenu.toggleFrom(compactButton)
    }

    DarkMenu {
        id: compactMenu
        objectName: "compactEditorMenuList"

        readonly property var labels: [qsTr("系统"), qsTr("编辑"), qsTr("外观"), qsTr("帮助")]

        // By index, so a change of language rewrites the entries' texts instead of making them
        // anew; likewise the menus below.
        Instantiator {
            model: compactMenu.labels.length

            delegate: DarkMenuItem {
                required property int index
                objectName: "compactMenuEntry-" + index
                text: compactMenu.labels[index] + " ›"
                // After the compact menu has closed.
                onTriggered: Qt.callLater(bar.openMenu, index, bar)
            }

            onObjectAdded: (index, object) => compactMenu.insertItem(index, object)
            onObjectRemoved: (index, object) => compactMenu.removeItem(object)
        }
    }

    DarkMenu {
        id: systemMenu
        objectName: "editorSystemMenu"
        onClosed: bar.closed(0)

        DarkMenuItem {
            text: qsTr("返回工程目录")
            enabled: !Program.editor.busy
            onTriggered: Program.editor.closeEditor()
        }

        DarkMenuItem {
            text: qsTr("退出 TESK")
            enabled: !Program.editor.busy
            onTriggered: {
                if (Program.editor.closeEditor())
                    Qt.quit()
            }
        }
    }

    DarkMenu {
        id: editMenu
        objectName: "editorEditMenu"
        onClosed: bar.closed(1)

        DarkMenuItem {
            text: qsTr("撤销    Ctrl+Z")
            enabled: Program.editor.canUndo
            onTriggered: Program.editor.undo()
        }

        DarkMenuItem {
            text: qsTr("重做    Ctrl+Shift+Z")
            enabled: Program.editor.canRedo
            onTriggered: Program.editor.redo()
        }

        MenuSeparator {
            contentItem: Rectangle {
                implicitHeight: 1
                color: Tone.controlHover
            }
        }

        DarkMenuItem {
            text: qsTr("复制    Ctrl+C")
            enabled: Program.editor.selectionInfo.count > 0
            onTriggered: Program.editor.selectionAction("copy")
        }

        DarkMenuItem {
            text: qsTr("剪切    Ctrl+X")
            enabled: Program.editor.selectionInfo.count > 0 && !Program.editor.selectionInfo.locked && !Program.editor.busy
            onTriggered: Program.editor.selectionAction("cut")
        }

        DarkMenuItem {
            text: qsTr("粘贴    Ctrl+V")
            enabled: Program.editor.canPasteClips && !Program.editor.busy
            onTriggered: Program.editor.selectionAction("paste")
        }

        DarkMenuItem {
            text: qsTr("删除    Delete")
            enabled: Program.editor.selectionInfo.count > 0 && !Program.editor.selectionInfo.locked && !Program.editor.busy
            onTriggered: Program.editor.selectionAction("delete")
        }
    }

    DarkMenu {
        id: appearanceMenu
        objectName: "editorAppearanceMenu"
        onClosed: bar.closed(2)

        DarkMenu {
            id: layoutMenu
            objectName: "editorLayoutMenu"
            title: qsTr("布局模式")

            readonly property var labels: [qsTr("默认布局"), qsTr("音频创作"), qsTr("竖屏创作（右）"),
                qsTr("竖屏创作（左）"), qsTr("属性调节优先"), qsTr("媒体调节优先")]

            Instantiator {
                model: layoutMenu.labels.length

                delegate: DarkMenuItem {
                    id: layoutEntry

                    required property int index

                    objectName: "layoutPreset-" + index
                    text: layoutMenu.labels[index]
                    checkable: true
                    checked: bar.host.layoutMode === index
                    onTriggered: {
                        bar.host.applyLayout(index, false)
                        // A click toggles the tick; the window's mode decides it.
                        checked = Qt.binding(function() { return bar.host.layoutMode === layoutEntry.index })
                    }
                }

                onObjectAdded: (index, object) => layoutMenu.insertItem(index, object)
                onObjectRemoved: (index, object) => layoutMenu.removeItem(object)
            }

            MenuSeparator {
                contentItem: Rectangle {
                    implicitHeight: 1
                    color: Tone.controlHover
                }
            }

            DarkMenuItem {
                objectName: "resetCurrentLayout"
                text: qsTr("重置当前布局")
                onTriggered: bar.host.applyLayout(bar.host.layoutMode, true)
            }
        }

        DarkMenu {
            id: themeMenu
            objectName: "editorThemeMenu"
            title: qsTr("主题")

            Instantiator {
                model: Program.editor.preferences.availableThemes.length

                delegate: DarkMenuItem {
                    id: themeEntry

                    required property int index
                    readonly property var theme: Program.editor.preferences.availableThemes[index] || ({})

                    objectName: "theme-" + theme.id
                    text: theme.name
                    checkable: true
                    checked: Program.editor.preferences.theme === theme.id
                    onTriggered: {
                        Program.editor.preferences.setValue("theme", theme.id)
                        checked = Qt.binding(function() { return Program.editor.preferences.theme === themeEntry.theme.id })
                    }
                }

                onObjectAdded: (index, object) => themeMenu.insertItem(index, object)
                onObjectRemoved: (index, object) => themeMenu.removeItem(object)
            }
        }

        TimelineColorsMenu {}
    }

    DarkMenu {
        id: helpMenu
        objectName: "editorHelpMenu"
        onClosed: bar.closed(3)

        DarkMenuItem {
            text: qsTr("帮助中心")
            onTriggered: bar.showHelp(text, qsTr("导入：将文件拖入素材库，或点击导入。\n剪辑：将素材拖入时间线，拖动两侧边缘裁剪。\n预览：白色指针定位；黄色预览轴临时查看。\n工程：每分钟检测改动并自动保存，关闭编辑窗口返回工程目录。\n布局：选择预设后可继续拖动模块分隔条调整比例。\n导出：点击右上角导出视频。"))
        }

        DarkMenuItem {
            text: qsTr("意见反馈")
            onTriggered: feedbackDialog.open()
        }

        DarkMenuItem {
            text: qsTr("快速引导")
            onTriggered: bar.showHelp(text, qsTr("1. 导入视频、图片或音乐。\n2. 将素材拖入时间线，可跨轨道排列。\n3. 选中片段，在右侧修改位置、缩放、旋转和音量。\n4. 按空格播放，Ctrl+B 分割选中片段。\n5. 点击导出视频生成作品。"))
        }

        DarkMenuItem {
            text: qsTr("快捷键")
            onTriggered: bar.showHelp(text, qsTr("空格：播放 / 暂停\n← / →：前后移动一帧\nA：选择工具；B：分割工具\nCtrl+B：分割选中片段\nCtrl+C / X / V：复制 / 剪切 / 粘贴\nCtrl+Z / Ctrl+Shift+Z：撤销 / 重做\nDelete / Backspace：删除\nCtrl+滚轮：缩放时间线\nAlt / Shift+滚轮：横向移动\nM：添加标记\nAlt+G：创建复合片段\nAlt+Shift+G：解除复合片段"))
        }

        DarkMenuItem {
            objectName: "editorAboutAction"
            text: qsTr("关于")
            onTriggered: bar.showHelp(text, bar.aboutText())
        }
    }

    DarkDialog {
        id: helpDialog
        objectName: "editorHelpDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        width: Math.min(560, bar.host.width - 36)
        standardButtons: Dialog.Ok

        Item {
            implicitHeight: Math.max(helpText.implicitHeight, 60)

            Image {
                x: 12
                y: 8
                width: 44
                height: 44
                source: "qrc:/brand/tesk.svg"
                sourceSize.width: 88
                sourceSize.height: 88
            }

            Text {
                id: helpText
                objectName: "editorHelpText"
                width: parent.width
                leftPadding: 70
                topPadding: 12
                rightPadding: 12
                bottomPadding: 12
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                color: Tone.color("#d9e3ee")
                font.pixelSize: Tone.px(13)
            }
        }
    }

    DarkDialog {
        id: feedbackDialog
        objectName: "editorFeedbackDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        title: qsTr("意见反馈")
        width: Math.min(560, bar.host.width - 36)
        standardButtons: Dialog.Close

        Column {
            width: parent.width
            spacing: 10

            Text {
                width: parent.width
                wrapMode: Text.Wrap
                text: qsTr("反馈将关联当前登录账户发送到管理系统。")
                color: Tone.text
                font.pixelSize: Tone.px(12)
            }

            TextArea {
                id: feedbackText
                objectName: "feedbackText"
                width: parent.width
                height: 180
                wrapMode: TextArea.Wrap
                color: Tone.text
                font.pixelSize: Tone.px(12)
                text: "TESK " + Qt.application.version + qsTr("\n问题描述：\n复现步骤：\n预期结果：\n实际结果：")
                background: Rectangle {
                    radius: 6
                    color: Tone.nightSoft
                    border.color: Tone.lineStrong
                }
                // Filled once; later edits belong to the user.
                Component.onCompleted: text = text
            }

            Text {
                objectName: "feedbackNotice"
                width: parent.width
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                text: Program.editor.account.feedbackNotice
                color: Tone.menuMark
                font.pixelSize: Tone.px(12)
            }

            Row {
                spacing: 8

                InspectorActionButton {
                    objectName: "sendFeedback"
                    text: Program.editor.account.feedbackBusy ? qsTr("正在发送…") : qsTr("发送反馈")
                    enabled: !Program.editor.account.feedbackBusy && feedbackText.text.trim().length > 0
                    onClicked: Program.editor.account.sendFeedback(feedbackText.text)
                }

                InspectorActionButton {
                    objectName: "copyFeedback"
                    text: qsTr("复制反馈内容")
                    onClicked: {
                        feedbackText.selectAll()
                        feedbackText.copy()
                        feedbackText.deselect()
                    }
                }
            }
        }
    }
}
