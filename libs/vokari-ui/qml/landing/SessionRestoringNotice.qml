import QtQuick
import Vokari.Ui

// Stands where the sign-in card's middle would be while a stored sign-in is restored.
LandingText {
    id: notice
    property var page: null

    objectName: "SessionRestoringNotice"
    x: page.hero_base_x + 1
    width: page.sign_in_column_width - page.hero_base_x - 1
    height: implicitHeight
    y: (page.hero_available_height - height) / 2
    text: page.english_ui ? "Restoring your session…" : "正在恢复登录状态…"
    color: Theme.landing_text_secondary
    horizontal_alignment: Text.AlignHCenter

    // Why the restore takes long, once it does: the stored sign-in still stands, so the card
    // with its new sign-in stays away.
    LandingText {
        id: reason
        objectName: "restoring_reason"
        y: notice.implicitHeight + 8
        width: notice.width
        height: implicitHeight
        visible: text !== ""
        text: notice.page.account_notice_text === "" ? ""
              : RuntimeTextBridge.translate(notice.page.account_notice_text, RuntimeTextBridge.revision)
        font_size: 14
        color: Theme.landing_text_secondary
        horizontal_alignment: Text.AlignHCenter
        wrap: Text.WordWrap
    }

    // The ways on once the restore says why it waits: ask the service again now, or sign out on
    // this computer; the line beneath says what each does.
    Row {
        id: ways
        objectName: "restoring_ways"
        x: (notice.width - width) / 2
        y: reason.y + reason.height + 16
        spacing: 12
        visible: reason.visible

        LandingButton {
            objectName: "restore_retry_button"
            width: 150
            height: 44
            background: Theme.accent
            hover_background: Theme.landing_brand_hover
            label: notice.page.english_ui ? "Try again now" : "立即重试"
            label_color: Theme.on_accent
            label_medium: true
            onClicked: notice.page.window.account_controller.retry_restore()
        }
        LandingButton {
            objectName: "restore_sign_out_button"
            width: 150
            height: 44
            background: Theme.landing_surface
            hover_background: Theme.landing_background
            border_width: 1
            border_color: Theme.landing_input_border
            label: notice.page.english_ui ? "Sign out" : "退出登录"
            label_medium: true
            onClicked: notice.page.window.account_controller.sign_out_while_restoring()
        }
    }

    LandingText {
        objectName: "restoring_ways_hint"
        y: ways.y + ways.height + 12
        width: notice.width
        height: implicitHeight
        visible: ways.visible
        text: notice.page.english_ui
              ? "Try again now asks the Vokari service once more. Sign out forgets the sign-in stored on this computer and shows the sign-in options."
              : "立即重试：马上再次询问 Vokari 服务。退出登录：清除本机保存的登录状态，并显示登录方式。"
        font_size: 13
        color: Theme.landing_text_secondary
        horizontal_alignment: Text.AlignHCenter
        wrap: Text.WordWrap
    }
}
