import QtQuick
import QtQuick.Controls
import Tesk

// The dialog of the dark panel style: a title strip (only with a title), the content and a
// row of standard buttons. The dialog itself connects the button box to accept and reject.
Dialog {
    id: dialog

    padding: 16

    background: Rectangle {
        radius: 10
        color: Tone.panel
        border.color: Tone.lineBright
    }

    header: Rectangle {
        visible: dialog.title.length > 0
        implicitHeight: visible ? 40 : 0
        radius: 10
        color: Tone.fieldHover

        // Square bottom corners: only the top of the strip is rounded.
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: Math.min(parent.radius, parent.height)
            color: parent.color
        }

        Text {
            x: 16
            width: parent.width - 32
            anchors.verticalCenter: parent.verticalCenter
            // Laid out only while shown: a hidden dialog's title would be laid out again at every
            // language switch.
            text: dialog.visible ? dialog.title : ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            color: Tone.text
            font.pixelSize: Tone.px(13)
        }
    }

    footer: DialogButtonBox {
        spacing: 8
        padding: 12
        background: null

        delegate: Button {
            id: footerButton

            implicitHeight: 30
            leftPadding: 16
            rightPadding: 16
            font.pixelSize: Tone.px(12)

            contentItem: Text {
                // The button is shown only while its dialog is (the popup hides its whole item).
                text: footerButton.visible ? footerButton.text : ""
                font: footerButton.font
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                color: footerButton.enabled ? Tone.text : Tone.color("#677380")
            }

            background: Rectangle {
                radius: 6
                color: footerButton.down ? Tone.dialogButtonDown
                                         : footerButton.hovered ? Tone.color("#394650") : Tone.dialogButton
                border.color: footerButton.activeFocus ? Tone.accent : Tone.lineStrong
            }
        }
    }
}
