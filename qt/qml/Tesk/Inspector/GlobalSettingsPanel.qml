pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Tesk
import Tesk.Media

// The application-wide preferences, key by key: every control reads `values` and writes through
// `setValue`, which checks and stores the value; a refused value shows the stored one again. The
// page carries its own help hints.
ColumnLayout {
    id: page

    // The editor window, for the layout choice; may be null.
    property var host: null
    readonly property Preferences prefs: Program.editor.preferences
    readonly property var values: prefs.values
    property int currentTab: 0
    property string cacheError: ""
    readonly property var qualityNames: [qsTr("原画"), qsTr("清晰"), qsTr("流畅"), qsTr("低清")]
    readonly property var layoutNames: [qsTr("默认布局"), qsTr("音频创作"), qsTr("竖屏创作（右）"), qsTr("竖屏创作（左）"),
                                        qsTr("属性调节优先"), qsTr("媒体调节优先")]
    readonly property var proxyHeights: [360, 540, 720, 1080]
    readonly property int layoutMode: host ? host.layoutMode : 0

    objectName: "globalSettingsPanel"
    spacing: 12

    function store(key, value) {
        return prefs.setValue(key, value)
    }

    function deviceName(list, id) {
        for (var i = 0; i < list.length; ++i) {
            if (String(list[i].id) === String(id) && String(list[i].id) !== "")
                return String(list[i].name)
        }
        return qsTr("跟随系统默认")
    }

    function themeName() {
        var themes = prefs.availableThemes
        for (var i = 0; i < themes.length; ++i) {
            if (themes[i].id === prefs.theme)
                return String(themes[i].name)
        }
        return ""
    }

    Row {
        id: tabs

        // The tabs' widths with their labels whole. Each tab takes its own and an equal share of
        // the room left over, so a long label takes room from the short ones before it is cut;
        // in a row too narrow for all, each gives up the same share of its width.
        readonly property real wholeWidth: {
            var sum = 0
            for (var i = 0; i < children.length; ++i)
                sum += children[i].implicitWidth
            return sum
        }

        function tabWidth(whole) {
            if (wholeWidth <= 0)
                return width / Math.max(1, tabLabels.count)
            return wholeWidth <= width ? whole + (width - wholeWidth) / tabLabels.count : whole * width / wholeWidth
        }

        objectName: "globalSettingsTabs"
        Layout.fillWidth: true
        Layout.preferredHeight: 28

        Repeater {
            id: tabLabels
            model: [qsTr("常规"), qsTr("音频"), qsTr("媒体缓存"), qsTr("性能"), qsTr("外观")]

            delegate: InspectorTabButton {
                required property int index
                required property string modelData

                objectName: "globalSettingsTab-" + index
                width: tabs.tabWidth(implicitWidth)
                text: modelData
                firstTab: index === 0
                lastTab: index === 4
                checked: index === page.currentTab
                focusPolicy: Qt.NoFocus
                font.pixelSize: Tone.px(10)
                onClicked: page.currentTab = index
            }
        }
    }

    // ---- General ----
    ColumnLayout {
        objectName: "globalSettingsGeneral"
        visible: page.currentTab === 0
        Layout.fillWidth: true
        spacing: 12

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4

            Heading {
                label: qsTr("默认预览画质")
                key: "previewQuality"
            }

            SettingButton {
                id: qualityButton
                objectName: "previewQualityChoice"
                readonly property int quality: Math.max(0, Math.min(3, Math.round(Number(page.values.previewQuality) || 0)))
                text: page.qualityNames[quality] + " ▾"
                onClicked: qualityMenu.toggleFrom(qualityButton)
            }

            ChoiceMenu {
                id: qualityMenu
                objectName: "previewQualityMenu"
                width: Math.max(qualityButton.width, implicitWidth)
                labels: page.qualityNames
                checks: page.qualityNames.map(function(name, index) { return index === qualityButton.quality })
                onChosen: index => page.store("previewQuality", index)
            }
        }

        NumberSetting {
            key: "autosaveMinutes"
            label: qsTr("自动保存间隔")
            minimum: 1
            maximum: 30
            suffix: qsTr("分钟")
        }

        NumberSetting {
            key: "timelineZoom"
            label: qsTr("轨道宽度")
            minimum: 0.00000125
            maximum: 600
            factor: 1.25
            step: 0
            decimals: 2
            suffix: "%"
        }

        NumberSetting {
            key: "trackHeightScale"
            label: qsTr("轨道高度")
            minimum: 75
            maximum: 180
            factor: 100
            suffix: "%"
        }

        NumberSetting {
            key: "waveformRatio"
            label: qsTr("视频波形占比")
            minimum: 0
            maximum: 100
            suffix: "%"
        }

        NumberSetting {
            key: "horizontalScrollSpeed"
            label: qsTr("横向移动速度")
            minimum: 0.5
            maximum: 24
            step: 0.5
            decimals: 1
            suffix: "×"
        }

        NumberSetting {
            key: "verticalScrollSpeed"
            label: qsTr("纵向移动速度")
            minimum: 0.25
            maximum: 8
            step: 0.25
            decimals: 2
            suffix: "×"
        }
    }

    // ---- Audio ----
    ColumnLayout {
        objectName: "globalSettingsAudio"
        visible: page.currentTab === 1
        Layout.fillWidth: true
        spacing: 12

        DeviceSetting {
            label: qsTr("音频输出设备")
            key: "audioOutput"
            buttonName: "audioOutputDevice"
            devices: page.prefs.outputs
        }

        DeviceSetting {
            label: qsTr("音频输入设备")
            key: "audioInput"
            buttonName: "audioInputDevice"
            devices: page.prefs.inputs
        }

        Note {
            text: qsTr("设备断开时使用系统默认设备。切换输出设备会暂停播放。")
        }
    }

    // ---- Media cache ----
    ColumnLayout {
        objectName: "globalSettingsCache"
        visible: page.currentTab === 2
        Layout.fillWidth: true
        spacing: 12

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4

            Heading {
                label: qsTr("媒体缓存位置")
                key: "cacheDirectory"
            }

            Text {
                objectName: "cachePath"
                Layout.fillWidth: true
                text: page.values.cachePath !== undefined ? String(page.values.cachePath) : ""
                textFormat: Text.PlainText
                wrapMode: Text.WrapAnywhere
                color: Tone.color("#becbd7")
                font.pixelSize: Tone.px(11)
            }
        }

        SettingButton {
            objectName: "changeCacheDirectory"
            text: qsTr("更改存放位置")
            onClicked: folderDialog.open()
        }

        Text {
            objectName: "cacheDirectoryError"
            visible: text !== ""
            Layout.fillWidth: true
            text: page.cacheError
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Tone.errorSoft
            font.pixelSize: Tone.px(11)
        }

        NumberSetting {
            key: "cacheLimitGB"
            label: qsTr("缓存容量上限")
            minimum: 1
            maximum: 1024
            suffix: "GB"
        }

        ToggleSetting {
            key: "autoClear"
            label: qsTr("自动清理闲置缓存")
        }

        NumberSetting {
            key: "cacheDays"
            label: qsTr("缓存保留天数")
            minimum: 1
            maximum: 365
            suffix: qsTr("天")
            enabled: page.values.autoClear === true
            opacity: enabled ? 1 : 0.45
        }

        Text {
            objectName: "cacheSize"
            text: qsTr("当前缓存占用：%1 MB").arg((Number(page.values.cacheBytes || 0) / 1048576).toFixed(1))
            color: Tone.color("#becbd7")
            font.pixelSize: Tone.px(11)
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            SettingButton {
                objectName: "refreshManagedCache"
                text: qsTr("刷新")
                enabled: !page.prefs.cacheBusy
                onClicked: page.prefs.refreshCache()
            }

            SettingButton {
                objectName: "clearManagedCache"
                text: page.prefs.cacheBusy ? qsTr("正在清理…") : qsTr("清除闲置缓存")
                enabled: !page.prefs.cacheBusy && Program.editor.proxyState.busy !== true
                onClicked: page.prefs.clearCache()
            }
        }

        Note {
            text: qsTr("仅清理 TESK 管理的缓存，保留当前工程正在使用的代理。原始素材和工程文件不会删除。")
        }
    }

    // ---- Performance ----
    ColumnLayout {
        objectName: "globalSettingsPerformance"
        visible: page.currentTab === 3
        Layout.fillWidth: true
        spacing: 12

        ToggleSetting {
            key: "hardwareEncoding"
            label: qsTr("硬件加速编码")
        }

        Note {
            objectName: "encoderStatus"
            text: page.values.encoderProbing === true ? qsTr("正在检测编码器…")
                  : qsTr("导出编码器：%1").arg(page.values.hardwareEncoding === true ? String(page.values.encoder || "")
                                                                                     : "libx264")
        }

        ToggleSetting {
            key: "gpuUi"
            label: qsTr("使用 GPU 绘制界面")
        }

        Note {
            objectName: "gpuUiNote"
            text: qsTr("更改后重启生效")
                  + ((page.values.gpuUi === true) !== (page.values.gpuUiActive !== false) ? qsTr(" · 等待重启") : "")
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4

            Heading {
                label: qsTr("默认代理分辨率")
                key: "proxy"
            }

            SettingButton {
                id: proxyButton
                objectName: "defaultProxyHeight"
                readonly property int stored: Number(page.values.defaultProxyHeight) || 720
                text: stored + "p ▾"
                onClicked: proxyMenu.toggleFrom(proxyButton)
            }

            ChoiceMenu {
                id: proxyMenu
                objectName: "defaultProxyHeightMenu"
                width: Math.max(proxyButton.width, implicitWidth)
                labels: page.proxyHeights.map(function(height) { return height + "p" })
                checks: page.proxyHeights.map(function(height) { return height === proxyButton.stored })
                onChosen: index => page.store("defaultProxyHeight", page.proxyHeights[index])
            }
        }
    }

    // ---- Appearance ----
    ColumnLayout {
        objectName: "globalSettingsAppearance"
        visible: page.currentTab === 4
        Layout.fillWidth: true
        spacing: 10

        NumberSetting {
            objectName: "settingsFontPercent"
            key: "fontPercent"
            label: qsTr("界面字体大小")
            minimum: 80
            maximum: 130
            suffix: "%"
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4

            Heading {
                label: qsTr("主题")
            }

            SettingButton {
                id: themeButton
                objectName: "settingsThemeChoice"
                text: page.themeName() + " ▾"
                onClicked: themeMenu.toggleFrom(themeButton)
            }

            ChoiceMenu {
                id: themeMenu
                objectName: "settingsThemeMenu"
                width: Math.max(themeButton.width, implicitWidth)
                labels: page.prefs.availableThemes.map(function(theme) { return String(theme.name) })
                checks: page.prefs.availableThemes.map(function(theme) { return theme.id === page.prefs.theme })
                onChosen: index => page.store("theme", page.prefs.availableThemes[index].id)
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4

            Heading {
                label: qsTr("布局模式")
            }

            SettingButton {
                id: layoutButton
                objectName: "settingsLayoutChoice"
                enabled: page.host !== null
                text: (page.layoutNames[page.layoutMode] || page.layoutNames[0]) + " ▾"
                onClicked: layoutMenu.toggleFrom(layoutButton)
            }

            ChoiceMenu {
                id: layoutMenu
                objectName: "settingsLayoutMenu"
                width: Math.max(layoutButton.width, implicitWidth)
                labels: page.layoutNames
                checks: page.layoutNames.map(function(name, index) { return index === page.layoutMode })
                onChosen: index => {
                    if (page.host)
                        page.host.applyLayout(index, false)
                }
            }
        }

        SettingButton {
            objectName: "settingsResetLayout"
            enabled: page.host !== null
            text: qsTr("重置当前布局")
            onClicked: page.host.applyLayout(page.host.layoutMode, true)
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4

            Heading {
                label: qsTr("素材默认颜色")
            }

            SettingButton {
                id: colorsButton
                objectName: "settingsTimelineColors"
                text: qsTr("素材默认颜色") + " ▾"
                onClicked: colorsMenu.toggleFrom(colorsButton)
            }

            TimelineColorsMenu {
                id: colorsMenu
            }
        }
    }

    DarkFolderDialog {
        id: folderDialog
        objectName: "cacheFolderDialog"
        title: qsTr("选择媒体缓存目录")
        onAccepted: page.chooseCacheFolder(selectedFolder)
    }

    function chooseCacheFolder(folder) {
        if (!prefs.setCacheDirectory(folder))
            cacheError = qsTr("无法使用此目录，请选择可写的空缓存位置。")
        else
            cacheError = ""
    }

    component SettingButton: Button {
        id: settingButton

        Layout.fillWidth: true
        implicitHeight: 28
        focusPolicy: Qt.NoFocus
        hoverEnabled: true
        font.pixelSize: Tone.px(11)

        contentItem: Text {
            text: settingButton.text
            font: settingButton.font
            textFormat: Text.PlainText
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            color: settingButton.enabled ? Tone.textSoft : Tone.labelDisabled
        }

        background: Rectangle {
            radius: 6
            color: settingButton.hovered ? Tone.rowHover : Tone.color("#29333e")
            border.color: Tone.color("#4a5b6c")
        }
    }

    component Heading: RowLayout {
        id: heading

        property string label: ""
        property string key: ""

        Layout.fillWidth: true
        spacing: 4

        Text {
            Layout.fillWidth: true
            text: heading.label
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Tone.groupLabel
            font.pixelSize: Tone.px(11)
        }

        HelpHint {
            helpKey: heading.key
            label: heading.label
        }
    }

    component Note: Text {
        Layout.fillWidth: true
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Tone.color("#8b9aaa")
        font.pixelSize: Tone.px(10)
    }

    component SettingsSlider: Slider {
        id: settingsSlider

        implicitHeight: 24
        focusPolicy: Qt.NoFocus

        background: Rectangle {
            x: settingsSlider.leftPadding
            y: settingsSlider.topPadding + (settingsSlider.availableHeight - height) / 2
            implicitWidth: 150
            width: settingsSlider.availableWidth
            height: 4
            radius: 2
            color: Tone.color("#3e4a57")

            // From the reading side to the handle: the left anchor mirrors with the slider.
            Rectangle {
                anchors.left: parent.left
                width: settingsSlider.position * parent.width
                height: parent.height
                radius: 2
                color: Tone.color("#83c5a9")
            }
        }

        handle: Rectangle {
            x: settingsSlider.leftPadding + settingsSlider.visualPosition * (settingsSlider.availableWidth - width)
            y: settingsSlider.topPadding + (settingsSlider.availableHeight - height) / 2
            width: 12
            height: 12
            radius: 6
            color: settingsSlider.pressed ? Tone.color("#bcf4dc") : Tone.color("#8ebdaa")
            border.color: Tone.color("#d3e5dc")
        }
    }

    component NumberSetting: ColumnLayout {
        id: setting

        property string key: ""
        property string label: ""
        property real minimum: 0
        property real maximum: 100
        property string suffix: ""
        property real step: 1
        property int decimals: 0
        property real factor: 1
        readonly property real shown: {
            var stored = page.values[key]
            return (stored === undefined || stored === null ? minimum : Number(stored)) * factor
        }

        Layout.fillWidth: true
        spacing: 4

        Heading {
            label: setting.label
            key: setting.key
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 6

            SettingsSlider {
                objectName: "preference-" + setting.key + "-slider"
                Layout.fillWidth: true
                Layout.preferredWidth: 150
                from: setting.minimum
                to: setting.maximum
                stepSize: setting.step
                snapMode: setting.step > 0 ? Slider.SnapAlways : Slider.NoSnap
                value: setting.shown
                onMoved: page.store(setting.key, value / setting.factor)
            }

            NumberControl {
                objectName: "preference-" + setting.key
                Layout.fillWidth: false
                Layout.preferredWidth: 64
                showSlider: false
                from: setting.minimum
                to: setting.maximum
                decimals: setting.decimals
                inputValue: setting.shown
                onValueModified: page.store(setting.key, value / setting.factor)
            }

            Text {
                text: setting.suffix
                color: Tone.color("#8e9cac")
                font.pixelSize: Tone.px(10)
            }
        }
    }

    component ToggleSetting: RowLayout {
        id: toggle

        property string key: ""
        property string label: ""
        readonly property bool stored: page.values[key] === true

        Layout.fillWidth: true
        spacing: 4

        PanelSwitch {
            objectName: "preference-" + toggle.key
            Layout.fillWidth: true
            text: toggle.label
            checked: toggle.stored
            onToggled: {
                page.store(toggle.key, checked)
                checked = Qt.binding(function() { return toggle.stored })
            }
        }

        HelpHint {
            helpKey: toggle.key
            label: toggle.label
        }
    }

    component DeviceSetting: ColumnLayout {
        id: device

        property string label: ""
        property string key: ""
        property string buttonName: ""
        property var devices: []
        readonly property string stored: page.values[key] !== undefined ? String(page.values[key]) : ""

        Layout.fillWidth: true
        spacing: 4

        Heading {
            label: device.label
            key: device.key
        }

        SettingButton {
            id: deviceButton
            objectName: device.buttonName
            text: page.deviceName(device.devices, device.stored) + " ▾"
            onClicked: deviceMenu.toggleFrom(deviceButton)
        }

        ChoiceMenu {
            id: deviceMenu
            objectName: device.buttonName + "Menu"
            width: Math.max(deviceButton.width, implicitWidth)
            labels: device.devices.map(function(entry) {
                return String(entry.id) === "" ? qsTr("跟随系统默认") : String(entry.name)
            })
            checks: device.devices.map(function(entry) { return String(entry.id) === device.stored })
            onChosen: index => page.store(device.key, device.devices[index].id)
        }
    }
}
