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
}
