// The voice pages on the real window with the voice handlers and the cloning fakes: the library
// lists, uses and refreshes saved voices and keeps its zone Tab order; the Doubao query saves a
// slot's voice; a postpaid voice is used only after the in-page confirmation, which records the
// approval; an imported WAV becomes a Qwen voice through the training page; the training page
// shows each outcome code.
#include "voice_pages_fixture.hpp"
#include "voices/voice_texts.hpp"
#include "vokari/ui/qt_texts.hpp"
#include "vokari/ui/voices_controller.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <unistd.h>

#include <QAbstractItemModel>
#include <QColor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QSet>
#include <QTemporaryDir>
#include <QWheelEvent>

namespace vokari::wiring::page_cases {

using VoicePages = VoicePagesFixture;

Settings two_qwen_voices() {
    Settings s;
    s.qwen_clones = {qwen_voice("vc-one"), qwen_voice("vc-two")};
    return s;
}

SavedDoubaoVoice doubao_voice(DoubaoVoiceSlot slot, std::string speaker, bool approved) {
    return SavedDoubaoVoice{"Host " + speaker, DoubaoClonedVoice{std::move(slot), speaker, DoubaoVoiceState::Ready, 5, std::nullopt},
                            approved};
}

// A fresh window with a Doubao key and one postpaid saved voice, its voice library open; false if
// the voice's row never showed.
bool open_library_with_a_postpaid_voice(VoicePagesFixture& pages) {
    Settings s;
    s.doubao_clones = {doubao_voice(DoubaoVoiceSlot{DoubaoVoiceSlot::Postpaid{"MyVoice01"}}, "S_paid", false)};
    pages.make(s);
    pages.set_keys("dk-doubao", nullptr);
    emit pages.window->devices_controller().voice_library_requested(false);
    return wait_for([&] { return find(*pages.window, "voice_row_0") != nullptr; });
}

// A text field holds the focus in its inner editor.
bool focused(QQuickItem* item) { return item && (item->hasActiveFocus() || item->property("has_focus").toBool()); }

void tab(QQuickItem* page, bool shift) { QMetaObject::invokeMethod(page, "handle_tab", Q_ARG(QVariant, shift)); }

// One Tab press and where it must land: the zone the page records and the element with the focus.
struct Step {
    bool shift;
    int zone;
    const char* focused;
};

// `counter` is the page's record of where the focus is: the library's zone, the training page's slot.
void walk(const ui::MainWindow& w, QQuickItem* page, std::initializer_list<Step> steps, const char* counter = "focus_zone") {
    for (const auto& s : steps) {
        tab(page, s.shift);
        const bool landed = wait_for([&] { return page->property(counter).toInt() == s.zone && focused(find(w, s.focused)); });
        ASSERT_TRUE(landed) << s.focused << ": " << counter << " " << page->property(counter).toInt();
    }
}

// A key press and release delivered to the item with the keyboard focus.
void press(const ui::MainWindow& w, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent down(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(w.window(), &down);
    QKeyEvent up(QEvent::KeyRelease, key, modifiers);
    QCoreApplication::sendEvent(w.window(), &up);
}

TEST_F(VoicePages, LibraryListsUsesAndRefreshesTheSavedVoices) {
    make(two_qwen_voices());
    emit window->devices_controller().voice_library_requested(true);
    ASSERT_TRUE(window->get_voice_library_open());
    ASSERT_TRUE(wait_for([&] { return find(*window, "voice_row_1") != nullptr; }));
    EXPECT_EQ(find(*window, "voice_row_2"), nullptr);
    EXPECT_FALSE(find(*window, "empty_state")->isVisible());
    EXPECT_EQ(text_of(*window, "header_title"), QStringLiteral("千问 · 我的音色"));
    shots(QStringLiteral("library"));

    // Use: the row's button puts the voice in use and the note says so.
    QMetaObject::invokeMethod(find_in(find(*window, "voice_row_1"), QStringLiteral("use_button")), "activate");
    ASSERT_TRUE(wait_for([&] { return settings->lock()->selected_qwen_clone == "vc-two"; }));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->selected_qwen_clone, "vc-two") << "the choice is saved";
    EXPECT_TRUE(wait_for([&] { return text_of(*window, "use_button") != QString(); }));
    EXPECT_TRUE(wait_for([&] {
        return find_in(find(*window, "voice_row_1"), QStringLiteral("use_button"))->property("text").toString() ==
               QStringLiteral("使用中");
    }));
    EXPECT_EQ(state(*window, "voice_library_note").toInt(), static_cast<int>(ui::VoiceLibraryNote::SelectionSaved));

    // Refresh: a voice saved meanwhile shows.
    settings->lock()->qwen_clones.push_back(qwen_voice("vc-three"));
    window->voices_controller().refresh_voice_library();
    EXPECT_TRUE(wait_for([&] { return find(*window, "voice_row_2") != nullptr; }));

    // A session running: the guard shows and the use is refused with its text.
    window->set_session_active(true);
    window->voices_controller().use_saved_voice(QStringLiteral("vc-one"), false);
    EXPECT_EQ(settings->lock()->selected_qwen_clone, "vc-two");
    EXPECT_TRUE(wait_for([&] { return find(*window, "stop_translation_guard")->isVisible(); }));
    window->set_session_active(false);

    // The page's close, as its close button asks for it.
    QMetaObject::invokeMethod(find(*window, "VoiceLibraryPage"), "close_requested");
    EXPECT_TRUE(wait_for([&] { return !window->get_voice_library_open(); }));
}

// The use of a saved voice shows at once while its write is held; a write that fails puts the
// old choice back on the page with the reason.
TEST_F(VoicePages, AUsedVoiceShowsAtOnceAndAFailedWriteTakesItBack) {
    Settings s = two_qwen_voices();
    s.selected_qwen_clone = "vc-one";
    make(s, nullptr, true);
    emit window->devices_controller().voice_library_requested(true);
    ASSERT_TRUE(wait_for([&] { return find(*window, "voice_row_1") != nullptr; }));
    auto use_text = [&](const char* row) { return find_in(find(*window, row), QStringLiteral("use_button"))->property("text").toString(); };
    ASSERT_TRUE(wait_for([&] { return use_text("voice_row_0") == QStringLiteral("使用中"); }));

    window->voices_controller().use_saved_voice(QStringLiteral("vc-two"), false);
    ASSERT_EQ(held_saves.size(), 1u) << "the handler returned with the write still to come";
    EXPECT_EQ(settings->lock()->selected_qwen_clone, "vc-two") << "a start reads the choice at once";
    EXPECT_TRUE(wait_for([&] { return use_text("voice_row_1") == QStringLiteral("使用中"); }));

    auto [snapshot, then] = std::move(held_saves.front());
    EXPECT_EQ(snapshot.selected_qwen_clone, "vc-two");
    then(settings::settings_not_written("disk full"));
    EXPECT_TRUE(wait_for([&] { return state(*window, "voice_query_message").toString() == QStringLiteral("音色设置保存失败，请重试"); }));
    EXPECT_EQ(settings->lock()->selected_qwen_clone, "vc-one");
    EXPECT_TRUE(wait_for([&] { return use_text("voice_row_0") == QStringLiteral("使用中"); }));
    EXPECT_NE(use_text("voice_row_1"), QStringLiteral("使用中"));
}

TEST_F(VoicePages, QwenTabOrderRunsByZones) {
    make(two_qwen_voices());
    emit window->devices_controller().voice_library_requested(true);
    ASSERT_TRUE(wait_for([&] { return find(*window, "voice_row_1") != nullptr; }));
    QQuickItem* page = find(*window, "VoiceLibraryPage");
    EXPECT_EQ(page->property("focus_zone").toInt(), 0) << "the page opens on the close button";
    // close (0) -> rows (3) -> reference button (5) -> close (0), and back.
    walk(*window, page, {{false, 3, "voice_row_0"}, {false, 3, "voice_row_1"}, {false, 5, "reference_button"},
                         {false, 0, "close_button"}, {true, 5, "reference_button"}, {true, 3, "voice_row_1"},
                         {true, 3, "voice_row_0"}, {true, 0, "close_button"}});
}

TEST_F(VoicePages, DoubaoTabOrderTakesTheQueryPanelStopsInSlotOrder) {
    Settings s;
    s.doubao_clones = {doubao_voice(DoubaoVoiceSlot{DoubaoVoiceSlot::Prepaid{"S_one"}}, "S_one", false)};
    make(s);
    set_keys("dk-doubao", nullptr);
    emit window->devices_controller().voice_library_requested(false);
    ASSERT_TRUE(wait_for([&] { return find(*window, "voice_row_0") != nullptr && find(*window, "query_button"); }));
    QQuickItem* page = find(*window, "VoiceLibraryPage");
    EXPECT_EQ(text_of(*window, "header_title"), QStringLiteral("豆包 · 我的音色"));
    // Without a slot text the query button is skipped: switch (1) -> text (2) -> row (4).
    walk(*window, page, {{false, 1, "query_mode"}, {false, 2, "query_slot_field"}, {false, 4, "voice_row_0"},
                         {false, 5, "reference_button"}, {false, 0, "close_button"}});
    window->set_voice_query_slot_text(QStringLiteral("S_one"));
    walk(*window, page, {{false, 1, "query_mode"}, {false, 2, "query_slot_field"}, {false, 3, "query_button"},
                         {false, 4, "voice_row_0"}, {true, 3, "query_button"}, {true, 2, "query_slot_field"},
                         {true, 1, "query_mode"}, {true, 0, "close_button"}});
    shots(QStringLiteral("library-doubao"));
}

// The query panel names its field by the mode, keeps its placeholders in both languages and says
// that a query uploads nothing.
TEST_F(VoicePages, QueryPanelTextsFollowTheModeAndTheLanguage) {
    make(Settings{});
    set_keys("dk-doubao", nullptr);
    emit window->devices_controller().voice_library_requested(false);
    ASSERT_TRUE(wait_for([&] { return find(*window, "query_slot_field") != nullptr; }));
    struct Case {
        bool postpaid, english;
        const char *label, *placeholder, *note;
    };
    const Case cases[] = {
        {false, false, "豆包槽位 ID", "S_…", "这里只查询已有音色，不会上传音频或启用槽位。"},
        {true, false, "豆包自定义名称", "VokariVoice01", "这里只查询已有音色，不会上传音频或启用槽位。"},
        {false, true, "Doubao slot ID", "S_…", "This queries an existing voice without uploading audio or activating a slot."},
        {true, true, "Doubao custom name", "VokariVoice01", "This queries an existing voice without uploading audio or activating a slot."},
    };
    for (const auto& c : cases) {
        window->set_voice_query_postpaid(c.postpaid);
        window->set_english_ui(c.english);
        QQuickItem* field = find(*window, "query_slot_field");
        EXPECT_TRUE(wait_for([&] { return field->property("accessible_label").toString() == QString::fromUtf8(c.label); }))
            << c.label;
        EXPECT_EQ(field->property("placeholder").toString(), QString::fromUtf8(c.placeholder)) << c.label;
        EXPECT_EQ(text_of(*window, "query_note"), QString::fromUtf8(c.note)) << c.label;
    }
}

// A disabled query button says why beneath it, in the words of what is missing: the slot or the
// custom name, by the mode; a missing key is said once, by the page's note above. Once the button
// can act the line goes.
TEST_F(VoicePages, TheQueryButtonSaysWhyItIsDisabled) {
    make(Settings{});
    emit window->devices_controller().voice_library_requested(false);
    ASSERT_TRUE(wait_for([&] { return find(*window, "query_blocked_reason") != nullptr; }));
    QQuickItem* reason = find(*window, "query_blocked_reason");
    const auto says = [&](const char* text) {
        return wait_for([&] { return reason->isVisible() && reason->property("text").toString() == QString::fromUtf8(text); });
    };
    EXPECT_TRUE(wait_for([&] { return find(*window, "local_only_note")->isVisible(); }));
    EXPECT_FALSE(reason->isVisible()) << "the missing key said twice";
    const qreal note_y = find(*window, "query_note")->y();
    set_keys("dk-doubao", nullptr);
    window->set_voice_library_key_ready(true);
    window->set_voice_query_postpaid(true);
    EXPECT_TRUE(says("输入豆包自定义名称后即可查询。")) << reason->property("text").toString().toStdString();
    window->set_english_ui(true);
    window->set_voice_query_postpaid(false);
    EXPECT_TRUE(says("Enter a Doubao slot ID to query it.")) << reason->property("text").toString().toStdString();
    // Spaces alone name no slot: the button stays off and the line still asks for the slot.
    for (const char* blank : {" ", "   ", "\t \t"}) {
        window->set_voice_query_slot_text(QString::fromUtf8(blank));
        window->settle_reactions();
        EXPECT_FALSE(find(*window, "query_button")->isEnabled()) << "blank slot " << testing::PrintToString(blank);
        EXPECT_TRUE(says("Enter a Doubao slot ID to query it.")) << reason->property("text").toString().toStdString();
    }
    window->set_voice_query_slot_text(QStringLiteral(" S_prepaid1 "));
    EXPECT_TRUE(wait_for([&] { return find(*window, "query_button")->isEnabled() && !reason->isVisible(); }));
    window->set_voice_query_slot_text(QStringLiteral("S_prepaid1"));
    EXPECT_TRUE(wait_for([&] { return find(*window, "query_button")->isEnabled() && !reason->isVisible(); }));
    EXPECT_TRUE(wait_for([&] { return find(*window, "query_note")->y() == note_y; })) << "a hidden line takes no room";
}

// The training page without a clip says why it cannot create, and a running translation says
// why on both pages; the creation form's start name is taken whole by typing.
TEST_F(VoicePages, TheVoiceFormsSayWhyTheirButtonsAreDisabled) {
    open_qwen_creation_page();
    ASSERT_NE(find(*window, "VoiceCreationPage"), nullptr);
    EXPECT_FALSE(find(*window, "session_note")->isVisible());
    window->set_session_active(true);
    EXPECT_TRUE(wait_for([&] { return find(*window, "session_note")->isVisible(); }));
    EXPECT_FALSE(find(*window, "import_button")->isEnabled());
    window->set_session_active(false);
    EXPECT_TRUE(wait_for([&] { return !find(*window, "session_note")->isVisible(); }));

    QMetaObject::invokeMethod(find(*window, "continue_button"), "activate");
    ASSERT_TRUE(wait_for([&] { return find(*window, "train_blocked_reason") != nullptr; }));
    QQuickItem* reason = find(*window, "train_blocked_reason");
    EXPECT_FALSE(find(*window, "train_button")->isEnabled());
    EXPECT_TRUE(wait_for([&] { return reason->isVisible() && reason->property("text").toString() == QStringLiteral("请返回并准备可用的参考音频"); }))
        << reason->property("text").toString().toStdString();
    window->set_session_active(true);
    EXPECT_TRUE(wait_for([&] { return reason->property("text").toString() == QStringLiteral("翻译进行中；停止翻译后才能创建音色。"); }));
    window->set_session_active(false);

    // The start name is a value: reached by the keyboard it is selected, so typing replaces it.
    QQuickItem* field = find(*window, "voice_id_field");
    ASSERT_EQ(field->property("text").toString(), QStringLiteral("VokariVoice01"));
    QMetaObject::invokeMethod(field, "focus_input");
    ASSERT_TRUE(wait_for([&] { return focused(field); }));
    for (const char* letter : {"m", "y"}) {
        const int key = Qt::Key_A + (letter[0] - 'a');
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, QString::fromUtf8(letter));
        QCoreApplication::sendEvent(window->window(), &down);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, QString::fromUtf8(letter));
        QCoreApplication::sendEvent(window->window(), &up);
    }
    EXPECT_TRUE(wait_for([&] { return window->get_voice_form_voice_name() == QStringLiteral("my"); }))
        << window->get_voice_form_voice_name().toStdString();
}

