import QtQuick
import Vokari.Ui

// The one top-level window: its chrome, the key scopes of the pickers, the main key scope with the
// Escape shortcut, and the 25 layers, each alive exactly while its condition holds. The pages a
// start seldom shows are read from their files when first shown, so a start loads none of their
// types. Its public properties and controllers come from MainWindowInterface (generated from the
// interface table).
MainWindowInterface {
    id: root

    // The size it asks for; start-up fits it, and its minimum, into the screen it opens on.
    width: 1280
    height: 880
    minimumWidth: 980
    minimumHeight: 760
    color: Theme.window_background
    // The title names the page the user is on.
    title: account.sign_in_required ? UiText.pick("Vokari · 登录", "Vokari · Sign in")
         : setup.first_run_wizard_open ? UiText.pick("Vokari · 设置向导", "Vokari · Setup")
         : session.session_mode === WindowEnums.Venue ? UiText.pick("Vokari · 会场口译", "Vokari · Venue interpretation")
         : session.session_mode === WindowEnums.Archive ? UiText.pick("Vokari · 历史记录", "Vokari · History")
         : UiText.pick("Vokari · 会议翻译", "Vokari · Meeting translation")

    // The fixed texts follow the interface language.
    Binding {
        target: UiText
        property: "english"
        value: root.shell.english_ui
    }

    // The key scopes' presses and the Escape shortcut follow these rules.
    WindowKeyRules {
        id: key_rules
        objectName: "window_key_rules"
        window: root
    }

    // The settings page's voice field the voice list last opened from, handed over as it opens.
    VoiceFieldRelay {
        id: settings_voice_field
    }

    SettingsFocusRule {
        id: settings_focus
        window: root
        settings_layer: settings_window_layer
    }

    Connections {
        target: root.navigation
        function onKeys_returned_to_window() { root.take_window_keys() }
    }

    // Where the window's keys go back to: the highest modal dialog that is up, else the main key
    // scope. Nothing behind a modal dialog may take the keyboard while it is up.
    function take_window_keys() {
        // The workspace's layer holds no dialog, so the highest of the others is the window's.
        const dialog = workspace_layer.highest_dialog(-1, true)
        if (dialog)
            dialog.take_focus()
        else
            main_key_scope.forceActiveFocus(Qt.OtherFocusReason)
    }

    // A modal dialog is up and holds the keyboard: whatever hands the keys back to a control
    // behind it (the opener of a list that just closed) leaves them with the dialog.
    function dialog_holds_keys() {
        return workspace_layer.highest_dialog(-1, true) !== null
    }

    // ---- the language and device pickers

    // The device pickers leave the keyboard on the window's picker keys as they open; Tab and
    // Shift+Tab from there go on to the open picker's buttons, never to the window behind it.
    function tab_into_device_picker(event) {
        if (event.key !== Qt.Key_Tab && event.key !== Qt.Key_Backtab)
            return false
        const picker = (capture_picker_layer.item ?? output_picker_layer.item) as ModalPopup
        if (!picker)
            return false
        picker.cycle_focus(event.key === Qt.Key_Backtab || (event.modifiers & Qt.ShiftModifier) ? -1 : 1)
        event.accepted = true
        return true
    }

    // ---- the window's own functions

    function start_cable_detection() {
        root.wizard_controller.start_cable_detection()
    }

    // Keyboard focus to the settings window's fixed element.
    function refocus() {
        settings_focus.refocus()
    }

    // ---- the fixed element tree

    // The pickers' key scopes: zero wide, as high as the window, each enabled while its picker is open.
    FocusScope {
        objectName: "service_picker_keys"
        Component.onCompleted: root.account_controller.service_picker_keys_ready(this)
        width: 0
        height: root.height
        enabled: root.service_page.service_picker_open
        Keys.onPressed: (event) => key_rules.handle_key("service", event)
    }
    FocusScope {
        objectName: "language_picker_keys"
        Component.onCompleted: root.devices_controller.language_keys_ready(this)
        width: 0
        height: root.height
        enabled: root.devices.language_picker_open
        Keys.onPressed: (event) => key_rules.handle_key("language", event)
    }
    FocusScope {
        objectName: "device_picker_keys"
        Component.onCompleted: root.devices_controller.device_keys_ready(this)
        width: 0
        height: root.height
        enabled: root.devices.device_picker_open
        Keys.onPressed: (event) => {
            if (!root.tab_into_device_picker(event))
                key_rules.handle_key("device", event)
        }
    }
    FocusScope {
        objectName: "list_overlay_keys"
        Component.onCompleted: root.devices_controller.list_keys_ready(this)
        width: 0
        height: root.height
        enabled: root.devices.list_overlay_open
        Keys.onPressed: (event) => key_rules.handle_key("list", event)
    }

    // The main key scope: it sees the key presses aimed at the layers before they do.
    FocusScope {
        id: main_key_scope
        objectName: "main_key_scope"
        x: 0
        y: 0
        width: root.width
        height: root.height
        focus: true
        Keys.priority: Keys.BeforeItem
        Keys.onPressed: (event) => key_rules.handle_key("main", event)
        Component.onCompleted: root.navigation.keys_scope_ready(main_key_scope)

        Shortcut {
            objectName: "escape_shortcut"
            sequences: ["Escape"]
            context: Qt.WindowShortcut
            enabled: key_rules.escape_enabled
            onActivated: key_rules.run_escape()
        }

        // The layers, lowest first: a later layer is drawn above an earlier one and gets the
        // pointer first. A layer shown again is a fresh instance. Above the workspace, the
        // layers are popups, drawn in the window's overlay above every item, stacked by their
        // slots. A modal one holds the window's shortcuts while it is up, and Escape there runs
        // the window's order; the region, service, language and device pickers, the tour, the
        // ear-monitor panel, the wizard and the voice list leave them acting.
        WindowLayer {
            id: workspace_layer
            slot: 0
            active: !root.setup.first_run_wizard_open && !root.account.sign_in_required
            sourceComponent: WorkspacePage {
                window: root
                onNode_picker_opening: (opener) => node_picker_layer.opener = opener
                onDevice_picker_opening: (opener) => capture_picker_layer.opener = opener
                onLanguage_picker_opening: (opener) => language_picker_layer.opener = opener
            }
        }
        WindowLayer {
            id: node_picker_layer
            // The row it opens at, handed over by the workspace as the row opens it.
            property Item opener: null
            slot: 1
            active: root.service_page.region_picker_open
            sourceComponent: ServiceNodePicker { window: root; opener: node_picker_layer.opener }
        }
        WindowLayer {
            slot: 2
            active: root.setup.guide_tour_shown
            // It points at the workspace's controls, each step at its own.
            sourceComponent: GuideTour {
                readonly property WorkspacePage workspace: workspace_layer.item as WorkspacePage
                window: root
                targets: workspace ? [workspace.devices_card, workspace.meeting_audio_row, workspace.ear_monitor_button] : []
            }
        }
        WindowLayer {
            slot: 3
            active: root.service_page.service_picker_open
            sourceComponent: ServicePickerDialog { window: root }
        }
        WindowLayer {
            id: language_picker_layer
            // The header's language pair or route sides it opens under, handed over by the workspace.
            property Item opener: null
            slot: 4
            active: root.devices.language_picker_open
            sourceComponent: LanguagePickerOverlay { objectName: "LanguagePickerOverlay"; window: root; opener: language_picker_layer.opener }
        }
        WindowLayer {
            slot: 5
            active: root.devices.ear_monitor_panel_open && root.session.session_mode !== WindowEnums.Venue
            sourceComponent: EarMonitorPanel {
                readonly property WorkspacePage workspace: workspace_layer.item as WorkspacePage
                objectName: "EarMonitorPanel"
                window: root
                button: workspace ? workspace.ear_monitor_button : null
            }
        }
        WindowLayer {
            id: settings_window_layer
            slot: 6
            window_escape_enabled: key_rules.escape_enabled
            onWindow_escape: key_rules.run_escape()
            page_shown: root.settings.settings_visible
            page_file: "SettingsWindow.qml"
            page_properties: ({ window: root, settings_state: root.settings, voice_field_relay: settings_voice_field })
        }
        WindowLayer {
            slot: 7
            page_shown: root.setup.first_run_wizard_open && !root.account.sign_in_required
            page_file: "SetupWizard.qml"
            page_properties: ({ window: root })
        }
        WindowLayer {
            id: capture_picker_layer
            // The selector it opens at, handed over by the workspace as the selector opens it.
            property Item opener: null
            slot: 8
            active: root.devices.device_picker_open && root.devices.device_picker_has_role
            sourceComponent: CaptureSourcePicker { objectName: "CaptureSourcePicker"; window: root; opener: capture_picker_layer.opener }
        }
        WindowLayer {
            id: output_picker_layer
            slot: 9
            active: root.devices.device_picker_open && !root.devices.device_picker_has_role
            sourceComponent: OutputDevicePicker { objectName: "OutputDevicePicker"; window: root }
        }
        WindowLayer {
            id: voice_list_layer
            slot: 10
            active: root.devices.list_overlay_open
            // It drops from the settings' voice field or the console's voice chip that opened it;
            // opened elsewhere it is centred.
            sourceComponent: ListOverlay {
                id: voice_list
                readonly property int kind: root.devices.list_overlay_kind
                readonly property bool hosted: kind >= WindowEnums.HostedPanel
                // Each move of the chip or field or of an item holding it changes its place, and its
                // box is then mapped into the list again.
                readonly property rect voice_anchor: {
                    void voice_opener.rect
                    const opener = voice_opener.item
                    return opener ? opener.mapToItem(voice_list, 0, 0, opener.width, opener.height) : Qt.rect(0, 0, 0, 0)
                }
                readonly property int page: root.settings.settings_page
                rows: root.devices_controller.voice_rows
                current: root.devices.list_overlay_selected
                highlight: root.devices.list_overlay_highlight
                anchored: voice_anchor.width > 0
                          && (hosted
                              || (root.settings.settings_visible
                                  && ((page === WindowEnums.ServicePage && kind === WindowEnums.InSettings)
                                      || (page === WindowEnums.AudioDevicesPage
                                          && (kind === WindowEnums.InSettingsQwen || kind === WindowEnums.InSettingsDoubao)))))
                anchor: anchored ? voice_anchor : Qt.rect(0, 0, 0, 0)
                onChosen: (index) => root.devices_controller.choose_list_row(index)
                onDismissed: root.navigation.close(WindowEnums.VoicePicker)
                readonly property WorkspacePage workspace: workspace_layer.item as WorkspacePage
                // The chip's box is its 32 px row, without the focus ring.
                ItemPlace {
                    id: voice_opener
                    item: voice_list.hosted ? (voice_list.workspace ? voice_list.workspace.hosted_voice_chip : null)
                                            : settings_voice_field.field
                }
            }
        }
        WindowLayer {
            slot: 11
            window_escape_enabled: key_rules.escape_enabled
            onWindow_escape: key_rules.run_escape()
            // The voice pages' switch gates it as it gates them (start-up turns it on).
            active: root.voices.postpaid_voice_confirm_visible && root.voices.qwen_voice_pages_enabled
            sourceComponent: PostpaidVoiceConfirmDialog {
                voice_text: root.voices.postpaid_voice_text
                session_active: root.session.session_active
                onCancel: root.navigation.close(WindowEnums.PostpaidVoiceConfirm)
                onConfirm: root.voices_controller.confirm_postpaid_voice()
            }
        }
        WindowLayer {
            slot: 12
            window_escape_enabled: key_rules.escape_enabled
            onWindow_escape: key_rules.run_escape()
            active: root.voices.voice_library_open && (!root.voices.voice_provider_qwen || root.voices.qwen_voice_pages_enabled)
            sourceComponent: VoiceLibraryPage {
                voices: root.voices
                voices_controller: root.voices_controller
                session_active: root.session.session_active
                creation_page_open: root.voices.reference_reading_active
                training_page_open: root.voices.voice_training_open
                onClose_requested: root.navigation.close(WindowEnums.VoiceQuery)
                onUse_voice: (voice_id, confirmed) => root.voices_controller.use_saved_voice(voice_id, confirmed)
                onPrepare_reference: root.navigation.open_reference_reading()
                onQuery_voice: root.voices_controller.query_voice()
            }
        }
        WindowLayer {
            slot: 13
            window_escape_enabled: key_rules.escape_enabled
            onWindow_escape: key_rules.run_escape()
            active: root.voices.reference_reading_active && (!root.voices.voice_provider_qwen || root.voices.qwen_voice_pages_enabled)
            sourceComponent: VoiceCreationPage {
                voices: root.voices
                session_active: root.session.session_active
                microphone_ready: root.devices.speak_input_ready
                training_open: root.voices.voice_training_open
                onClose_requested: root.navigation.close(WindowEnums.ReferenceReading)
                onToggle_recording: root.voices_controller.toggle_reference_recording()
                onToggle_preview: root.voices_controller.play_reference_audio()
                onImport_file: (file) => root.voices_controller.import_reference_file(file)
                onCopy_script: (text) => root.settings_controller.copy_text(text)
                onContinue_to_training: root.navigation.open_voice_training()
            }
        }
        WindowLayer {
            slot: 14
            window_escape_enabled: key_rules.escape_enabled
            onWindow_escape: key_rules.run_escape()
            active: root.voices.voice_training_open && (!root.voices.voice_provider_qwen || root.voices.qwen_voice_pages_enabled)
            sourceComponent: VoiceTrainingPage {
                voices: root.voices
                voices_controller: root.voices_controller
                session_active: root.session.session_active
                onClose_requested: root.navigation.close(WindowEnums.VoiceCreationDialog)
                onTrain: root.voices_controller.train_voice()
                onQuery_training_status: root.voices_controller.query_training_status()
                onForm_changed: root.voices_controller.preview_new_voice()
                onOpen_library: {
                    root.navigation.close(WindowEnums.VoiceCreationDialog)
                    root.navigation.close(WindowEnums.ReferenceReading)
                    root.voices_controller.refresh_voice_library()
                }
            }
        }
        WindowLayer {
            slot: 15
            window_escape_enabled: key_rules.escape_enabled
            onWindow_escape: key_rules.run_escape()
            page_shown: root.account.low_balance && root.account.signed_in
            page_file: "ApiKeyDialog.qml"
            page_properties: ({ window: root })
        }
        WindowLayer {
            slot: 16
            window_escape_enabled: key_rules.escape_enabled
            onWindow_escape: key_rules.run_escape()
            page_shown: root.setup.meeting_app_setup_available && root.setup.meeting_app_example_open
            page_file: "MeetingAppSetupExample.qml"
            page_properties: ({ window: root })
        }
        WindowLayer {
            slot: 17
            window_escape_enabled: key_rules.escape_enabled
            onWindow_escape: key_rules.run_escape()
            page_shown: root.devices.driver_install_dialog_open
            page_file: "DriverInstallDialog.qml"
            page_properties: ({ window: root })
        }
        WindowLayer {
            slot: 18
            window_escape_enabled: key_rules.escape_enabled
            onWindow_escape: key_rules.run_escape()
            active: root.devices.cable_installing
            sourceComponent: VirtualDeviceInstallOverlay { shell: root.shell }
        }
        WindowLayer {
            slot: 19
            // Not modal: the window's own Escape shortcut acts while it is up.
            active: root.dialogs.delete_record_dialog_open
            sourceComponent: DeleteRecordDialog { window: root }
        }
        WindowLayer {
            slot: 20
            active: root.shell.toast_display_text !== ""
            sourceComponent: ToastBubble { shell: root.shell }
        }
        WindowLayer {
            slot: 21
            window_escape_enabled: key_rules.escape_enabled
            onWindow_escape: key_rules.run_escape()
            active: root.session.session_stopped_visible
            sourceComponent: TranslationStoppedDialog { session: root.session; navigation: root.navigation }
        }
        WindowLayer {
            slot: 22
            window_escape_enabled: key_rules.escape_enabled
            onWindow_escape: key_rules.run_escape()
            page_shown: root.account.sign_in_required || root.account.sign_in_dialog_open
            page_file: "LandingScreen.qml"
            page_properties: ({ window: root })
        }
        WindowLayer {
            slot: 23
            active: root.shell.windows_platform && root.setup.hifi_guide_open
            sourceComponent: HifiCableGuide { window: root; onStart_detection: root.start_cable_detection() }
        }
        WindowLayer {
            slot: 24
            page_shown: root.dialogs.update_available
            page_file: "ClientUpdateDialog.qml"
            page_properties: ({ window: root, dialogs: root.dialogs })
        }
    }
}
