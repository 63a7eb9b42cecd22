pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tesk

// The template tab of the text page: five built-in looks in three sections, a click applying a
// look's style keys to the selected text clips; looks can be starred.
ColumnLayout {
    id: panel

    required property InspectorHost host
    readonly property var favourites: (Program.editor.textCatalogFavorites || {}).template || []
    readonly property var sections: [["favorites", qsTr("我的收藏")], ["basic", qsTr("基础")], ["title", qsTr("标题")]]
    readonly property var templates: [
        { id: "0", name: qsTr("经典字幕"), section: "basic",
          style: { textColor: 0xFFFFFF, textBold: true, textFontSize: 56, textStrokeEnabled: true, textStrokeColor: 0,
                   textStrokeSize: 2, textBackgroundEnabled: false, textGlowEnabled: false, textShadowEnabled: false } },
        { id: "1", name: qsTr("黑底白字"), section: "basic",
          style: { textColor: 0xFFFFFF, textStrokeEnabled: false, textBackgroundEnabled: true, textBackgroundColor: 0,
                   textBackgroundOpacity: 80, textBackgroundRadius: 10 } },
        { id: "2", name: qsTr("金色标题"), section: "title",
          style: { textColor: 16767846, textBold: true, textFontSize: 100, textStrokeEnabled: true, textStrokeColor: 4600576,
                   textStrokeSize: 3, textShadowEnabled: true } },
        { id: "3", name: qsTr("霓虹文字"), section: "title",
          style: { textColor: 15724543, textBold: true, textGlowEnabled: true, textGlowColor: 10908395, textGlowStrength: 75,
                   textGlowRange: 20, textStrokeEnabled: false } },
        { id: "4", name: qsTr("便签"), section: "basic",
          style: { textColor: 2105376, textBackgroundEnabled: true, textBackgroundColor: 16773793, textBackgroundOpacity: 100,
                   textBackgroundRadius: 12, textStrokeEnabled: false } }
    ]

    objectName: "textTemplatePanel"
    spacing: 10

    function shown(section) {
        var query = tools.query
        return templates.filter(function(template) {
            var inSection = section === "favorites" ? panel.favourites.indexOf(template.id) >= 0 : template.section === section
            return inSection && (query === "" || template.name.indexOf(query) >= 0)
        })
    }

    function apply(template) {
        if (!Program.editor.setTextProperties(Object.assign({}, template.style)))
            return
        var groups = ["stroke", "background", "glow", "shadow"]
        for (var i = 0; i < groups.length; ++i) {
            if (template.style["text" + groups[i].charAt(0).toUpperCase() + groups[i].substring(1) + "Enabled"] === true)
                host.setSectionOpen("text:" + groups[i], true)
        }
    }

    LibraryTools {
        id: tools
        objectName: "textTemplateTools"
        onExpandAll: value => {
            for (var i = 0; i < panel.sections.length; ++i)
                panel.host.setSectionOpen("template:" + panel.sections[i][0], value)
        }
    }

    Repeater {
        model: panel.sections

        delegate: FoldPanel {
            id: section

            required property var modelData

            objectName: "templateSection-" + modelData[0]
            title: modelData[1]
            expanded: panel.host.sectionStates["template:" + modelData[0]] === true
            onHeaderClicked: panel.host.setSectionOpen("template:" + modelData[0], !expanded)

            Flow {
                id: flow
                Layout.fillWidth: true
                spacing: 6

                Repeater {
                    model: panel.shown(section.modelData[0])

                    delegate: InspectorActionButton {
                        id: templateButton

                        required property var modelData
                        readonly property bool favourite: panel.favourites.indexOf(modelData.id) >= 0

                        objectName: "textTemplate-" + section.modelData[0] + "-" + modelData.id
                        width: Math.max(95, (flow.width - 6) / 2)
                        height: 66
                        text: modelData.name
                        onClicked: panel.apply(modelData)

                        InspectorActionButton {
                            objectName: "textTemplateStar-" + section.modelData[0] + "-" + templateButton.modelData.id
                            anchors.top: parent.top
                            anchors.right: parent.right
                            width: 22
                            height: 22
                            padding: 0
                            text: templateButton.favourite ? "★" : "☆"
                            onClicked: Program.editor.toggleTextCatalogFavorite("template", templateButton.modelData.id)
                        }
                    }
                }
            }
        }
    }
}
