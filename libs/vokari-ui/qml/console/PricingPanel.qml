import QtQuick
import Vokari.Ui

// The managed service's figures on the service card: the balance, the model's price per minute
// and how long the balance lasts. The texts come prepared; the strip adds the fixed wording.
Item {
    id: root

    // The balance and price and the session's time left; null before a host hands them in.
    required property AccountState account
    required property SessionState session

    readonly property string balance_text: account ? account.balance_text : ""
    readonly property string price_text: account ? account.price_model_text : ""
    readonly property string duration_text: session ? session.live_price_text : ""

    readonly property color primary: Theme.text
    readonly property color secondary: Theme.text_muted
    readonly property var cells: ConsoleLogic.lay_out_row(width, 16, 16, 12, [[18, 18, 18, 0], [112, 112, 112, 0], [0, 0, -1, 1]])

    implicitWidth: 16 + 18 + 12 + 112 + 12 + 16
    implicitHeight: 51
    height: 51

    component LineText: Text {
        height: 51
        textFormat: Text.PlainText
        verticalAlignment: Text.AlignVCenter
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    CardIcon { x: root.cells[0]; y: 16.5; icon: "wallet" }
    LineText {
        objectName: "balance_title"
        x: root.cells[2]
        width: 112
        text: UiText.pick("余额", "Balance")
        font.pixelSize: 13
        color: root.secondary
        elide: Text.ElideRight
    }
    Flickable {
        objectName: "price_line_view"
        x: root.cells[4]
        width: root.cells[5]
        height: 51
        clip: true
        contentWidth: Math.max(width, line.implicitWidth)
        contentHeight: 51
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds

        Row {
            id: line
            objectName: "price_line"
            height: 51
            spacing: 10

            LineText {
                objectName: "balance_value"
                text: RuntimeTextBridge.translate(root.balance_text, RuntimeTextBridge.revision)
                font.pixelSize: 14
                color: root.primary
            }
            LineText { objectName: "first_dot"; text: "·"; font.pixelSize: 14; color: root.secondary }
            LineText {
                objectName: "rate_title"
                text: UiText.pick("模型单价", "Model rate")
                font.pixelSize: 13
                color: root.secondary
            }
            LineText {
                objectName: "rate_value"
                text: ConsoleLogic.rate_text(root.price_text, UiText.english)
                font.pixelSize: 14
                color: root.primary
            }
            LineText { objectName: "second_dot"; text: "·"; font.pixelSize: 14; color: root.secondary }
            LineText {
                objectName: "duration_title"
                text: UiText.pick("预计时长", "Estimated time")
                font.pixelSize: 13
                color: root.secondary
            }
            LineText {
                objectName: "duration_value"
                text: root.duration_text
                font.pixelSize: 14
                color: root.primary
            }
        }
    }
}