TEST_F(VoicePages, DoubaoQuerySavesTheSlotsVoiceAndUsesIt) {
    make(Settings{});
    set_keys("dk-doubao", nullptr);
    doubao.set_slot("S_prepaid1", {4, "S_prepaid1", 10, true});
    emit window->devices_controller().voice_library_requested(false);
    ASSERT_TRUE(wait_for([&] { return find(*window, "query_button") != nullptr; }));
    EXPECT_TRUE(find(*window, "empty_state")->isVisible());
    window->set_voice_query_postpaid(false);
    window->set_voice_query_slot_text(QStringLiteral("S_prepaid1"));
    QMetaObject::invokeMethod(find(*window, "query_button"), "activate");
    EXPECT_TRUE(state(*window, "voice_query_running").toBool()) << "the query runs on its worker";
    ASSERT_TRUE(wait_for([&] { return !state(*window, "voice_query_running").toBool(); }));
    EXPECT_EQ(state(*window, "voice_query_message").toString(), QString());
    ASSERT_TRUE(wait_for([&] { return find(*window, "voice_row_0") != nullptr; }));
    ASSERT_EQ(settings->lock()->doubao_clones.size(), 1u);
    EXPECT_EQ(state(*window, "voice_library_note").toInt(), static_cast<int>(ui::VoiceLibraryNote::Synced))
        << "the slot's voice is saved and usable";
    EXPECT_EQ(state(*window, "voice_creation_result").toInt(), 2) << "the training page reads it as ready";
    // The window's Doubao voice lists (the list overlay's and the settings') take it at once.
    const QStringList ids = state(*window, "doubao_voice_ids").toStringList();
    EXPECT_EQ(ids.size(), 4) << ids.join(u',').toStdString();
    EXPECT_EQ(ids.value(3), QStringLiteral("S_prepaid1"));
    EXPECT_EQ(state(*window, "doubao_voice_options").toStringList().size(), 4);

    window->voices_controller().use_saved_voice(QStringLiteral("S_prepaid1"), false);
    EXPECT_TRUE(wait_for([&] { return settings->lock()->selected_doubao_clone == "S_prepaid1"; }));
}

TEST_F(VoicePages, PostpaidVoiceIsUsedOnlyAfterTheConfirmationWhichRecordsTheApproval) {
    ASSERT_TRUE(open_library_with_a_postpaid_voice(*this));
    QMetaObject::invokeMethod(find_in(find(*window, "voice_row_0"), QStringLiteral("use_button")), "activate");
    ASSERT_TRUE(wait_for([&] { return find(*window, "postpaid_confirm") != nullptr && find(*window, "postpaid_cancel"); }));
    EXPECT_TRUE(settings->lock()->selected_doubao_clone.empty()) << "nothing is used before the yes";
    QQuickItem* page = find(*window, "VoiceLibraryPage");
    EXPECT_TRUE(wait_for([&] { return find(*window, "postpaid_cancel")->hasActiveFocus(); }));
    EXPECT_EQ(page->property("focus_zone").toInt(), 99);
    tab(page, false);
    EXPECT_TRUE(wait_for([&] { return find(*window, "postpaid_confirm_button")->hasActiveFocus(); }));
    tab(page, true);
    EXPECT_TRUE(wait_for([&] { return find(*window, "postpaid_cancel")->hasActiveFocus(); })) << "shift plays no part";
    shots(QStringLiteral("postpaid"));

    QMetaObject::invokeMethod(find(*window, "postpaid_confirm_button"), "activate");
    ASSERT_TRUE(wait_for([&] { return settings->lock()->selected_doubao_clone == "S_paid"; }, 5))
        << state(*window, "voice_query_message").toString().toStdString();
    EXPECT_TRUE(settings->lock()->doubao_clones[0].usage_approved);
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->doubao_clones[0].usage_approved) << "the approval is saved with the choice";
    EXPECT_TRUE(wait_for([&] { return page->property("pending_postpaid_voice_id").toString().isEmpty(); }))
        << "the confirmation closes when done";
}

