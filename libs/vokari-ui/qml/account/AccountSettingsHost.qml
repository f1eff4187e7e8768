import QtQuick
import Vokari.Ui

// The account page as the settings window hosts it: its inputs bound to the window's states
// (the application's texts in the interface language) and its signals answered by the window's
// callbacks or, for the two that change the page, by the settings page number.
Item {
    id: host

    // The window whose account states the page shows and whose callbacks its signals fire.
    required property MainWindowInterface window
    property bool usage_view: false

    AccountSettingsPage {
        anchors.fill: parent
        usage_view: host.usage_view
        signed_in: host.window.account.signed_in
        sign_in_busy: host.window.account.google_sign_in_pending || host.window.account.google_bind_pending
                      || host.window.account.phone_login_busy
        account_name: host.window.account.account_name
        account_detail_text: host.window.account.account_detail_text
        account_id: host.window.account.account_id
        google_bound: host.window.account.google_bound
        phone_bound: host.window.account.phone_bound
        access_mode: host.window.service_page.access_mode
        translation_running: host.window.session.session_active || host.window.venue.venue_live
        balance_insufficient: host.window.account_page.balance_insufficient
        recharge_link: host.window.account_page.recharge_link
        usage_page_link: host.window.account_page.usage_page_link
        account_notice: RuntimeTextBridge.translate(host.window.account.account_notice, RuntimeTextBridge.revision)
        balance_breakdown_text: RuntimeTextBridge.translate(host.window.account.balance_breakdown_text, RuntimeTextBridge.revision)
        available_balance_text: RuntimeTextBridge.translate(host.window.account.available_balance_text, RuntimeTextBridge.revision)
        usage_records: host.window.history_controller.usage

        onSign_in: host.window.account_controller.open_sign_in()
        onBind_google: host.window.account_controller.bind_google()
        onBind_phone: host.window.account_controller.open_phone_bind()
        onCopy_text: text => host.window.settings_controller.copy_text(text)
        onSign_out: host.window.account_controller.sign_out()
        onSet_service_mode: access => host.window.service_keys.request_service_mode(access)
        onRecharge: {
            host.window.account_controller.open_recharge()
            host.window.account_controller.sync_account()
        }
        onRetry_open_link: host.window.account_controller.reopen_browser()
        onReopen_page_link: link => host.window.account_controller.reopen_page_link(link)
        onOpen_service_settings: host.window.account_controller.show_service_page()
        onOpen_usage_view: host.window.account_controller.open_usage_view()
        onOpen_usage_web_page: host.window.account_controller.open_usage_page()
    }
}
