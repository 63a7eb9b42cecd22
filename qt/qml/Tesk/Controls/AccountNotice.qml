import QtQuick
import QtQuick.Layouts
import Tesk

// A notice of the user centre beside the section whose request it answers. Service texts: shown
// as plain text, never as markup; a success in green, a refusal in the warning colour.
Text {
    id: notice

    required property AccountCenterDialog dialog
    required property string section

    Layout.fillWidth: true
    visible: notice.dialog.noticeSection === notice.section && text.length > 0
    text: notice.dialog.account.notice
    textFormat: Text.PlainText
    wrapMode: Text.Wrap
    color: notice.dialog.account.noticeSucceeded ? Tone.positive : Tone.color("#e4bda4")
    font.pixelSize: Tone.px(11)
}
