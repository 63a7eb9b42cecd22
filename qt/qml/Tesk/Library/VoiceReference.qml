import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Tesk
import "MusicForm.js" as MusicForm

// The reference recording a voice is cloned from: the file, the reading language (narration)
// or the note on what is converted (a clip's own voice), and the user's consent. Consent belongs
// to one recording: every newly chosen file clears it, so it is given again for each.
ColumnLayout {
    id: form

    property bool audioMode: false
    property url reference: ""
    property bool consent: false
    readonly property bool ready: String(reference) !== "" && consent && !Program.editor.busy
    // The languages the narration service reads, by code.
    readonly property var languages: [
        { id: "zh", name: qsTr("中文") }, { id: "zh-TW", name: qsTr("繁体中文") }, { id: "en", name: qsTr("英语") },
        { id: "ja", name: qsTr("日语") }, { id: "ko", name: qsTr("韩语") }, { id: "de", name: qsTr("德语") },
        { id: "fr", name: qsTr("法语") }, { id: "ru", name: qsTr("俄语") }, { id: "pt", name: qsTr("葡萄牙语") },
        { id: "es", name: qsTr("西班牙语") }, { id: "it", name: qsTr("意大利语") }
    ]
    // The interface language when the service reads it, else Chinese.
    property string language: languages.some(function(entry) { return entry.id === Program.i18n.language }) ? Program.i18n.language : "zh"
    readonly property color textColor: Tone.label
    readonly property string fileName: MusicForm.fileName(reference)

    spacing: 10

    // A newly chosen recording always asks for consent again.
    function choose(file) {
        reference = file
        consent = false
    }

    function submit() {
        if (!ready)
            return false
        return Program.editor.cloneVoice(reference, language, audioMode, consent)
    }

    function nativeName(code) {
        return MusicForm.nativeName(Qt.locale(code), code)
    }

    Text {
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        text: qsTr("选择一段清晰、无伴奏的单人录音，至少 3 秒。提交时上传前 15 秒，用于本次合成。")
        color: form.textColor
        font.pixelSize: Tone.px(11)
    }

    InspectorActionButton {
        objectName: "chooseVoiceReference"
        Layout.fillWidth: true
        text: String(form.reference) === "" ? qsTr("选择参考音频") : qsTr("更换参考音频")
        onClicked: referenceDialog.open()
    }

    Text {
        objectName: "voiceReferenceName"
        visible: form.fileName !== ""
        Layout.fillWidth: true
        elide: Text.ElideMiddle
        textFormat: Text.PlainText
        text: form.fileName
        color: form.textColor
        font.pixelSize: Tone.px(11)
    }

    InspectorActionButton {
        id: languageButton
        objectName: "voiceReferenceLanguage"
        visible: !form.audioMode
        Layout.fillWidth: true
        text: qsTr("朗读语种") + "    " + form.nativeName(form.language) + " ▾"
        onClicked: languageMenu.toggleFrom(languageButton, 0, languageButton.height)
    }

    ChoiceMenu {
        id: languageMenu
        objectName: "voiceReferenceLanguageMenu"
        labels: form.languages.map(function(entry) { return form.nativeName(entry.id) })
        checks: form.languages.map(function(entry) { return entry.id === form.language })
        onChosen: index => form.language = form.languages[index].id
    }

    Text {
        visible: form.audioMode
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        text: qsTr("上传所选片段的声音进行音色转换，保留原对白节奏。建议使用干净的单人语音，背景音乐也可能受影响。使用一次朗读额度。")
        color: form.textColor
        font.pixelSize: Tone.px(11)
    }

    CheckBox {
        id: consentBox
        objectName: "voiceReferenceConsent"
        Layout.fillWidth: true
        checked: form.consent
        padding: 0
        spacing: 8
        font.pixelSize: Tone.px(11)
        onClicked: form.consent = checked

        indicator: Rectangle {
            x: 0
            anchors.verticalCenter: parent.verticalCenter
            width: 16
            height: 16
            radius: 5
            color: consentBox.checked ? Tone.accent : Tone.color("#202832")
            border.color: consentBox.hovered || consentBox.checked || consentBox.visualFocus ? Tone.accent
                                                                                            : Tone.color("#748594")

            Text {
                anchors.centerIn: parent
                visible: consentBox.checked
                text: "✓"
                font.bold: true
                font.pixelSize: Tone.px(12)
                color: Tone.color("#122b24")
            }
        }

        contentItem: Text {
            leftPadding: 16 + consentBox.spacing
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.Wrap
            text: qsTr("确认使用本人声音或已取得声音使用授权")
            font: consentBox.font
            color: form.textColor
        }
    }

    InspectorActionButton {
        objectName: "startVoiceConversion"
        visible: form.audioMode
        enabled: form.ready
        Layout.fillWidth: true
        text: qsTr("开始换音色")
        onClicked: form.submit()
    }

    DarkFileDialog {
        id: referenceDialog
        objectName: "voiceReferenceDialog"
        title: qsTr("选择参考音频")
        fileMode: FileDialog.OpenFile
        nameFilters: [qsTr("音频文件 (*.wav *.mp3 *.m4a *.aac *.flac *.ogg *.opus *.wma)")]
        // Only a local file goes to the editor, which reads it through its own file checks.
        onAccepted: {
            if (String(selectedFile).indexOf("file:") === 0)
                form.choose(selectedFile)
        }
    }
}