// The creation page in both languages: its texts, Tab among the buttons that can act (the rules
// skip the disabled ones), and the way to the creation status without a new clip.
TEST_F(VoicePages, CreationPageTextsTabOrderAndTheStatusRoute) {
    open_qwen_creation_page();
    ASSERT_NE(find(*window, "VoiceCreationPage"), nullptr);
    QQuickItem* page = find(*window, "VoiceCreationPage");
    struct Texts {
        bool english;
        const char *title, *copy, *choose, *record, *preview, *next, *consent;
    };
    for (const Texts& t : {Texts{false, "千问 · 参考音频", "复制朗读文本", "选择 WAV 文件", "开始录制", "原音试听",
                                 "创建与训练状态", "请使用本人或已获授权的声音。选择文件、录制和原音试听均在本机处理，关闭此页会释放参考音频。"},
                           Texts{true, "Qwen · Reference audio", "Copy reading text", "Choose WAV file", "Start recording",
                                 "Preview original", "Creation and training status",
                                 "Use your own voice or a voice you have permission to use. File selection, recording and "
                                 "original-audio preview are processed locally. Closing this page releases the reference audio."}}) {
        window->set_english_ui(t.english);
        EXPECT_TRUE(wait_for([&] { return text_of(*window, "creation_title") == QString::fromUtf8(t.title); }));
        EXPECT_EQ(text_of(*window, "copy_script_button"), QString::fromUtf8(t.copy));
        EXPECT_EQ(text_of(*window, "import_button"), QString::fromUtf8(t.choose));
        EXPECT_EQ(text_of(*window, "record_button"), QString::fromUtf8(t.record));
        EXPECT_EQ(text_of(*window, "preview_button"), QString::fromUtf8(t.preview));
        EXPECT_EQ(text_of(*window, "continue_button"), QString::fromUtf8(t.next));
        EXPECT_EQ(text_of(*window, "closing_note_2"), QString::fromUtf8(t.consent));
    }
    // The header closes with a 36 px square icon button, at every window size.
    const auto square_close = [&] {
        QQuickItem* close = find(*window, "view_library_button");
        return close && close->width() == 36 && close->height() == 36;
    };
    EXPECT_TRUE(wait_for(square_close, 5)) << find(*window, "view_library_button")->width();
    window->set_english_ui(false);
    shots(QStringLiteral("creation-fresh"));
    window->window()->resize(QSize(700, 560));
    EXPECT_TRUE(wait_for(square_close, 5)) << find(*window, "view_library_button")->width();
    shots(QStringLiteral("creation-small"));
    window->window()->resize(QSize(1000, 700));

    // No microphone and no clip: only the choose and continue buttons of the footer can act.
    window->set_speak_input_ready(false);
    const auto target = [&](int from, bool backward) {
        QVariant to;
        QMetaObject::invokeMethod(page, "tab_target", Q_RETURN_ARG(QVariant, to), Q_ARG(QVariant, from), Q_ARG(QVariant, backward));
        return to.toInt();
    };
    struct Step {
        int from;
        bool backward;
        int to;
    };
    // 0 return, 1 choose, 2 record, 3 preview, 4 continue, 5 copy.
    for (const Step& k : {Step{0, false, 5}, Step{5, false, 1}, Step{1, false, 4}, Step{4, false, 0}, Step{0, true, 4},
                          Step{4, true, 1}, Step{1, true, 5}, Step{5, true, 0}}) {
        EXPECT_EQ(target(k.from, k.backward), k.to) << k.from << (k.backward ? " back" : " forward");
    }
    window->set_speak_input_ready(true);
    EXPECT_TRUE(wait_for([&] { return target(1, false) == 2; })) << "with a microphone the record button is next";
    EXPECT_EQ(target(4, true), 2) << "the preview button is skipped without a clip";
    // A real Tab from the return button lands on the copy button.
    ASSERT_TRUE(wait_for([&] { return find(*window, "view_library_button")->hasActiveFocus(); }));
    QMetaObject::invokeMethod(find(*window, "view_library_button"), "tab_pressed", Q_ARG(bool, false));
    EXPECT_TRUE(wait_for([&] { return find(*window, "copy_script_button")->hasActiveFocus(); }));

    // Without a clip the continue button leads to the status of earlier creations.
    QMetaObject::invokeMethod(find(*window, "continue_button"), "activate");
    EXPECT_TRUE(wait_for([&] { return find(*window, "VoiceTrainingPage") != nullptr; }));
}

// Real Tab and Shift+Tab presses on the creation card, in the states that leave few buttons able
// to act: while a recording runs, Tab from the copy button goes round to the close button and
// Shift+Tab from it reaches the stop button; while a translation runs only the close and copy
// buttons take the focus, and Shift+Tab from the close button stays on it. Ctrl+Tab is a Tab.
TEST_F(VoicePages, CreationCardTabRingSkipsTheButtonsThatCannotAct) {
    open_qwen_creation_page();
    ASSERT_NE(find(*window, "VoiceCreationPage"), nullptr);
    ASSERT_TRUE(wait_for([&] { return find(*window, "view_library_button")->hasActiveFocus(); }));
    struct Press {
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* focused;
    };
    const auto walk_keys = [&](std::initializer_list<Press> presses) {
        for (const auto& p : presses) {
            press(*window, p.key, p.modifiers);
            ASSERT_TRUE(wait_for([&] { return find(*window, p.focused)->hasActiveFocus(); })) << p.focused;
        }
    };
    window->set_reference_capture_open(true);
    ASSERT_TRUE(wait_for([&] { return !find(*window, "import_button")->isEnabled(); }));
    walk_keys({{Qt::Key_Tab, Qt::NoModifier, "copy_script_button"},
               {Qt::Key_Tab, Qt::NoModifier, "view_library_button"},
               {Qt::Key_Backtab, Qt::ShiftModifier, "record_button"},
               {Qt::Key_Backtab, Qt::ShiftModifier, "view_library_button"},
               {Qt::Key_Tab, Qt::ControlModifier, "copy_script_button"}});
    window->set_reference_capture_open(false);
    window->set_session_active(true);
    ASSERT_TRUE(wait_for([&] { return !find(*window, "continue_button")->isEnabled(); }));
    walk_keys({{Qt::Key_Tab, Qt::NoModifier, "view_library_button"},
               {Qt::Key_Backtab, Qt::ShiftModifier, "view_library_button"},
               {Qt::Key_Tab, Qt::NoModifier, "copy_script_button"},
               {Qt::Key_Backtab, Qt::ShiftModifier, "view_library_button"}});
    window->set_session_active(false);
    ASSERT_TRUE(wait_for([&] { return find(*window, "continue_button")->isEnabled(); }));
    walk_keys({{Qt::Key_Backtab, Qt::ShiftModifier, "continue_button"}});
}

// The creation page hands the focus back to its continue button only after the training page
// has been open, and only while that button can act; before that nothing moves it.
TEST_F(VoicePages, CreationPageTakesTheFocusBackOnlyOnceTheTrainingPageWasOpenAndClosed) {
    open_qwen_creation_page();
    ASSERT_NE(find(*window, "VoiceCreationPage"), nullptr);
    ASSERT_TRUE(wait_for([&] { return find(*window, "view_library_button")->hasActiveFocus(); }));
    window->set_voice_training_open(false);
    window->settle_reactions();
    EXPECT_TRUE(find(*window, "view_library_button")->hasActiveFocus()) << "no training page yet: the focus stays";

    const struct {
        const char* name;
        bool session_active;
        const char* focused_after;
    } rounds[] = {
        {"the continue button can act", false, "continue_button"},
        {"a session runs: the continue button cannot act", true, "view_library_button"},
    };
    for (const auto& r : rounds) {
        SCOPED_TRACE(r.name);
        QMetaObject::invokeMethod(find(*window, "view_library_button"), "forceActiveFocus");
        window->set_voice_training_open(true);
        ASSERT_TRUE(wait_for([&] { return find(*window, "VoiceTrainingPage") != nullptr; }));
        window->set_session_active(r.session_active);
        window->set_voice_training_open(false);
        ASSERT_TRUE(wait_for([&] { return find(*window, "VoiceTrainingPage") == nullptr; }));
        window->settle_reactions();
        EXPECT_TRUE(wait_for([&] { return find(*window, r.focused_after)->hasActiveFocus(); }));
        window->set_session_active(false);
    }
}

TEST_F(VoicePages, ImportedWavBecomesAQwenVoiceThroughTheTrainingPage) {
    open_qwen_creation_page();
    ASSERT_NE(find(*window, "VoiceCreationPage"), nullptr);
    EXPECT_TRUE(wait_for([&] { return !text_of(*window, "reading_script").isEmpty(); })) << "opening starts a reading";
    shots(QStringLiteral("creation"));

    // The Qwen limits are checked before anything is uploaded: 16 kHz and 2 s are refused.
    window->voices_controller().import_reference_audio(QString::fromStdString(tone_file("low-rate", 16000, 5).string()));
    ASSERT_TRUE(wait_for([&] { return state(*window, "reference_state").toInt() == 6; }));
    window->voices_controller().import_reference_audio(QString::fromStdString(tone_file("short", 24000, 2).string()));
    ASSERT_TRUE(wait_for([&] { return state(*window, "reference_state").toInt() == 7; }));
    EXPECT_EQ(text_of(*window, "reference_message"), QStringLiteral("千问参考音频至少需要 3 秒"));

    const auto good = tone_file("good", 24000, 5);
    window->voices_controller().import_reference_audio(QString::fromStdString(good.string()));
    ASSERT_TRUE(wait_for([&] { return state(*window, "reference_clip_held").toBool(); }));
    EXPECT_EQ(state(*window, "reference_state").toInt(), 0);
    EXPECT_TRUE(wait_for([&] { return text_of(*window, "clip_summary").startsWith(QString::fromStdString(good.filename().string())); }));
    shots(QStringLiteral("creation-imported"));

    QMetaObject::invokeMethod(find(*window, "continue_button"), "activate");
    ASSERT_TRUE(wait_for([&] { return find(*window, "VoiceTrainingPage") != nullptr; }));
    shots(QStringLiteral("training"));
    window->set_voice_form_display_name(QStringLiteral("Weekly voice"));
    window->set_voice_form_voice_name(QStringLiteral("weekly01"));
    // A workspace id the settings refused stops the creation before anything is uploaded.
    window->set_workspace_save_state(ui::WorkspaceSaveState::Invalid);
    QMetaObject::invokeMethod(find(*window, "train_button"), "activate");
    ASSERT_TRUE(wait_for([&] { return state(*window, "voice_creation_code").toInt() == 18; }))
        << "code " << state(*window, "voice_creation_code").toInt();
    EXPECT_TRUE(qwen.requests().empty());
    window->set_workspace_save_state(ui::WorkspaceSaveState::Saved);
    QMetaObject::invokeMethod(find(*window, "train_button"), "activate");
    ASSERT_TRUE(wait_for([&] { return state(*window, "voice_creation_result").toInt() == static_cast<int>(ui::VoiceCreationResult::VoiceReady); }, 60))
        << "code " << state(*window, "voice_creation_code").toInt() << " " << state(*window, "voice_creation_status").toString().toStdString();
    ASSERT_EQ(settings->lock()->qwen_clones.size(), 1u);
    EXPECT_EQ(settings->lock()->qwen_clones[0].name, "Weekly voice");
    EXPECT_EQ(qwen.requests().size(), 1u);
}

