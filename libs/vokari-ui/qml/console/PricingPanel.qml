import QtQuick
import Vokari.Ui

// The managed service's figures on the service card: the balance, the model's price per minute
// and how long the balance lasts. The texts come prepared; the strip adds the fixed wording and
// registers its three figures' labels and values (0 balance, 1 rate, 2 time) for overlays that
// point at them.
Item {
    id: root

    // The balance and price, the session's time left, and where the figures register; null
    // before a host hands them in.
    required property AccountState account
    required property SessionState session
    required property AnchorItems anchor_items

    readonly property string balance_text: account ? account.balance_text : ""
    readonly property string price_text: account ? account.price_model_text : ""
    readonly property string duration_text: session ? session.live_price_text : ""

    readonly property color primary: Theme.text
    readonly property color secondary: Theme.text_muted
    readonly property var cells: ConsoleLogic.lay_out_row(width, 16, 16, 12, [[18, 18, 18, 0], [112, 112, 112, 0], [0, 0, -1, 1]])
    readonly property var groups: [[balance_title, balance_value], [rate_title, rate_value], [duration_title, duration_value]]

    implicitWidth: 16 + 18 + 12 + 112 + 12 + 16
    implicitHeight: 51
    height: 51

    function update_anchor(row) {
        if (!root || !root.anchor_items)
            return
        root.anchor_items.put("pricing_label_" + row, groups[row][0], row === 0 ? -1 : line_view.height)
        root.anchor_items.put("pricing_value_" + row, groups[row][1], line_view.height)
    }
    function update_anchors() {
        // Moves of the holders may still arrive while the strip is being torn down.
        if (!root || !root.anchor_items)
            return
        for (let row = 0; row < 3; ++row)
            root.update_anchor(row)
    }

    // The figures move in the window whenever the strip or anything holding it moves (rows
    // appearing above it, the console scrolling).
    Component.onCompleted: {
        for (let item = root; item; item = item.parent) {
            item.xChanged.connect(root, root.update_anchors)
            item.yChanged.connect(root, root.update_anchors)
        }
        update_anchors()
    }
    onWidthChanged: update_anchors()

    component LineText: Text {
        height: 51
        textFormat: Text.PlainText
        verticalAlignment: Text.AlignVCenter
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    CardIcon { x: root.cells[0]; y: 16.5; icon: "wallet" }
    LineText {
        id: balance_title
        objectName: "balance_title"
        x: root.cells[2]
        width: 112
        text: UiText.pick("余额", "Balance")
        font.pixelSize: 13
        color: root.secondary
        elide: Text.ElideRight
    }
    Flickable {
        id: line_view
        objectName: "price_line_view"
        x: root.cells[4]
        width: root.cells[5]
        height: 51
        clip: true
        contentWidth: Math.max(width, line.implicitWidth)
        contentHeight: 51
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        onContentXChanged: root.update_anchors()

        Row {
            id: line
            objectName: "price_line"
            height: 51
            spacing: 10

            LineText {
                id: balance_value
                objectName: "balance_value"
                text: RuntimeTextBridge.translate(root.balance_text, RuntimeTextBridge.revision)
                font.pixelSize: 14
                color: root.primary
                onXChanged: root.update_anchor(0)
                onWidthChanged: root.update_anchor(0)
            }
            LineText { objectName: "first_dot"; text: "·"; font.pixelSize: 14; color: root.secondary }
            LineText {
                id: rate_title
                objectName: "rate_title"
                text: UiText.pick("模型单价", "Model rate")
                font.pixelSize: 13
                color: root.secondary
            }
            LineText {
                id: rate_value
                objectName: "rate_value"
                text: ConsoleLogic.rate_text(root.price_text, UiText.english)
                font.pixelSize: 14
                color: root.primary
                onXChanged: root.update_anchor(1)
                onWidthChanged: root.update_anchor(1)
            }
            LineText { objectName: "second_dot"; text: "·"; font.pixelSize: 14; color: root.secondary }
            LineText {
                id: duration_title
                objectName: "duration_title"
                text: UiText.pick("预计时长", "Estimated time")
                font.pixelSize: 13
                color: root.secondary
            }
            LineText {
                id: duration_value
                objectName: "duration_value"
                text: root.duration_text
                font.pixelSize: 14
                color: root.primary
                onXChanged: root.update_anchor(2)
                onWidthChanged: root.update_anchor(2)
            }
        }
    }
}
