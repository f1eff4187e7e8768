import QtQuick
import Vokari.Ui

// The start screen for a user who is not signed in: the top bar, the hero column with the demo,
// and the sign-in column. It only reads the window and fires its callbacks; the one state that
// outlives it, the demo's pause, is kept by the window.
Item {
    id: landing
    objectName: "LandingPage"

    // The window whose sign-in states the page shows and whose sign-in callbacks it fires.
    required property MainWindowInterface window
    readonly property AccountState account: window ? window.account : null

    // One-way copies of the window.
    readonly property real page_width: window ? window.width : 0
    readonly property real page_height: window ? window.height : 0
    readonly property bool english_ui: window ? window.shell.english_ui : false
    readonly property bool restoring_sign_in: window ? window.account.restoring_sign_in : false
    readonly property bool google_sign_in_pending: window ? window.account.google_sign_in_pending : false
    readonly property bool phone_login_busy: window ? window.account.phone_login_busy : false
    readonly property int sms_cooldown: window ? window.account.sms_cooldown : 0
    readonly property bool google_sign_in_available: window ? window.account.google_sign_in_available : false
    readonly property bool sms_sign_in_available: window ? window.account.sms_sign_in_available : false
    readonly property string account_notice_text: window ? window.account.account_notice_display : ""
    readonly property bool sign_in_left_on_disk: window ? window.account.sign_in_left_on_disk : false
    readonly property string phone_login_message_text: window ? window.account.phone_login_message_display : ""
    readonly property string settings_file_notice_text: window ? window.setup.settings_file_notice : ""
    readonly property string settings_save_notice_text: window ? window.setup.settings_save_notice : ""
    readonly property bool phone_login_failed: window ? window.account.phone_login_failed : false
    readonly property string google_page_link: window ? window.account_page.google_page_link : ""

    // Demo state; the pause is linked both ways with the window so that it survives a rebuild.
    property bool demo_playing: true
    property int demo_step: 0
    property bool demo_in_person: false
    readonly property alias demo_timer: demo_timer
    // A hidden or minimized window shows no demo: its clock stops and the pause state stays.
    readonly property bool demo_seen: Window.visibility !== Window.Hidden && Window.visibility !== Window.Minimized

    readonly property bool sign_in_busy: google_sign_in_pending || phone_login_busy || restoring_sign_in

    // Frame geometry. Exact boundaries belong to the larger case.
    readonly property bool narrow: page_width < 1024
    readonly property bool extra_wide: page_width >= 1440
    readonly property bool short_window: page_height < 900
    readonly property real top_bar_width: Math.min(page_width, 1600)
    readonly property real top_bar_height: short_window ? 76 : (narrow ? 92 : 108)
    readonly property real top_bar_x: (page_width - top_bar_width) * 0.5
    readonly property real band_width: Math.min(page_width, 1440)
    readonly property real hero_base_x: narrow ? 32 : (extra_wide ? 64 : 48)
    readonly property real column_gap: narrow ? 32 : 64
    readonly property real content_width: band_width - 2 * hero_base_x - column_gap
    readonly property real hero_base_width: narrow ? content_width * 0.5 : content_width * 1.35 / 2.35
    readonly property real sign_in_column_width: content_width - hero_base_width
    readonly property real sign_in_column_x: (page_width - band_width) * 0.5 + hero_base_x + hero_base_width + column_gap
    readonly property real hero_available_height: page_height - top_bar_height - 32

    // The hero column: shrinks to fit a short window, never grows.
    readonly property real hero_width: hero_base_width - (extra_wide ? 32 : 0)
    readonly property real hero_x: hero_base_x + (page_width - band_width) * 0.5
    readonly property real headline_size: narrow ? 32 : Math.min(short_window ? 38 : 48, 0.037 * page_width)
    readonly property real demo_card_y: tagline.y + tagline.height + 20
    readonly property real demo_card_content_height: demo_card.content_height
    readonly property real features_y: demo_card_y + demo_card_content_height + 246.6 + 16
    readonly property real hero_content_height: features_y + 22.4 + 12
    readonly property real hero_scale: Math.min(hero_available_height / hero_content_height, 1)
    readonly property real hero_y: (hero_available_height - hero_scale * hero_content_height) * 0.5 + top_bar_height + 8

    // The language switch names the language it switches to.
    readonly property string language_label: english_ui ? "简体中文" : "English"
    readonly property real language_switch_width: english_ui ? 108 : 103
    readonly property real language_switch_x: top_bar_width - (narrow ? 32 : 48) - language_switch_width

    function toggle_language() {
        window.account_controller.toggle_language()
    }
    function sign_in_with_google() {
        window.account_controller.sign_in_with_google()
    }
    function send_sms_code() {
        window.account_controller.send_sms_code()
    }
    function verify_sms_code() {
        window.account_controller.verify_sms_code()
    }
    function copy_link(link) {
        window.settings_controller.copy_text(link)
    }
    function reopen_link(link) {
        window.account_controller.reopen_page_link(link)
    }
    function cancel_sign_in() {
        window.account_controller.request_sign_in_cancel()
    }
    function choose_meetings() {
        demo_in_person = false
        demo_step = 0
    }
    function choose_in_person() {
        demo_in_person = true
        demo_step = 0
    }
    function toggle_demo() {
        demo_playing = !demo_playing
    }
    function advance_demo() {
        let next = (demo_step + 1) % 6
        if (next < 0)
            next += 6
        demo_step = isFinite(next) ? Math.trunc(next) : 0
    }

    x: 0
    y: 0
    width: page_width
    height: page_height

    Binding {
        target: landing
        property: "demo_playing"
        value: landing.window ? landing.window.account.landing_demo_playing : true
    }
    onDemo_playingChanged: if (window && window.account.landing_demo_playing !== demo_playing) window.account_controller.set_demo_playing(demo_playing)

    // Bound to the flags, so a running timer keeps its phase and a resume starts a full interval.
    Timer {
        id: demo_timer
        objectName: "demo_timer"
        interval: 1800
        repeat: true
        running: landing.demo_playing && landing.demo_seen
        onTriggered: landing.advance_demo()
    }

    Rectangle {
        objectName: "page_background"
        x: 0
        y: 0
        width: landing.page_width
        height: landing.page_height
        color: Theme.landing_background
    }

    Item {
        objectName: "top_bar"
        x: landing.top_bar_x
        y: 0
        width: landing.top_bar_width
        height: landing.top_bar_height

        ProductMark {
            objectName: "app_icon"
            x: landing.narrow ? 32 : 48
            y: (landing.top_bar_height - 36) / 2
        }
        LandingText {
            objectName: "wordmark"
            x: landing.narrow ? 80 : 96
            width: landing.top_bar_width - x
            height: landing.top_bar_height
            text: "Vokari"
            font_size: 24
            medium: true
            letter_spacing: -0.8
            vertical_alignment: Text.AlignVCenter
        }
        Rectangle {
            objectName: "brand_divider"
            x: landing.narrow ? 169 : 185
            y: (landing.top_bar_height - 19.2) / 2
            width: 1
            height: 19.2
            color: Theme.landing_rule
        }
        LandingText {
            objectName: "live_label"
            x: landing.narrow ? 186 : 202
            width: landing.top_bar_width - x
            height: landing.top_bar_height
            text: landing.english_ui ? "LIVE TRANSLATION" : "实时翻译"
            font_size: 12
            color: Theme.landing_text_secondary
            letter_spacing: 1.5
            vertical_alignment: Text.AlignVCenter
        }
        LandingButton {
            objectName: "language_switch"
            x: landing.language_switch_x
            y: (landing.top_bar_height - 44) / 2
            width: landing.language_switch_width
            height: 44
            hover_background: Theme.landing_hover
            icon_name: "globe"
            label: landing.language_label
            onClicked: landing.toggle_language()
        }
    }

    Item {
        id: hero_column
        objectName: "hero_column"
        x: landing.hero_x
        y: landing.hero_y
        width: landing.hero_width
        height: landing.hero_content_height
        scale: landing.hero_scale
        transformOrigin: Item.TopLeft

        Rectangle {
            objectName: "live_dot"
            x: 0
            y: 18
            width: 6
            height: 6
            radius: 3
            color: Theme.accent
        }
        LandingText {
            objectName: "eyebrow"
            x: 14
            y: 12
            width: landing.hero_width - 14
            height: implicitHeight
            text: landing.english_ui ? "VOICE CONNECTS US" : "声音连接你我"
            font_family: "Consolas"
            font_size: 12
            color: Theme.landing_text_accent
            letter_spacing: 1.5
            line_height: 18
        }
        LandingText {
            id: headline_first
            objectName: "headline_first"
            x: 0
            y: 44
            width: landing.hero_width
            height: implicitHeight
            clip: true
            text: landing.english_ui ? "Different languages." : "语言不同，"
            font_size: landing.headline_size
            medium: true
            letter_spacing: -1.5
            line_height: 1.3 * font_size
        }
        LandingText {
            id: headline_second
            objectName: "headline_second"
            x: 0
            y: 44 + headline_first.height
            width: landing.hero_width
            height: implicitHeight
            clip: true
            text: landing.english_ui ? "One conversation." : "对话依然自然。"
            font_size: landing.headline_size
            medium: true
            color: Theme.accent
            letter_spacing: -1.5
            line_height: 1.3 * font_size
        }
        LandingText {
            id: tagline
            objectName: "tagline"
            x: 0
            y: headline_second.y + headline_second.height + 12
            width: Math.min(landing.hero_width, 410.6)
            height: implicitHeight
            text: landing.english_ui ? "Make every word understood.\nTwo-way translation, from meetings to in-person conversations."
                                  : "让每一句话，都被彼此听懂。\n从线上会议到面对面交流，双向翻译随你开口。"
            font_size: landing.short_window ? 14 : 16
            line_height: landing.short_window ? 23 : 28.8
            color: Theme.landing_text_secondary
            wrap: Text.WordWrap
        }
        DemoConversation {
            id: demo_card
            narrow: landing.narrow
            english: landing.english_ui
            step: landing.demo_step
            playing: landing.demo_playing
            in_person: landing.demo_in_person
            onMeetings_chosen: landing.choose_meetings()
            onIn_person_chosen: landing.choose_in_person()
            onPause_toggled: landing.toggle_demo()
            x: 0
            y: landing.demo_card_y
            width: landing.hero_width
        }
        FeatureHighlights {
            page: landing
            x: 0
            y: landing.features_y
            width: landing.hero_width
        }
    }

    Item {
        objectName: "sign_in_column"
        x: landing.sign_in_column_x
        y: landing.top_bar_height + 8
        width: landing.sign_in_column_width
        height: landing.hero_available_height

        Rectangle {
            objectName: "sign_in_column_rule"
            width: 1
            height: landing.hero_available_height
            color: Theme.landing_rule
        }
        Loader {
            active: landing.restoring_sign_in
            sourceComponent: SessionRestoringNotice { page: landing }
        }
        LandingSignInCard {
            page: landing
            account: landing.account
            visible: !landing.restoring_sign_in
        }
    }
}