TEST_F(VoicePages, TrainingPageShowsEachOutcome) {
    make(Settings{});
    window->set_voice_training_open(true);
    ASSERT_TRUE(wait_for([&] { return find(*window, "VoiceTrainingPage") != nullptr; }));
    // Opening the page prepares its form (create_voice); the outcomes below come after it.
    window->settle_reactions();
    // The voice timer republishes the page's record; the codes come from it.
    struct Case {
        int code;
        const char* text;
        const char* button;
        bool button_enabled;
    };
    // No clip is held: only a failed save (4) may be retried without one.
    const Case cases[] = {
        {1, "请先配置当前服务的 API key", "上传并创建音色", false},
        {4, "结果保存失败，请重试保存；不会重复创建音色", "重试保存", true},
        {9, "创建结果未知，不会自动重试。豆包可查询槽位；千问请在服务控制台核对账号记录。", "上传并创建音色", false},
        {13, "请输入显示名称，最多 80 字符，不含控制字符", "上传并创建音色", false},
        {18, "业务空间配置有误，请在千问设置中检查 Space ID 或 API URL；尚未上传音频", "上传并创建音色", false},
    };
    for (const auto& c : cases) {
        wiring->creation_page().step = static_cast<std::uint32_t>(c.code);
        ASSERT_TRUE(wait_for([&] { return text_of(*window, "training_status") == QString::fromUtf8(c.text); }))
            << c.code << " shows \"" << text_of(*window, "training_status").toStdString() << "\" for code "
            << state(*window, "voice_creation_code").toInt();
        EXPECT_EQ(text_of(*window, "train_button"), QString::fromUtf8(c.button)) << c.code;
        EXPECT_EQ(find(*window, "train_button")->isEnabled(), c.button_enabled) << c.code;
    }
    wiring->creation_page().step = 0;
    wiring->creation_page().busy = true;
    EXPECT_TRUE(wait_for([&] { return find(*window, "training_busy_row")->isVisible(); }));
    EXPECT_FALSE(find(*window, "train_button")->isEnabled());
}


// The training page on Doubao: opened from the Doubao library, with the voices' Doubao flag set.
void open_doubao_training(VoicePagesFixture& f) {
    emit f.window->devices_controller().voice_library_requested(false);
    ASSERT_TRUE(wait_for([&] { return f.window->get_voice_library_open() && state(*f.window, "voice_pages_doubao").toBool(); }));
    f.window->set_voice_training_open(true);
    ASSERT_TRUE(wait_for([&] { QQuickItem* b = find(*f.window, "retrain_button");
        return find(*f.window, "VoiceTrainingPage") && b && b->isVisible(); }));
    f.window->settle_reactions();
}

