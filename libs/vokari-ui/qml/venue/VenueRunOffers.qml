import QtQuick
import Vokari.Ui

// What the venue page offers above its set-up: after a run, its record (exported to the Downloads
// folder, opened in the history, or put away); the top-up while the account's start gate already
// knows the balance is short, or after a start the balance refused. Each card shows while the
// venue's state offers it.
Column {
    id: root
    objectName: "VenueRunOffers"

    property MainWindowInterface window: null

    readonly property bool record_offered: window ? window.venue.venue_record_offered && !window.venue.venue_live : false
    readonly property bool balance_short: window ? window.account.start_blocker === WindowEnums.TopUpToStart : false
    readonly property bool top_up_offered: window ? (balance_short || window.venue.venue_top_up_offered) && !window.venue.venue_live : false
    // A recharge page the browser could not open leaves its link for copying on the account page;
    // the reason is said here too, where the user clicked.
    readonly property string recharge_link: window ? window.account_page.recharge_link : ""
    readonly property string top_up_failure: recharge_link !== ""
                                             ? RuntimeTextBridge.translate(window.account.account_notice, RuntimeTextBridge.revision) : ""

    spacing: 12
    height: implicitHeight

    VenueOfferCard {
        objectName: "VenueRecordCard"
        visible: root.record_offered
        width: root.width
        message: UiText.pick("本次会场口译的记录", "This venue run's record")
        failure: root.window ? root.window.venue.venue_record_error_text : ""

        OfferButton {
            objectName: "export_record_button"
            kind: "secondary"
            text: UiText.pick("导出字幕", "Export subtitles")
            onClicked: if (root.window) root.window.venue_controller.export_venue_record()
        }
        OfferButton {
            objectName: "open_history_button"
            kind: "secondary"
            text: UiText.pick("在历史记录中查看", "Open in history")
            onClicked: if (root.window) root.window.venue_controller.open_venue_history()
        }
        OfferButton {
            objectName: "close_record_button"
            kind: "ghost"
            text: UiText.pick("关闭", "Close")
            onClicked: if (root.window) root.window.venue_controller.close_venue_session()
        }
    }

    VenueOfferCard {
        objectName: "VenueTopUpCard"
        visible: root.top_up_offered
        width: root.width
        message: UiText.pick("余额不足，充值后即可开始会场口译", "Your balance is too low. Top up to start venue interpretation")
        failure: root.top_up_failure
        // The link the reason asks to copy, with the copy and the second try beside it.
        detail: root.recharge_link !== "" ? recharge_link_panel : null

        OfferButton {
            objectName: "venue_top_up_button"
            kind: "primary"
            text: UiText.pick("充值", "Top up")
            onClicked: if (root.window) root.window.venue_controller.venue_recharge()
        }
    }

    Component {
        id: recharge_link_panel
        BrowserLinkPanel {
            objectName: "VenueRechargeLinkPanel"
            link: root.recharge_link
            message: ""
            link_label: UiText.pick("充值链接", "Recharge link")
            busy: root.window ? root.window.account.google_sign_in_pending || root.window.account.google_bind_pending
                                || root.window.account.phone_login_busy : false
            onCopy_link: link => { if (root.window) root.window.settings_controller.copy_text(link) }
            onReopen_browser: if (root.window) root.window.account_controller.reopen_browser()
        }
    }
}