// The Doubao form stays inside its card at the window's sizes, in both languages: every block is
// as wide as the form (the preview field too) and none reaches past the visible area.
TEST_F(VoicePages, DoubaoTrainingFormFitsItsCardAtEveryWindowSize) {
    make(Settings{});
    set_keys("dk-doubao", nullptr);
    open_doubao_training(*this);
    // As the page opened first, then after each change of size and language.
    for (const QSize size : {QSize(1000, 700), QSize(700, 560), QSize(1600, 1000)}) {
        for (const bool english : {false, true}) {
            if (size != QSize(1000, 700) || english) {
                window->window()->resize(size);
                window->set_english_ui(english);
            }
            for (int i = 0; i < 10; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            const auto where = std::to_string(size.width()) + "x" + std::to_string(size.height()) + (english ? " en" : " zh");
            QQuickItem* form = find(*window, "training_form");
            QQuickItem* field = find(*window, "display_name_field");
            ASSERT_TRUE(form && field) << where;
            EXPECT_DOUBLE_EQ(find(*window, "preview_text_field")->width(), field->width()) << where;
            EXPECT_DOUBLE_EQ(find(*window, "retrain_button")->width(), field->width()) << where;
            // The reference language's two options share the row in halves.
            QQuickItem* language = find(*window, "language_switch");
            EXPECT_DOUBLE_EQ(language->width(), find(*window, "language_row")->width()) << where;
            EXPECT_DOUBLE_EQ(find_in(language, QStringLiteral("off_segment"))->width(),
                             find_in(language, QStringLiteral("on_segment"))->width()) << where;
            if (size == QSize(700, 560) && !english) shots(QStringLiteral("training-doubao-small"));
            for (const char* name : {"preview_label", "preview_text_field", "preview_note", "slot_choice", "retrain_button",
                                     "display_name_field", "reference_text_field", "language_switch"}) {
                QQuickItem* item = find(*window, name);
                ASSERT_NE(item, nullptr) << name;
                const QPointF at = item->mapToItem(form, QPointF(0, 0));
                EXPECT_GE(at.x(), 0) << where << " " << name;
                EXPECT_LE(at.x() + item->width(), form->width() + 0.5) << where << " " << name << " is " << item->width() << " wide";
            }
        }
    }
}

// The form's vertical bar: the toolkit's one, shown while there is more of the form.
QQuickItem* vertical_bar(QQuickItem* form) {
    for (QQuickItem* child : form->childItems())
        if (child->inherits("QQuickScrollBar") && child->property("orientation").toInt() == Qt::Vertical) return child;
    return nullptr;
}

// One notch of the wheel, turned down (towards the end of the form) or up, with the pointer on `at`.
// On an X display the notch is the X server's own (xdotool: the pointer moved there, then button 5
// or 4), so it takes the path of a user's wheel, toolkit and input devices included; elsewhere it
// is the window's event as the system would stamp it.
void wheel(const ui::MainWindow& w, QPointF at, bool down) {
    const QPointF global = w.window()->mapToGlobal(at);
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        const std::string command = "xdotool mousemove --sync " + std::to_string(std::lround(global.x())) + " " +
                                    std::to_string(std::lround(global.y())) + " click " + (down ? "5" : "4");
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        return;
    }
    QWheelEvent event(at, global, QPoint(), QPoint(0, down ? -120 : 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // Stamped as the system stamps them, later each time: the view takes its speed from the stamps.
    static const auto began = std::chrono::steady_clock::now();
    static std::uint64_t last = 0;
    last = std::max<std::uint64_t>(last + 1, 1000 + std::chrono::duration_cast<std::chrono::milliseconds>(
                                                        std::chrono::steady_clock::now() - began).count());
    event.setTimestamp(last);
    QCoreApplication::sendEvent(w.window(), &event);
}

// The Doubao form is longer than its card in small windows: the wheel scrolls it wherever the
// pointer rests on it (on its notes, its fields and the slot choice), to its end and back, and
// its bar is in sight meanwhile.
TEST_F(VoicePages, DoubaoTrainingFormScrollsWithTheWheelAndShowsItsBar) {
    make(Settings{});
    set_keys("dk-doubao", nullptr);
    open_doubao_training(*this);
    for (const QSize size : {QSize(700, 560), window->window()->minimumSize()}) {
        for (const bool english : {false, true}) {
            window->window()->resize(size);
            window->set_english_ui(english);
            // On a display the new size comes back from the server (which may not hold the window
            // to its minimum): the pointer goes where the items are drawn once it has.
            const QSize held = size.expandedTo(window->window()->minimumSize());
            ASSERT_TRUE(wait_for([&] { return window->window()->size() == held || window->window()->size() == size; }));
            window->settle_reactions();
            const auto where = std::to_string(size.width()) + "x" + std::to_string(size.height()) + (english ? " en" : " zh");
            QQuickItem* form = find(*window, "training_form");
            ASSERT_NE(form, nullptr) << where;
            auto* flick = form->property("contentItem").value<QQuickItem*>();
            ASSERT_NE(flick, nullptr) << where;
            const auto y = [&] { return flick->property("contentY").toDouble(); };
            const auto at_end = [&] { return flick->property("atYEnd").toBool(); };
            const auto at_top = [&] { return flick->property("atYBeginning").toBool(); };
            ASSERT_GT(flick->property("contentHeight").toDouble(), flick->height()) << where << ": the form fits; nothing to scroll";
            QQuickItem* bar = vertical_bar(form);
            ASSERT_NE(bar, nullptr) << where;
            EXPECT_TRUE(bar->isVisible()) << where;
            EXPECT_LT(bar->property("size").toDouble(), 1.0) << where;

            // One notch, and the form's movement to its end: false when it did not move.
            const auto turn = [&](QPointF at, bool down) {
                const double before = y();
                wheel(*window, at, down);
                const bool moved = wait_for([&] { return y() != before; }, 5);
                wait_for([&] { return !flick->property("moving").toBool(); }, 10);
                return moved;
            };
            // Back at the top, then one notch over each part of the form in sight.
            QMetaObject::invokeMethod(flick, "cancelFlick");
            flick->setProperty("contentY", 0);
            window->settle_reactions();
            for (const char* name : {"provider_notice", "display_name_field", "voice_id_field", "reference_text_field",
                                     "slot_choice", "preview_text_field"}) {
                QQuickItem* item = find(*window, name);
                ASSERT_NE(item, nullptr) << name;
                const QPointF centre = item->mapToItem(form, QPointF(item->width() / 2, std::min(item->height() / 2, 10.0)));
                if (centre.y() < 0 || centre.y() > form->height() - 4 || !item->isVisible()) continue;
                const double before = y();
                if (at_end()) break;
                EXPECT_TRUE(turn(form->mapToScene(centre), true) && y() > before)
                    << where << ": the wheel over " << name << " did not scroll the form";
                // One notch is one 48 px step, as on the window's other pages, or what is left of the form.
                const double left = flick->property("contentHeight").toDouble() - flick->height() - before;
                EXPECT_NEAR(y() - before, std::min(48.0, left), 0.5) << where << " over " << name;
            }
            // Down to the end: the retraining button comes into the card; up again to the top.
            const QPointF middle = form->mapToScene(QPointF(form->width() / 2, form->height() / 2));
            for (int notch = 0; notch < 60 && !at_end(); ++notch) turn(middle, true);
            EXPECT_TRUE(at_end()) << where << " at " << y();
            QQuickItem* retrain = find(*window, "retrain_button");
            ASSERT_NE(retrain, nullptr);
            const QPointF bottom = retrain->mapToItem(form, QPointF(0, retrain->height()));
            EXPECT_LE(bottom.y(), form->height() + 0.5) << where << ": the retraining button stays out of reach";
            for (int notch = 0; notch < 60 && !at_top(); ++notch) turn(middle, false);
            EXPECT_TRUE(at_top()) << where << " at " << y();
        }
    }
}

// The creation card's body moves with the wheel wherever the pointer rests on it (on the
// guidance, the script and the notes).
TEST_F(VoicePages, CreationCardScrollsWithTheWheel) {
    open_qwen_creation_page();
    ASSERT_NE(find(*window, "VoiceCreationPage"), nullptr);
    window->window()->resize(window->window()->minimumSize());
    ASSERT_TRUE(wait_for([&] { return window->window()->size() == window->window()->minimumSize(); }));
    // A held take: its row leaves the body less room, as when a user has recorded.
    ASSERT_TRUE(wait_for([&] { return !text_of(*window, "reading_script").isEmpty(); }));
    window->voices_controller().import_reference_audio(QString::fromStdString(tone_file("held", 24000, 5).string()));
    ASSERT_TRUE(wait_for([&] { return state(*window, "reference_clip_held").toBool(); }));
    // And a refused second file: its message stands below the take's row.
    window->voices_controller().import_reference_audio(QString::fromStdString(tone_file("short", 24000, 2).string()));
    ASSERT_TRUE(wait_for([&] { return state(*window, "reference_state").toInt() == 7; }));
    window->settle_reactions();

    const auto turns = [&](QQuickItem* view, QQuickItem* over, const std::string& where) {
        const auto y = [&] { return view->property("contentY").toDouble(); };
        const double before = y();
        const QPointF centre = over->mapToScene(QPointF(std::min(over->width() / 2, 40.0), std::min(over->height() / 2, 8.0)));
        wheel(*window, centre, true);
        EXPECT_TRUE(wait_for([&] { return y() > before; }, 10)) << where << ": the wheel did not move it";
        (void)wait_for([&] { return !view->property("moving").toBool(); }, 10);
    };
    for (const bool english : {false, true}) {
        window->set_english_ui(english);
        window->settle_reactions();
        const std::string lang = english ? "en" : "zh";
        QQuickItem* body = find(*window, "creation_body");
        ASSERT_NE(body, nullptr);
        auto* flick = body->property("contentItem").value<QQuickItem*>();
        ASSERT_NE(flick, nullptr);
        ASSERT_TRUE(wait_for([&] { return flick->property("contentHeight").toDouble() > flick->height(); }, 10))
            << lang << ": the body fits; nothing to scroll";
        for (const char* name : {"recording_advice", "format_advice", "reading_script", "prefill_note"}) {
            flick->setProperty("contentY", 0);
            window->settle_reactions();
            QQuickItem* item = find(*window, name);
            ASSERT_NE(item, nullptr) << name;
            if (item->mapToItem(flick, QPointF(0, 8)).y() > flick->height()) continue;
            turns(flick, item, lang + " over " + name);
        }
    }
}

// "Choose WAV file" opens the system's file dialog, filtered to PCM16 mono WAV files; what it
// answers goes through the same checks as any import, and a dismissed dialog changes nothing.
TEST_F(VoicePages, ChooseWavFileOpensTheSystemsFileDialog) {
    const auto good = tone_file("dialog-good", 24000, 5);
    const auto short_take = tone_file("dialog-short", 24000, 2);
    const QString good_name = QString::fromStdString(good.filename().string());
    open_qwen_creation_page();
    ASSERT_NE(find(*window, "VoiceCreationPage"), nullptr);
    ASSERT_TRUE(wait_for([&] { return !text_of(*window, "reading_script").isEmpty(); }));
    QObject* page = find(*window, "VoiceCreationPage");
    QObject* dialog = page->findChild<QObject*>(QStringLiteral("file_dialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->property("nameFilters").toStringList(), QStringList{QStringLiteral("PCM16 mono WAV (*.wav)")});
    EXPECT_TRUE(dialog->property("title").toString().isEmpty());
    const auto open_dialog = [&] {
        QMetaObject::invokeMethod(find(*window, "import_button"), "activate");
        return wait_for([&] { return dialog->property("visible").toBool(); });
    };
    const struct {
        const char* name;
        std::optional<std::filesystem::path> chosen;  // none: the dialog is dismissed
        bool held;
        int state;
        QString file;
    } cases[] = {
        {"dismissed before any file", std::nullopt, false, 0, QString()},
        {"a good take", good, true, 0, good_name},
        {"a take too short", short_take, true, 7, good_name},
        {"dismissed with a take held", std::nullopt, true, 7, good_name},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(open_dialog());
        if (c.chosen) {
            // The dialog's answer, as the system's dialog hands it back.
            QMetaObject::invokeMethod(page, "take_chosen_file",
                                      Q_ARG(QVariant, QVariant(QUrl::fromLocalFile(QString::fromStdString(c.chosen->string())))));
            QMetaObject::invokeMethod(dialog, "close");
        } else {
            QMetaObject::invokeMethod(dialog, "reject");
        }
        ASSERT_TRUE(wait_for([&] { return !dialog->property("visible").toBool(); }));
        ASSERT_TRUE(wait_for([&] { return !state(*window, "reference_job_pending").toBool(); }));
        EXPECT_TRUE(wait_for([&] { return state(*window, "reference_clip_held").toBool() == c.held; }));
        EXPECT_TRUE(wait_for([&] { return state(*window, "reference_state").toInt() == c.state; }))
            << state(*window, "reference_state").toInt();
        EXPECT_EQ(state(*window, "reference_file_name").toString(), c.file);
    }
    // A file the dialog names by a remote address is not read.
    QMetaObject::invokeMethod(page, "take_chosen_file", Q_ARG(QVariant, QVariant(QUrl(QStringLiteral("https://example.com/a.wav")))));
    window->settle_reactions();
    EXPECT_EQ(state(*window, "reference_file_name").toString(), good_name);
}

// The words Qt's own file dialog shows: the visible texts under the items opening it added.
QStringList dialog_words(const QList<QQuickItem*>& added) {
    QStringList words;
    std::function<void(QQuickItem*)> walk_items = [&](QQuickItem* item) {
        if (!item->isVisible()) return;
        const QString text = item->property("text").toString();
        if (!text.isEmpty() && !words.contains(text)) words.append(text);
        for (QQuickItem* child : item->childItems()) walk_items(child);
    };
    for (QQuickItem* item : added) walk_items(item);
    return words;
}

// Qt's own file dialog speaks the interface language, and follows a switch while it is open;
// where the system has no translations of Qt, its words stay English and the dialog still works.
TEST_F(VoicePages, TheFileDialogSpeaksTheInterfaceLanguage) {
    open_qwen_creation_page();
    QObject* page = find(*window, "VoiceCreationPage");
    ASSERT_NE(page, nullptr);
    QObject* dialog = page->findChild<QObject*>(QStringLiteral("file_dialog"));
    ASSERT_NE(dialog, nullptr);
    const auto all_items = [&] {
        QSet<QQuickItem*> items;
        std::function<void(QQuickItem*)> gather = [&](QQuickItem* item) {
            items.insert(item);
            for (QQuickItem* child : item->childItems()) gather(child);
        };
        gather(window->window()->contentItem());
        return items;
    };
    const QSet<QQuickItem*> before = all_items();
    QMetaObject::invokeMethod(find(*window, "import_button"), "activate");
    ASSERT_TRUE(wait_for([&] { return dialog->property("visible").toBool(); }));
    // The dialog's own items: those that opening it hung under items already there.
    QList<QQuickItem*> added;
    for (QQuickItem* item : all_items())
        if (!before.contains(item) && before.contains(item->parentItem())) added.append(item);
    ASSERT_FALSE(added.isEmpty()) << "the dialog is not Qt's own";
    const QTemporaryDir no_translations;
    ASSERT_TRUE(no_translations.isValid());
    const struct {
        const char* name;
        bool english;
        bool translations;
        QStringList shown;
        QStringList not_shown;
    } cases[] = {
        {"Chinese", false, true, {"文件类型", "打开", "取消"}, {"Filter", "Open", "Cancel"}},
        {"English", true, true, {"Filter", "Open", "Cancel"}, {"文件类型", "打开", "取消"}},
        {"Chinese without Qt's translations", false, false, {"Filter", "Open", "Cancel"}, {"文件类型", "打开", "取消"}},
        {"Chinese again", false, true, {"文件类型", "打开", "取消"}, {"Filter", "Open", "Cancel"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui::set_qt_translations_folder_for_test(c.translations ? QString() : no_translations.path());
        // Through the other language, so that each case loads its translations afresh.
        window->set_english_ui(!c.english);
        window->settle_reactions();
        window->set_english_ui(c.english);
        window->settle_reactions();
        ASSERT_TRUE(dialog->property("visible").toBool());
        const QStringList words = dialog_words(added);
        for (const QString& word : c.shown) EXPECT_TRUE(words.contains(word)) << word.toStdString() << " in " << words.join(u'|').toStdString();
        for (const QString& word : c.not_shown) EXPECT_FALSE(words.contains(word)) << word.toStdString();
    }
    ui::set_qt_translations_folder_for_test(QString());
    shots(QStringLiteral("file-dialog"));
    QMetaObject::invokeMethod(dialog, "reject");
    EXPECT_TRUE(wait_for([&] { return !dialog->property("visible").toBool(); }));
}

// A press and release of the left button on `at`, as the system delivers a click.
void click_at(const ui::MainWindow& w, QPointF at) {
    const QPointF global = w.window()->mapToGlobal(at);
    for (const auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, at, global, Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w.window(), &event);
    }
}

// Leaving the page with a take held closes it at once, whichever way the user leaves, and the
// take goes with it (the page's notes say so): nothing asks first.
TEST_F(VoicePages, LeavingTheCreationPageWithATakeDropsItAtOnce) {
    const auto good = tone_file("good", 24000, 5);
    for (const char* way : {"close button", "Escape", "backdrop"}) {
        SCOPED_TRACE(way);
        open_qwen_creation_page();
        ASSERT_NE(find(*window, "VoiceCreationPage"), nullptr);
        ASSERT_TRUE(wait_for([&] { return !text_of(*window, "reading_script").isEmpty(); }));
        window->voices_controller().import_reference_audio(QString::fromStdString(good.string()));
        ASSERT_TRUE(wait_for([&] { return state(*window, "reference_clip_held").toBool(); }));
        window->settle_reactions();
        if (std::string_view(way) == "close button") {
            QQuickItem* close = find(*window, "view_library_button");
            click_at(*window, close->mapToScene(QPointF(close->width() / 2, close->height() / 2)));
        } else if (std::string_view(way) == "Escape") {
            window->window()->requestActivate();
            ASSERT_TRUE(wait_for([&] { return window->window()->isActive(); }));
            press(*window, Qt::Key_Escape);
        } else {
            // Beside the card, in the 24 px margin of the window.
            click_at(*window, QPointF(8, 8));
        }
        EXPECT_TRUE(wait_for([&] { return find(*window, "VoiceCreationPage") == nullptr; }));
        EXPECT_FALSE(window->get_reference_reading_active());
        EXPECT_TRUE(wait_for([&] { return !state(*window, "reference_clip_held").toBool(); }));
    }
}

// The in-page postpaid question as a user meets it after a click on a voice's "Use": the keys on
// "Cancel" with its ring shown, Return and Space acting on the ringed button, and Escape answering
// as Cancel. Every answer but the confirm leaves the voice unused and the library up.
TEST_F(VoicePages, PostpaidQuestionOpensRingedOnCancelAndAnswersTheKeys) {
    const struct {
        const char* name;
        bool on_confirm;  // Tab once first, to "Confirm and use"
        int key;
        bool used;
    } cases[] = {{"Return on Cancel", false, Qt::Key_Return, false},
                 {"Space on Cancel", false, Qt::Key_Space, false},
                 {"Escape", false, Qt::Key_Escape, false},
                 {"Escape on Confirm", true, Qt::Key_Escape, false},
                 {"Space on Confirm", true, Qt::Key_Space, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(open_library_with_a_postpaid_voice(*this));
        window->window()->requestActivate();
        ASSERT_TRUE(wait_for([&] { return window->window()->isActive(); }));
        window->settle_reactions();
        QQuickItem* use = find_in(find(*window, "voice_row_0"), QStringLiteral("use_button"));
        click_at(*window, use->mapToScene(QPointF(use->width() / 2, use->height() / 2)));
        ASSERT_TRUE(wait_for([&] { return find(*window, "postpaid_cancel") != nullptr; }));
        QQuickItem* cancel = find(*window, "postpaid_cancel");
        QQuickItem* confirm = find(*window, "postpaid_confirm_button");
        ASSERT_TRUE(wait_for([&] { return cancel->hasActiveFocus(); }));
        EXPECT_TRUE(find_in(cancel, QStringLiteral("focus_ring"))->isVisible()) << "the keys are on Cancel, and it shows";
        if (c.on_confirm) {
            press(*window, Qt::Key_Tab);
            ASSERT_TRUE(wait_for([&] { return confirm->hasActiveFocus(); }));
            EXPECT_TRUE(find_in(confirm, QStringLiteral("focus_ring"))->isVisible());
        }
        press(*window, c.key);
        QQuickItem* page = find(*window, "VoiceLibraryPage");
        ASSERT_NE(page, nullptr) << "the library stays up";
        EXPECT_TRUE(wait_for([&] { return page->property("pending_postpaid_voice_id").toString().isEmpty(); }))
            << "the question is answered";
        if (c.used) {
            EXPECT_TRUE(wait_for([&] { return settings->lock()->selected_doubao_clone == "S_paid"; }, 5));
        } else {
            window->settle_reactions();
            EXPECT_TRUE(settings->lock()->selected_doubao_clone.empty());
        }
        EXPECT_TRUE(window->get_voice_library_open());
    }
}

// At the smallest window the Doubao form's choices answer the mouse where they are drawn, once
// the form is scrolled to them: each option of the two switches and the retraining consent; a
// click on a switch leaves the keyboard on its row, so Tab goes on from there.
TEST_F(VoicePages, DoubaoTrainingChoicesAnswerClicksAtTheSmallestWindow) {
    make(Settings{});
    set_keys("dk-doubao", nullptr);
    open_doubao_training(*this);
    QQuickItem* page = find(*window, "VoiceTrainingPage");
    QQuickItem* form = find(*window, "training_form");
    ASSERT_TRUE(page && form);
    auto* flick = form->property("contentItem").value<QQuickItem*>();
    ASSERT_NE(flick, nullptr);
    struct Case {
        const char* row;      // the row a click leaves the keyboard on
        const char* control;  // the switch or button
        const char* part;     // the option clicked, or null for the button itself
        int slot;             // the row's focus slot; -1: the focus is not looked at
        std::function<bool()> value;
        bool expected;
    };
    const auto postpaid = [&] { return window->get_voice_query_postpaid(); };
    const auto english_audio = [&] { return window->get_voice_form_english(); };
    const auto retrain = [&] { return window->get_voice_form_retrain_confirmed(); };
    const Case cases[] = {
        {"slot_choice", "slot_switch", "off_segment", 6, postpaid, false},
        {"slot_choice", "slot_switch", "on_segment", 6, postpaid, true},
        {"slot_choice", "slot_switch", "off_segment", 6, postpaid, false},
        {"language_row", "language_switch", "on_segment", 3, english_audio, true},
        {"language_row", "language_switch", "off_segment", 3, english_audio, false},
        {"retrain_button", "retrain_button", nullptr, -1, retrain, true},
        {"retrain_button", "retrain_button", nullptr, -1, retrain, false},
    };
    window->window()->resize(window->window()->minimumSize());
    for (const bool english : {false, true}) {
        window->set_english_ui(english);
        window->settle_reactions();
        for (const auto& c : cases) {
            const std::string what = std::string(c.control) + (c.part ? std::string("/") + c.part : std::string()) +
                                     (english ? " en" : " zh");
            QQuickItem* control = find(*window, c.control);
            ASSERT_NE(control, nullptr) << what;
            QQuickItem* target = c.part ? find_in(control, QString::fromLatin1(c.part)) : control;
            ASSERT_NE(target, nullptr) << what;
            // The form scrolled so the target's middle is in the card.
            const double top = target->mapToItem(flick->property("contentItem").value<QQuickItem*>(), QPointF(0, 0)).y();
            const double end = std::max(0.0, flick->property("contentHeight").toDouble() - flick->height());
            flick->setProperty("contentY", std::clamp(top - 40, 0.0, end));
            window->settle_reactions();
            const QPointF middle = target->mapToItem(form, QPointF(target->width() / 2, target->height() / 2));
            ASSERT_TRUE(middle.x() > 0 && middle.x() < form->width() && middle.y() > 0 && middle.y() < form->height())
                << what << " is out of the card at " << middle.x() << "," << middle.y();
            click_at(*window, form->mapToScene(middle));
            EXPECT_TRUE(wait_for([&] { return c.value() == c.expected; }, 5)) << what << " did not answer the click";
            if (c.slot >= 0) {
                EXPECT_TRUE(wait_for([&] { return page->property("focus_slot").toInt() == c.slot; }, 5)) << what;
                EXPECT_TRUE(find(*window, c.row)->hasActiveFocus()) << what;
            }
        }
    }
    // From the clicked slot choice, Tab goes on to the retraining consent.
    click_at(*window, find(*window, "slot_switch")->mapToScene(QPointF(4, 18)));
    ASSERT_TRUE(wait_for([&] { return page->property("focus_slot").toInt() == 6; }, 5));
    press(*window, Qt::Key_Tab);
    EXPECT_TRUE(wait_for([&] { return page->property("focus_slot").toInt() == 7 && find(*window, "retrain_button")->hasActiveFocus(); }));
}

TEST_F(VoicePages, DoubaoTrainingPageShowsTheSlotStateAndItsControlsAct) {
    make(Settings{});
    set_keys("dk-doubao", nullptr);
    open_doubao_training(*this);
    EXPECT_EQ(text_of(*window, "training_title"), QStringLiteral("豆包 · 创建音色"));
    for (const char* name : {"preview_text_field", "preview_note", "slot_choice", "training_query_button"})
        EXPECT_NE(find(*window, name), nullptr) << name;

    // The voice id is a custom name or a slot id, as the slot choice says.
    window->set_voice_query_postpaid(true);
    EXPECT_TRUE(wait_for([&] { return text_of(*window, "voice_id_label") == QStringLiteral("豆包自定义名称"); }));
    window->set_voice_query_postpaid(false);
    EXPECT_TRUE(wait_for([&] { return text_of(*window, "voice_id_label") == QStringLiteral("豆包槽位 ID"); }));
    EXPECT_EQ(find(*window, "voice_id_field")->property("placeholder").toString(), QStringLiteral("S_…"));

    // What is known of the slot's voice: 0 shows no line; a training voice is never submitted again.
    struct StateCase {
        ui::VoiceCreationResult result;
        const char* line;  // null: no line
    };
    const StateCase states[] = {
        {ui::VoiceCreationResult::NoResult, nullptr},
        {ui::VoiceCreationResult::Unused, "槽位尚未创建音色"},
        {ui::VoiceCreationResult::VoiceReady, "音色已就绪并保存，请到音色库选择使用"},
        {ui::VoiceCreationResult::VoiceTraining, "音色正在训练；可关闭页面，稍后查询状态"},
        {ui::VoiceCreationResult::VoiceTrainingFailed, "音色训练失败；请检查参考音频"},
        {ui::VoiceCreationResult::SlotEmpty, "槽位尚未创建音色"},
    };
    for (const auto& c : states) {
        wiring->creation_page().result = static_cast<int>(c.result);
        const bool shown = wait_for([&] {
            QQuickItem* line = find(*window, "training_state");
            return c.line ? line->isVisible() && text_of(*window, "training_state") == QString::fromUtf8(c.line) : !line->isVisible();
        });
        EXPECT_TRUE(shown) << static_cast<int>(c.result) << ": " << text_of(*window, "training_state").toStdString();
    }
    // A running request hides the line until it ends.
    wiring->creation_page().busy = true;
    EXPECT_TRUE(wait_for([&] { return !find(*window, "training_state")->isVisible(); }));
    EXPECT_FALSE(find(*window, "training_query_button")->isEnabled());
    wiring->creation_page().busy = false;
    EXPECT_TRUE(wait_for([&] { return find(*window, "training_state")->isVisible(); }));

    // The retrain consent flips with each press and refuses while a session runs.
    QQuickItem* retrain = find(*window, "retrain_button");
    QMetaObject::invokeMethod(retrain, "activate");
    EXPECT_TRUE(wait_for([&] { return window->get_voice_form_retrain_confirmed(); }));
    EXPECT_EQ(retrain->property("text").toString(), QStringLiteral("已确认消耗训练次数"));
    window->set_session_active(true);
    QMetaObject::invokeMethod(retrain, "activate");
    EXPECT_TRUE(window->get_voice_form_retrain_confirmed());
    window->set_session_active(false);
    QMetaObject::invokeMethod(retrain, "activate");
    EXPECT_FALSE(window->get_voice_form_retrain_confirmed());
    EXPECT_EQ(retrain->property("text").toString(), QStringLiteral("允许重新训练未启用音色"));

    // The slot choice by keys: Left prepaid, Right postpaid (also when already chosen), Space flips;
    // while a request runs the keys change nothing.
    QMetaObject::invokeMethod(find(*window, "VoiceTrainingPage"), "focus_item", Q_ARG(QVariant, 6));
    ASSERT_TRUE(wait_for([&] { return find(*window, "slot_choice")->hasActiveFocus(); }));
    struct KeyCase {
        int key;
        bool busy;
        bool postpaid_after;
    };
    const KeyCase keys_table[] = {{Qt::Key_Right, false, true}, {Qt::Key_Right, false, true}, {Qt::Key_Left, false, false},
                                  {Qt::Key_Space, false, true}, {Qt::Key_Space, true, true}, {Qt::Key_Left, true, true}};
    for (const auto& k : keys_table) {
        wiring->creation_page().busy = k.busy;
        ASSERT_TRUE(wait_for([&] { return state(*window, "voice_creation_busy").toBool() == k.busy; }));
        press(*window, k.key);
        EXPECT_EQ(window->get_voice_query_postpaid(), k.postpaid_after) << k.key << " busy " << k.busy;
    }
    wiring->creation_page().busy = false;
    ASSERT_TRUE(wait_for([&] { return find(*window, "training_query_button")->isEnabled(); }));
    shots(QStringLiteral("training-doubao"));

    // The status query asks the service about the slot the form names.
    doubao.set_slot("S_slot01", {1, "S_slot01", 10, true});
    window->set_voice_query_postpaid(false);
    window->set_voice_form_voice_name(QStringLiteral("S_slot01"));
    QMetaObject::invokeMethod(find(*window, "training_query_button"), "activate");
    ASSERT_TRUE(wait_for([&] {
        return !state(*window, "voice_creation_busy").toBool() &&
               state(*window, "voice_creation_result").toInt() == static_cast<int>(ui::VoiceCreationResult::VoiceTraining);
    })) << state(*window, "voice_creation_status").toString().toStdString() << " result "
        << state(*window, "voice_creation_result").toInt() << " code " << state(*window, "voice_creation_code").toInt()
        << " busy " << state(*window, "voice_creation_busy").toBool() << " asked " << doubao.requests().size();
    EXPECT_EQ(doubao.requests().size(), 1u);
    doubao.set_slot("S_slot01", {2, "S_slot01", 9, true});
    QMetaObject::invokeMethod(find(*window, "training_query_button"), "activate");
    EXPECT_TRUE(wait_for([&] {
        return state(*window, "voice_creation_result").toInt() == static_cast<int>(ui::VoiceCreationResult::VoiceReady);
    }));
    shots(QStringLiteral("training-doubao-ready"));

    // A query without a slot or a key says so on the page and asks nothing.
    window->set_voice_form_voice_name(QString());
    QMetaObject::invokeMethod(find(*window, "training_query_button"), "activate");
    EXPECT_TRUE(wait_for([&] {
        return find(*window, "voice_id_field")->property("error_text").toString() ==
               QStringLiteral("请填写有效的豆包音色槽位 ID 或后付费自定义名称");
    }));
    set_keys(nullptr, nullptr);
    window->set_voice_form_voice_name(QStringLiteral("S_slot01"));
    QMetaObject::invokeMethod(find(*window, "training_query_button"), "activate");
    EXPECT_TRUE(wait_for([&] { return text_of(*window, "training_status") == QStringLiteral("请先配置当前服务的 API key"); }));
    EXPECT_EQ(doubao.requests().size(), 2u);

    // Qwen: the Doubao blocks go, the choices stay in the window.
    window->set_voice_form_retrain_confirmed(true);
    wiring->library_page().provider_doubao = false;
    EXPECT_TRUE(wait_for([&] { return !find(*window, "doubao_blocks")->isVisible() && !find(*window, "training_query_button")->isVisible(); }));
    EXPECT_EQ(text_of(*window, "training_title"), QStringLiteral("千问 · 创建音色"));
    EXPECT_TRUE(window->get_voice_form_retrain_confirmed());
}

TEST_F(VoicePages, TrainingTabOrderRunsBySlots) {
    make(Settings{});
    open_doubao_training(*this);
    QQuickItem* page = find(*window, "VoiceTrainingPage");
    EXPECT_TRUE(wait_for([&] { return find(*window, "training_close")->hasActiveFocus(); })) << "the page opens on its close button";
    // No clip, so the create button is skipped: ... 7 -> 9, and back 9 -> 7.
    walk(*window, page,
         {{false, 1, "display_name_field"}, {false, 2, "voice_id_field"}, {false, 3, "language_row"},
          {false, 4, "reference_text_field"}, {false, 5, "preview_text_field"}, {false, 6, "slot_choice"},
          {false, 7, "retrain_button"}, {false, 9, "training_query_button"}, {false, 10, "library_button"},
          {false, 0, "training_close"}, {true, 10, "library_button"}, {true, 9, "training_query_button"},
          {true, 7, "retrain_button"}, {true, 6, "slot_choice"}, {true, 5, "preview_text_field"}},
         "focus_slot");
    // Keys a stop does not use reach it: the arrows move the slot choice, Tab still leaves it.
    walk(*window, page, {{false, 6, "slot_choice"}}, "focus_slot");
    press(*window, Qt::Key_Left);
    EXPECT_FALSE(window->get_voice_query_postpaid());
    press(*window, Qt::Key_Tab);
    EXPECT_TRUE(wait_for([&] { return page->property("focus_slot").toInt() == 7 && find(*window, "retrain_button")->hasActiveFocus(); }));

    // Qwen has no Doubao stops: 4 -> 10 while nothing can be submitted.
    wiring->library_page().provider_doubao = false;
    ASSERT_TRUE(wait_for([&] { return !find(*window, "doubao_blocks")->isVisible(); }));
    EXPECT_TRUE(wait_for([&] { return find(*window, "training_close")->hasActiveFocus(); })) << "no hidden stop keeps the focus";
    walk(*window, page,
         {{false, 1, "display_name_field"}, {false, 2, "voice_id_field"},
          {false, 3, "language_row"}, {false, 4, "reference_text_field"}, {false, 10, "library_button"},
          {true, 4, "reference_text_field"}},
         "focus_slot");
    // A failed save may be retried, so the create button is a stop: 4 -> 8 -> 10 and back.
    wiring->creation_page().step = 4;
    ASSERT_TRUE(wait_for([&] { return find(*window, "train_button")->isEnabled(); }));
    walk(*window, page, {{false, 8, "train_button"}, {false, 10, "library_button"}, {true, 8, "train_button"}, {true, 4, "reference_text_field"}},
         "focus_slot");
    // While a request runs every Tab lands on the close button, also from a text field.
    wiring->creation_page().step = 0;
    wiring->creation_page().busy = true;
    ASSERT_TRUE(wait_for([&] { return state(*window, "voice_creation_busy").toBool(); }));
    press(*window, Qt::Key_Tab);
    EXPECT_TRUE(wait_for([&] { return find(*window, "training_close")->hasActiveFocus(); }));
    EXPECT_EQ(page->property("focus_slot").toInt(), 0);
}

// The training form shows each field it focuses in full, and a change of service starts it again
// from its top with the focus on the page, whichever way the service changes.
TEST_F(VoicePages, TrainingFormScrollsToEachFocusedFieldAndResetsOnAServiceChange) {
    make(Settings{});
    set_keys("dk-doubao", "sk-qwen");
    open_doubao_training(*this);
    window->window()->resize(QSize(700, 560));
    window->settle_reactions();
    QQuickItem* page = find(*window, "VoiceTrainingPage");
    QQuickItem* form = find(*window, "training_form");
    auto* flick = form->property("contentItem").value<QQuickItem*>();
    ASSERT_TRUE(page && form && flick);
    const auto in_view = [&](const char* name) {
        QQuickItem* item = find(*window, name);
        const double top = item->mapToItem(form, QPointF(0, 0)).y();
        return top >= -0.5 && top + item->height() <= form->height() + 0.5;
    };
    ASSERT_TRUE(wait_for([&] { return find(*window, "training_close")->hasActiveFocus(); }));
    walk(*window, page,
         {{false, 1, "display_name_field"}, {false, 2, "voice_id_field"}, {false, 3, "language_row"},
          {false, 4, "reference_text_field"}, {false, 5, "preview_text_field"}},
         "focus_slot");
    EXPECT_TRUE(in_view("preview_text_field"));
    EXPECT_GT(flick->property("contentY").toDouble(), 0) << "the small window scrolled the form";
    walk(*window, page, {{true, 4, "reference_text_field"}, {true, 3, "language_row"}, {true, 2, "voice_id_field"},
                         {true, 1, "display_name_field"}}, "focus_slot");
    EXPECT_TRUE(in_view("display_name_field"));

    for (const bool doubao : {false, true}) {
        SCOPED_TRACE(doubao ? "to Doubao" : "to Qwen");
        QMetaObject::invokeMethod(page, "focus_default");
        walk(*window, page,
             {{false, 1, "display_name_field"}, {false, 2, "voice_id_field"}, {false, 3, "language_row"},
              {false, 4, "reference_text_field"}},
             "focus_slot");
        flick->setProperty("contentY", 120);
        wiring->library_page().provider_doubao = doubao;
        EXPECT_TRUE(wait_for([&] { return find(*window, "training_close")->hasActiveFocus(); }));
        EXPECT_EQ(page->property("focus_slot").toInt(), 0);
        EXPECT_DOUBLE_EQ(flick->property("contentY").toDouble(), 0);
    }
}

// The voice pages as a user reaches them, from the settings: the wheel over the creation card
// and over the training form moves them, and the settings page beneath stays where it was.
TEST_F(VoicePages, VoicePagesOverTheSettingsScrollWithTheWheel) {
    make(Settings{});
    set_keys("dk-doubao", "sk-qwen");
    window->set_settings_visible(true);
    ASSERT_TRUE(wait_for([&] { return find(*window, "settings_page_viewport") != nullptr; }));
    // A small window: both pages have more than they show.
    const QSize small(700, 560);
    window->window()->resize(small);
    ASSERT_TRUE(wait_for([&] {
        return window->window()->size() == small || window->window()->size() == small.expandedTo(window->window()->minimumSize());
    }));
    emit window->devices_controller().voice_library_requested(true);
    ASSERT_TRUE(wait_for([&] { return find(*window, "reference_button") != nullptr; }));
    QMetaObject::invokeMethod(find(*window, "reference_button"), "activate");
    ASSERT_TRUE(wait_for([&] { return find(*window, "VoiceCreationPage") != nullptr; }));
    ASSERT_TRUE(wait_for([&] { return !text_of(*window, "reading_script").isEmpty(); }));
    QQuickItem* settings = find(*window, "settings_page_viewport");
    const double settings_y = settings->property("contentY").toDouble();
    const auto scrolls = [&](const char* name, const char* over) {
        window->settle_reactions();
        QQuickItem* view = find(*window, name);
        ASSERT_NE(view, nullptr) << name;
        auto* flick = view->property("contentItem").value<QQuickItem*>();
        ASSERT_NE(flick, nullptr) << name;
        ASSERT_TRUE(wait_for([&] { return flick->property("contentHeight").toDouble() > flick->height(); }, 10))
            << name << ": it fits; nothing to scroll";
        QQuickItem* item = find(*window, over);
        ASSERT_NE(item, nullptr) << over;
        const double before = flick->property("contentY").toDouble();
        wheel(*window, item->mapToScene(QPointF(std::min(item->width() / 2, 40.0), std::min(item->height() / 2, 8.0))), true);
        EXPECT_TRUE(wait_for([&] { return flick->property("contentY").toDouble() > before; }, 10))
            << "the wheel over " << over << " did not move " << name;
    };
    scrolls("creation_body", "recording_advice");
    // Doubao's training form, longer than its card.
    emit window->devices_controller().voice_library_requested(false);
    ASSERT_TRUE(wait_for([&] { return window->get_voice_library_open() && state(*window, "voice_pages_doubao").toBool(); }));
    window->set_voice_training_open(true);
    ASSERT_TRUE(wait_for([&] { QQuickItem* b = find(*window, "retrain_button"); return b && b->isVisible(); }));
    scrolls("training_form", "provider_notice");
    EXPECT_DOUBLE_EQ(settings->property("contentY").toDouble(), settings_y) << "the settings page moved beneath";
}

// Two Doubao voices in one run, each from its own take: the second form names another slot and
// trains it without asking for the retraining consent; naming the first slot again asks for it,
// since that slot already holds a voice.
TEST_F(VoicePages, SecondDoubaoVoiceOfARunTrainsItsOwnSlot) {
    make(Settings{});
    set_keys("dk-doubao", nullptr);
    doubao.status_after_training = 2;
    doubao.set_slot("S_local01", {});
    doubao.set_slot("S_local02", {});
    emit window->devices_controller().voice_library_requested(false);
    ASSERT_TRUE(wait_for([&] { return find(*window, "reference_button") != nullptr; }));
    train_doubao_slot("First voice", "S_local01");
    EXPECT_EQ(state(*window, "voice_creation_result").toInt(), static_cast<int>(ui::VoiceCreationResult::VoiceReady))
        << "code " << state(*window, "voice_creation_code").toInt();
    window->set_voice_training_open(false);
    ASSERT_TRUE(wait_for([&] { return find(*window, "VoiceTrainingPage") == nullptr; }));

    // The form of the run comes back as it was left, with what is known of the slot it names; that
    // slot holds a voice now, so training it again asks for the consent and uploads nothing.
    const auto asked = doubao.requests().size();
    window->set_voice_training_open(true);
    ASSERT_TRUE(wait_for([&] { return find(*window, "VoiceTrainingPage") != nullptr; }));
    window->settle_reactions();
    EXPECT_EQ(window->get_voice_form_display_name(), QStringLiteral("First voice"));
    EXPECT_EQ(window->get_voice_form_voice_name(), QStringLiteral("S_local01"));
    EXPECT_TRUE(wait_for([&] { return text_of(*window, "training_state") == QStringLiteral("音色已就绪并保存，请到音色库选择使用"); }));
    QMetaObject::invokeMethod(find(*window, "train_button"), "activate");
    EXPECT_TRUE(wait_for([&] { return state(*window, "voice_creation_code").toInt() == 8; }));
    EXPECT_EQ(text_of(*window, "training_status"), QStringLiteral("已有未启用音色；请确认重新训练会消耗训练次数"));
    ASSERT_TRUE(wait_for([&] { return !state(*window, "voice_creation_busy").toBool(); }));
    EXPECT_EQ(doubao.requests().size(), asked + 1) << "only the slot's status was asked";
    window->set_voice_training_open(false);
    ASSERT_TRUE(wait_for([&] { return find(*window, "VoiceTrainingPage") == nullptr; }));

    // Another slot named: nothing is known of it, so its line goes, and it trains without the consent.
    train_doubao_slot("Second voice", "S_local02");
    EXPECT_EQ(state(*window, "voice_creation_code").toInt(), 0) << text_of(*window, "training_status").toStdString();
    EXPECT_EQ(state(*window, "voice_creation_result").toInt(), static_cast<int>(ui::VoiceCreationResult::VoiceReady));
    ASSERT_EQ(settings->lock()->doubao_clones.size(), 2u);
    EXPECT_EQ(settings->lock()->doubao_clones[1].name, "Second voice");
}

// A postpaid voice comes to exist as the service makes one: trained under a custom name the user
// picks, with no slot in the account beforehand. It is saved unapproved, so its first use asks.
TEST_F(VoicePages, PostpaidVoiceTrainedUnderACustomNameAsksBeforeItsFirstUse) {
    make(Settings{});
    set_keys("dk-doubao", nullptr);
    doubao.status_after_training = 2;
    emit window->devices_controller().voice_library_requested(false);
    ASSERT_TRUE(wait_for([&] { return find(*window, "reference_button") != nullptr; }));
    QMetaObject::invokeMethod(find(*window, "reference_button"), "activate");
    ASSERT_TRUE(wait_for([&] { return find(*window, "VoiceCreationPage") && !text_of(*window, "reading_script").isEmpty(); }));
    const auto take = tone_file("postpaid", 24000, 5);
    window->voices_controller().import_reference_audio(QString::fromStdString(take.string()));
    ASSERT_TRUE(wait_for([&] { return state(*window, "reference_clip_held").toBool(); }));
    QMetaObject::invokeMethod(find(*window, "continue_button"), "activate");
    ASSERT_TRUE(wait_for([&] { return find(*window, "VoiceTrainingPage") != nullptr; }));
    window->settle_reactions();
    EXPECT_TRUE(window->get_voice_query_postpaid()) << "a new form names a postpaid custom name";
    window->set_voice_form_display_name(QStringLiteral("Paid voice"));
    QMetaObject::invokeMethod(find(*window, "voice_id_field"), "edited", Q_ARG(QString, QStringLiteral("VokariVoice07")));
    ASSERT_TRUE(wait_for([&] { return find(*window, "train_button")->isEnabled(); }));
    QMetaObject::invokeMethod(find(*window, "train_button"), "activate");
    ASSERT_TRUE(wait_for([&] { return state(*window, "voice_creation_result").toInt() ==
                                      static_cast<int>(ui::VoiceCreationResult::VoiceReady); }, 60))
        << "code " << state(*window, "voice_creation_code").toInt();

    const Settings trained = *settings->lock();
    ASSERT_EQ(trained.doubao_clones.size(), 1u);
    const auto& v = trained.doubao_clones[0];
    EXPECT_EQ(v.name, "Paid voice");
    EXPECT_EQ(v.voice.slot, DoubaoVoiceSlot{DoubaoVoiceSlot::Postpaid{"VokariVoice07"}});
    EXPECT_EQ(v.voice.state, DoubaoVoiceState::Ready);
    EXPECT_FALSE(v.usage_approved) << "nobody said yes to the charge yet";
    EXPECT_EQ(voices::doubao_clone_for_use(trained, v.voice.speaker_id).error().code, ErrorCode::SavedVoiceNeedsApproval);

    EXPECT_EQ(voices::voice_choice_text(Err(voices::doubao_clone_for_use(trained, v.voice.speaker_id).error())), voices::kConfirmPostpaid);

    // Its row in the library asks before it is used.
    window->set_voice_training_open(false);
    ASSERT_TRUE(wait_for([&] { return find(*window, "VoiceTrainingPage") == nullptr; }));
    window->voices_controller().refresh_voice_library();
    ASSERT_TRUE(wait_for([&] { return find(*window, "voice_row_0") != nullptr; }));
    QMetaObject::invokeMethod(find_in(find(*window, "voice_row_0"), QStringLiteral("use_button")), "activate");
    ASSERT_TRUE(wait_for([&] { return find(*window, "postpaid_cancel") != nullptr; }));
    EXPECT_EQ(text_of(*window, "postpaid_voice_name"), QStringLiteral("Paid voice"));
    EXPECT_TRUE(settings->lock()->selected_doubao_clone.empty());
}

// A slot field of spaces names no slot: with the key saved, the query asks for the slot, not for
// the key. A slot the query found empty ("not created") gets a voice from a training: the line
// goes with it, the row saying what the slot holds now.
TEST_F(VoicePages, ABlankSlotAsksForTheSlotAndATrainingEndsTheNotCreatedLine) {
    make(Settings{});
    set_keys("dk-doubao", nullptr);
    doubao.status_after_training = 2;
    doubao.set_slot("S_local01", {});
    emit window->devices_controller().voice_library_requested(false);
    ASSERT_TRUE(wait_for([&] { return find(*window, "query_button") != nullptr; }));
    window->set_voice_query_postpaid(false);
    window->set_voice_query_slot_text(QStringLiteral(" "));
    window->settle_reactions();
    EXPECT_FALSE(find(*window, "query_button")->isEnabled());
    // A query that still arrives with a blank slot is refused.
    QMetaObject::invokeMethod(find(*window, "VoiceLibraryPage"), "query_voice");
    EXPECT_FALSE(state(*window, "voice_query_running").toBool());
    EXPECT_EQ(state(*window, "voice_query_message").toString(), QStringLiteral("请填写有效的豆包音色槽位 ID 或后付费自定义名称"));
    window->set_english_ui(true);
    EXPECT_TRUE(wait_for([&] {
        return state(*window, "voice_query_message").toString() == QStringLiteral("Enter a valid Doubao slot ID or postpaid custom name");
    })) << state(*window, "voice_query_message").toString().toStdString();
    window->set_english_ui(false);

    window->set_voice_query_slot_text(QStringLiteral("S_local01"));
    QMetaObject::invokeMethod(find(*window, "query_button"), "activate");
    ASSERT_TRUE(wait_for([&] { return !state(*window, "voice_query_running").toBool(); }));
    ASSERT_EQ(state(*window, "voice_library_note").toInt(), static_cast<int>(ui::VoiceLibraryNote::NotCreated));

    train_doubao_slot("Trained voice", "S_local01");
    ASSERT_EQ(state(*window, "voice_creation_result").toInt(), static_cast<int>(ui::VoiceCreationResult::VoiceReady));
    ASSERT_EQ(settings->lock()->doubao_clones.size(), 1u);
    EXPECT_EQ(state(*window, "voice_library_note").toInt(), static_cast<int>(ui::VoiceLibraryNote::NoNote));
}

}  // namespace vokari::wiring::page_cases
