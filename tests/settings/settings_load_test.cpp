/*
 * Checks the way from a settings file to a Settings value and back. Text is parsed and corrected
 * for older files; a file that cannot be used is copied aside and defaults take its place in
 * memory until the next save. Tests without the fixture work on text alone through from_text and
 * to_text, while those with it load and save a real file in a temporary folder reached through
 * APPDATA. What the log and the window are told is checked through captured lines and an optional
 * note.
 */
#include <gtest/gtest.h>

#include "settings/settings.hpp"
#include "test_env.hpp"
#include "vokari/core/log.hpp"
#include "vokari/platform/fs.hpp"

namespace fs = std::filesystem;
using namespace vokari;
using vokari::testing::EnvGuard;
using vokari::testing::slurp;
using vokari::testing::spit;
using vokari::testing::TempDir;

namespace {

// GoogleTest builds a new fixture object for each test, so no file or kept copy carries over from
// one test to the next.
class SettingsFile : public ::testing::Test {
protected:
    // Only the paths are worked out; neither folder nor file is created, which the missing-file
    // test relies on. The folder and file names must match those the loader derives from APPDATA,
    // or the tests would write where nothing reads.
    void SetUp() override {
        env.set("APPDATA", tmp.path().string());
        dir = tmp.path() / "Vokari";
        file = dir / "settings.toml";
    }
    void write_file(const std::string& text) {
        fs::create_directories(dir);
        spit(file, text);
    }
    // Must equal the temporary name that save_settings uses in this process. With any other name,
    // the leftovers planted below would not be in the save's way, and the checks that the
    // temporary is gone would pass without proving anything.
    std::string temp_name() const { return "settings." + std::to_string(platform::process_id()) + ".tmp"; }

    // Members are destroyed in reverse order, so the guard of the variable goes before the folder
    // the variable points to.
    TempDir tmp;
    EnvGuard env;
    fs::path dir, file;
};

// A check function instead of a whole expected value lets each row look only at the settings it is
// about.
struct Migration {
    const char* name;
    const char* text;
    std::function<void(const Settings&)> check;
};

}  // namespace

// Corrections depend on which keys the text holds as well as on their values: a key that is
// present wins, and an absent one is worked out from the others. The two workspace rows show that
// a full address is trimmed and cut to the first label of its host, llm-ab12, while text with no
// id in it passes through unchanged and does not fail the load.
TEST(SettingsMigration, CorrectionsForOlderFiles) {
    const Migration cases[] = {
        {"empty file: the flags of finished set-up", "",
         [](const Settings& s) {
             // An empty file still counts as an older installation whose set-up is done. A missing
             // file does not, and leaves onboarding_complete false.
             EXPECT_TRUE(s.onboarding_complete);
             EXPECT_TRUE(s.configuration_coach_complete);
             EXPECT_FALSE(s.listen_source_user_selected);
             EXPECT_TRUE(s.qwen_realtime_clone);
             // Comparing the whole value shows that these two flags are all that an empty file
             // changes from the defaults.
             Settings expected;
             expected.onboarding_complete = expected.configuration_coach_complete = true;
             EXPECT_EQ(s, expected);
         }},
        {"volumes clamped", "speaker_volume = 250\nspeak_monitor_volume = 200",
         [](const Settings& s) {
             // Both 250 and 200 come down to 100; a volume that is too high is corrected, not
             // refused.
             EXPECT_EQ(s.speaker_volume, 100u);
             EXPECT_EQ(s.speak_monitor_volume, 100u);
         }},
        {"a stored listen source was the user's choice", "listen_source = \"meeting-bus\"",
         [](const Settings& s) { EXPECT_TRUE(s.listen_source_user_selected); }},
        {"the stored choice flag wins", "listen_source = \"meeting-bus\"\nlisten_source_user_selected = false",
         [](const Settings& s) { EXPECT_FALSE(s.listen_source_user_selected); }},
        {"unfinished onboarding leaves the guide unfinished", "onboarding_complete = false",
         [](const Settings& s) {
             // The guide's flag is absent here and follows onboarding: false with it in this row,
             // true with it for the empty file.
             EXPECT_FALSE(s.onboarding_complete);
             EXPECT_FALSE(s.configuration_coach_complete);
         }},
        {"a stored guide flag wins", "configuration_coach_complete = false",
         [](const Settings& s) {
             // It does not work the other way: a stored false for the guide leaves the absent
             // onboarding flag at true.
             EXPECT_TRUE(s.onboarding_complete);
             EXPECT_FALSE(s.configuration_coach_complete);
         }},
        {"a chosen system voice predates the clone mode", "qwen_voice = \"Tina\"",
         [](const Settings& s) { EXPECT_FALSE(s.qwen_realtime_clone); }},
        {"a chosen saved voice predates the clone mode", "selected_qwen_clone = \"v\"",
         [](const Settings& s) { EXPECT_FALSE(s.qwen_realtime_clone); }},
        {"a stored clone flag wins", "qwen_voice = \"Tina\"\nqwen_realtime_clone = true",
         [](const Settings& s) { EXPECT_TRUE(s.qwen_realtime_clone); }},
        {"the venue clone flag is never corrected", "[venue]\nqwen_voice = \"Cindy\"",
         [](const Settings& s) {
             // A stored qwen_voice at the top level turns the main clone flag off, as with Tina
             // above; the venue's own voice changes neither flag.
             EXPECT_TRUE(s.venue.qwen_realtime_clone);
             EXPECT_TRUE(s.qwen_realtime_clone);
         }},
        {"workspace address becomes its id", "qwen_workspace_id = \" https://llm-ab12.cn-beijing.maas.aliyuncs.com/x \"",
         [](const Settings& s) { EXPECT_EQ(s.qwen_workspace_id, "llm-ab12"); }},
        {"unreadable workspace text stays", "qwen_workspace_id = \"Not An Id\"",
         [](const Settings& s) { EXPECT_EQ(s.qwen_workspace_id, "Not An Id"); }},
        {"only top-level keys count", "[venue]\nlisten_source = \"x\"\nonboarding_complete = false",
         [](const Settings& s) {
             // Both names also exist as top-level keys. If presence were looked up by name in any
             // table, the venue's listen_source would pass for the user's choice.
             EXPECT_FALSE(s.listen_source_user_selected);
             EXPECT_TRUE(s.onboarding_complete);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = settings::from_text(c.text);
        ASSERT_TRUE(s) << s.error().to_string();
        c.check(*s);
    }
}

TEST_F(SettingsFile, MissingFileGivesDefaultsAndWritesNothing) {
    log::Capture capture;
    Settings s = settings::load_settings();
    // A first start is not a failed load, so nothing may be logged.
    EXPECT_TRUE(capture.lines().empty());
    EXPECT_EQ(s, Settings{});
    EXPECT_FALSE(s.onboarding_complete);
    EXPECT_FALSE(fs::exists(dir));
}

TEST_F(SettingsFile, OlderFileLoadsSavesAndReloadsCorrected) {
    // The text brings together what a load has to cope with: volumes above the limit, a key nobody
    // knows, missing flags and a voice creation stored as Pending.
    write_file(R"(listen_source = "meeting-bus"
speaker_volume = 250
speak_monitor_volume = 200
qwen_voice = "Cindy"
favourite_colour = "blue"

[[voice_creations]]
attempt_id = "a1"
started_at_ms = 1700000000000
name = "My voice"
outcome = "Pending"

[voice_creations.target.Qwen]
preferred_name = "mine"
scope = { region = "intl", workspace_id = "" }
)");
    Settings s = settings::load_settings();
    EXPECT_EQ(s.listen_source, ListenChoice::meeting_bus());
    EXPECT_TRUE(s.listen_source_user_selected);
    EXPECT_EQ(s.speaker_volume, 100u);
    EXPECT_EQ(s.speak_monitor_volume, 100u);
    // qwen_voice is stored and the clone flag is not, so the flag is worked out as false.
    EXPECT_FALSE(s.qwen_realtime_clone);
    EXPECT_TRUE(s.onboarding_complete);
    ASSERT_EQ(s.voice_creations.size(), 1u);
    // Pending in the file comes back as Unknown, and the save below writes that word in its place.
    EXPECT_TRUE(std::holds_alternative<CreationOutcome::Unknown>(s.voice_creations[0].outcome.value));

    // Loading corrects the value in memory; this save is what brings the corrections into the
    // file.
    ASSERT_TRUE(settings::save_settings(s));
    std::string saved = slurp(file);
    // An unknown key is accepted on reading but is lost with the next save, since only known
    // settings are written.
    EXPECT_EQ(saved.find("favourite_colour"), std::string::npos);
    EXPECT_NE(saved.find("outcome = \"Unknown\""), std::string::npos);
    // This key was not in the text above, so the save fills it in.
    EXPECT_NE(saved.find("account_changed = false"), std::string::npos);
    EXPECT_NE(saved.find("listen_source_user_selected = true"), std::string::npos);
    // The newline ends the number, so 1000 would not match.
    EXPECT_NE(saved.find("speaker_volume = 100\n"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / temp_name()));

    // Corrections must settle after one round. The flags are now stored, and a stored flag wins,
    // so the second load has nothing left to work out.
    EXPECT_EQ(settings::load_settings(), s);
}

TEST_F(SettingsFile, SaveCreatesTheFolderAndReusesALeftoverTemporary) {
    Settings s;
    s.dark_mode = true;
    ASSERT_TRUE(settings::save_settings(s));
    EXPECT_EQ(settings::load_settings(), s);

    // Plays the part of a temporary left by an earlier save under the same process id. The save
    // has to take the name over and not fail because it is in use.
    spit(dir / temp_name(), std::string(10000, '#'));
    // Another change makes the new value differ from the file already there, so reading it back
    // proves that the file was replaced.
    s.ui_language = UiLanguage::Chinese;
    ASSERT_TRUE(settings::save_settings(s));
    EXPECT_EQ(settings::load_settings(), s);
    EXPECT_FALSE(fs::exists(dir / temp_name()));
}

TEST_F(SettingsFile, FailedSaveKeepsTheOldFile) {
    Settings s;
    s.dark_mode = true;
    ASSERT_TRUE(settings::save_settings(s));
    std::string before = slurp(file);
    // A folder under the temporary name: the save cannot even start its write.
    fs::create_directory(dir / temp_name());
    // A folder cannot be opened for writing as a file, so the error comes from the system and its
    // text carries "(os error". The settings file survives because the write starts under the
    // temporary name.
    auto r = settings::save_settings(Settings{});
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().message.find("(os error"), std::string::npos);
    EXPECT_EQ(slurp(file), before);

    // A writer failure is reported with its message and touches nothing.
    fs::remove(dir / temp_name());
    Settings huge;
    // 1ull << 63 is 9223372036854775808, one more than a signed 64-bit integer holds, and TOML
    // integers are expected to fit that range. The failure comes while the text is being made.
    huge.doubao_clones = {{"d", {{DoubaoVoiceSlot::Prepaid{"S"}}, "S", DoubaoVoiceState::Ready, 0, 1ull << 63}, true}};
    r = settings::save_settings(huge);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message, "out-of-range value for u64 type");
    EXPECT_EQ(slurp(file), before);
    EXPECT_FALSE(fs::exists(dir / temp_name()));
}

TEST_F(SettingsFile, UnusableFileIsKeptAsideBeforeDefaultsAreUsed) {
    struct Case {
        const char* name;
        std::string bytes;
        ErrorCode code;  // why the reading refused it; its detail is what the log line says
    };
    // The first row contains the user's own words, "my voice", so that the checks for quoted file
    // content have something to find. In the last row, the byte 0xff can never occur in valid
    // UTF-8.
    const Case cases[] = {
        {"invalid TOML", "[[qwen_clones]]\nname = \"my voice\"\nvoice = { oops", ErrorCode::StoredFileSyntax},
        {"wrong type", "dark_mode = 1\n", ErrorCode::StoredFieldType},
        {"invalid UTF-8", "ui_language = \"\xff\"\n", ErrorCode::StoredTextNotUtf8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Goes through the reading steps by hand, UTF-8 first and parsing second, to get the error
        // whose message the log line must contain. The lambda is there because VOKARI_TRY_STATUS
        // returns the error from the function around it, and a test body returns nothing.
        const Status read = [&]() -> Status {
            VOKARI_TRY_STATUS(toml_io::check_utf8(c.bytes));
            VOKARI_TRY_STATUS(settings::from_text(c.bytes));
            return {};
        }();
        ASSERT_FALSE(read);
        EXPECT_EQ(read.error().code, c.code) << read.error().to_string();
        // Removes the previous row's copy. It holds other bytes, so this row's copy would
        // otherwise be kept as settings.toml.bad.2.
        fs::remove_all(dir);
        write_file(c.bytes);
        Settings s;
        {
            // Each load gets a capture in its own block, so the lines of one are not counted with
            // those of the other.
            log::Capture capture;
            s = settings::load_settings();
            auto lines = capture.texts(log::Stream::Err);
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0].rfind("VOKARI_SETTINGS load failed: ", 0), 0u) << lines[0];
            EXPECT_NE(lines[0].find("settings.toml.bad"), std::string::npos) << lines[0];
            EXPECT_NE(lines[0].find(read.error().message), std::string::npos) << lines[0];
            // The message may say where and why reading failed but must not repeat what the user
            // had stored. Only the first row can fail this check, as the others do not hold the
            // words.
            EXPECT_EQ(lines[0].find("my voice"), std::string::npos);
        }
        EXPECT_EQ(s, Settings{});
        EXPECT_EQ(slurp(dir / "settings.toml.bad"), c.bytes);

        // The next start finds the same broken file: no second copy; the window is told.
        {
            log::Capture capture;
            // The note is filled although the copy already exists: it depends on the file being
            // unreadable now, not on a copy being made now.
            std::optional<std::string> note;
            (void)settings::load_settings(note);
            ASSERT_TRUE(note);
            EXPECT_TRUE(note->starts_with("设置文件无法读取，已改用默认设置；原文件保存为 settings.toml.bad：")) << *note;
            EXPECT_EQ(note->find("my voice"), std::string::npos);
        }
        EXPECT_FALSE(fs::exists(dir / "settings.toml.bad.2"));

        // The save that follows replaces the file; the copy stays.
        ASSERT_TRUE(settings::save_settings(s));
        EXPECT_EQ(slurp(dir / "settings.toml.bad"), c.bytes);
    }
}

TEST_F(SettingsFile, AnOlderKeptCopyIsNotOverwritten) {
    write_file("x = ");
    fs::create_directories(dir);
    // Different bytes already hold the first name, so the new copy has to move on to
    // settings.toml.bad.2.
    spit(dir / "settings.toml.bad", "earlier incident");
    log::Capture capture;
    (void)settings::load_settings();
    // at(0) throws if nothing was logged, which ends the test as a failure and avoids reading past
    // the end.
    std::string err = capture.texts(log::Stream::Err).at(0);
    EXPECT_EQ(slurp(dir / "settings.toml.bad"), "earlier incident");
    EXPECT_EQ(slurp(dir / "settings.toml.bad.2"), "x = ");
    EXPECT_NE(err.find("settings.toml.bad.2"), std::string::npos);
}

// The name said ahead of a set-aside is the one it then writes: the first free copy, or the copy
// that already holds the same bytes.
TEST_F(SettingsFile, TheCopyNameSaidAheadIsTheOneKeptAs) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> earlier;  // copies there before
        const char* kept_as;
    };
    // In the last row the first copy holds other bytes and the second holds exactly "x = ", so the
    // second is used again and no settings.toml.bad.3 appears.
    const Case cases[] = {
        {"no copy yet", {}, "settings.toml.bad"},
        {"an older damage", {{"settings.toml.bad", "earlier incident"}}, "settings.toml.bad.2"},
        {"two older damages", {{"settings.toml.bad", "one"}, {"settings.toml.bad.2", "two"}}, "settings.toml.bad.3"},
        {"the same damage kept before", {{"settings.toml.bad", "older"}, {"settings.toml.bad.2", "x = "}},
         "settings.toml.bad.2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir);
        write_file("x = ");
        for (const auto& [name, bytes] : c.earlier) spit(dir / name, bytes);
        // Asked before anything is copied, so the name has to be worked out from the copies
        // already there. It must follow the same rule as keep_aside, or a message shown ahead
        // would point to the wrong file.
        EXPECT_EQ(settings::aside_name(file), dir / c.kept_as);
        auto kept = settings::keep_aside(file);
        ASSERT_TRUE(kept) << kept.error();
        EXPECT_EQ(*kept, dir / c.kept_as);
        EXPECT_EQ(slurp(*kept), "x = ");
        // Earlier copies keep their bytes, including the one that is used again.
        for (const auto& [name, bytes] : c.earlier) EXPECT_EQ(slurp(dir / name), bytes);
    }
}

TEST_F(SettingsFile, FileThatCannotBeReadIsReportedNotTakenForMissing) {
    // The path exists but cannot be read as a file, so it must not pass for a first start. Copying
    // it fails as well, and the single log line has to say both.
    fs::create_directories(file);  // a folder where the file should be
    log::Capture capture;
    Settings s = settings::load_settings();
    std::string err = capture.texts(log::Stream::Err).at(0);
    EXPECT_EQ(s, Settings{});
    EXPECT_EQ(err.rfind("VOKARI_SETTINGS load failed: ", 0), 0u);
    EXPECT_NE(err.find("keeping a copy failed"), std::string::npos) << err;
}

// The settings of a file holding only `key = "stored"`, which the next save writes back as it was.
Settings read_and_written_back(std::string_view key, std::string_view stored) {
    // The stored word is placed between the quotes without escaping, so callers must pass text
    // with no quote or backslash in it.
    const std::string text = std::string(key) + " = \"" + std::string(stored) + "\"\n";
    auto read = settings::from_text(text);
    // GoogleTest's ASSERT macros return without a value and cannot be used in a function that
    // returns Settings. The failure is recorded by hand, and defaults let the caller carry on.
    if (!read) {
        ADD_FAILURE() << read.error().to_string();
        return Settings{};
    }
    auto written = settings::to_text(*read);
    EXPECT_TRUE(written);
    // Searching for the whole line, from key to newline, makes sure that the word is written back
    // with nothing added to it.
    if (written) EXPECT_NE(written->find(text), std::string::npos) << *written;
    return std::move(read).value();
}

TEST(SettingsMicrophone, EachStoredNameReadsAsItsChoiceAndIsWrittenBackAsItWas) {
    using Kind = MicChoice::Kind;
    struct Case {
        const char* stored;
        MicChoice choice;
    };
    // A prefix picks the kind and the rest is its value: "uid:mic-1" gives the id "mic-1". With
    // nothing after the colon it is still an id or a label, not Unknown. Case counts, so "Off"
    // does not switch the microphone off.
    const Case cases[] = {
        {"default", MicChoice::system_default()},
        {"off", MicChoice::off()},
        {"uid:mic-1", MicChoice::id("mic-1")},
        {"uid:", MicChoice::id("")},
        {"device:USB Mic", MicChoice::label("USB Mic")},
        {"device:", MicChoice::label("")},
        // A word this version does not know chooses no device and survives the next save.
        {"", {Kind::Unknown, ""}},
        {"Off", {Kind::Unknown, "Off"}},
        {"USB Mic", {Kind::Unknown, "USB Mic"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(read_and_written_back("mic_source", c.stored).mic_source, c.choice);
    }
    EXPECT_EQ(Settings{}.mic_source, MicChoice::system_default());
}

// The interface language and the Qwen region read as their choices: any word but "en" has always
// meant Chinese, and any but "intl" the Beijing region. The next save writes the choice's own word.
TEST(SettingsChoices, TheLanguageAndTheQwenRegionReadAsTheWordsAlwaysMeant) {
    struct Case {
        const char* key;
        const char* stored;
        const char* written;
        UiLanguage language;
        QwenRegion region;
    };
    // Each row stores one key, so the other column shows that setting's default. For the language,
    // an absent key and an unknown word differ: without the key it is English, while "EN" or an
    // empty word reads as Chinese.
    const Case cases[] = {
        {"ui_language", "en", "en", UiLanguage::English, QwenRegion::Beijing},
        {"ui_language", "zh", "zh", UiLanguage::Chinese, QwenRegion::Beijing},
        {"ui_language", "EN", "zh", UiLanguage::Chinese, QwenRegion::Beijing},
        {"ui_language", "", "zh", UiLanguage::Chinese, QwenRegion::Beijing},
        {"qwen_region", "intl", "intl", UiLanguage::English, QwenRegion::Intl},
        {"qwen_region", "beijing", "beijing", UiLanguage::English, QwenRegion::Beijing},
        {"qwen_region", "INTL", "beijing", UiLanguage::English, QwenRegion::Beijing},
        {"qwen_region", "singapore", "beijing", UiLanguage::English, QwenRegion::Beijing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.stored);
        auto read = settings::from_text(std::string(c.key) + " = \"" + c.stored + "\"\n");
        ASSERT_TRUE(read) << read.error().to_string();
        EXPECT_EQ(read->ui_language, c.language);
        EXPECT_EQ(read->qwen_region, c.region);
        auto written = settings::to_text(*read);
        ASSERT_TRUE(written);
        // Unlike the microphone and listen names, an unknown word does not survive here:
        // "singapore" is read as Beijing and written back as "beijing".
        EXPECT_NE(written->find(std::string(c.key) + " = \"" + c.written + "\"\n"), std::string::npos) << *written;
    }
    EXPECT_EQ(Settings{}.ui_language, UiLanguage::English);
    EXPECT_EQ(Settings{}.qwen_region, QwenRegion::Beijing);
}

// A file may name a service that cannot be chosen (Gemini and OpenAI are not offered yet, or a
// later version's): the program translates with the default service and says so, and the file
// keeps every other value, is not set aside and is not written.
TEST(SettingsListenSource, EachStoredNameReadsAsItsChoiceAndIsWrittenBackAsItWas) {
    struct Case {
        const char* stored;
        ListenChoice choice;
    };
    // Everything after "app:" is taken as it stands, slashes included, and may be empty. Case
    // counts here too: "System" is kept as an unknown word and does not select the system sound.
    const Case cases[] = {
        {"system", ListenChoice::system()},
        {"meeting-bus", ListenChoice::meeting_bus()},
        {"off", ListenChoice::off()},
        {"app:/usr/bin/zoom", ListenChoice::app("/usr/bin/zoom")},
        {"app:", ListenChoice::app("")},
        // A word this version does not know chooses nothing and survives the next save.
        {"bus", {ListenChoice::Kind::Unknown, "bus"}},
        {"System", {ListenChoice::Kind::Unknown, "System"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(read_and_written_back("listen_source", c.stored).listen_source, c.choice);
    }
}

TEST_F(SettingsFile, AServiceThatIsNotOfferedIsNotTheChosenOne) {
    struct Case {
        const char* stored;
        const char* chosen;
        bool said;
    };
    // A service that is known but not offered, a word nobody knows and an empty word all end the
    // same way, with the default in use and one line in the log.
    const Case cases[] = {
        {"openai", "doubao", true}, {"gemini", "doubao", true}, {"deepl", "doubao", true},
        {"", "doubao", true},       {"qwen", "qwen", false},    {"doubao", "doubao", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        const std::string text = std::string("provider = \"") + c.stored + "\"\nspeaker_volume = 42\n";
        write_file(text);
        log::Capture capture;
        std::optional<std::string> note;
        const Settings s = settings::load_settings(note);
        EXPECT_EQ(provider_text(s.provider), c.chosen);
        EXPECT_EQ(s.speaker_volume, 42u);
        // The note is kept for a file that could not be read. This one was read, so only the log
        // mentions the change of service.
        EXPECT_FALSE(note);
        EXPECT_EQ(slurp(file), text);
        EXPECT_FALSE(fs::exists(dir / "settings.toml.bad"));
        const auto lines = capture.texts(log::Stream::Err);
        // An offered service must load without a word in the log. The assertion also has to stop
        // the test here, because the first line is read next.
        ASSERT_EQ(lines.size(), c.said ? 1u : 0u);
        if (c.said) {
            EXPECT_EQ(lines[0], std::string("VOKARI_SETTINGS provider \"") + c.stored + "\" is not offered; using \"doubao\"");
        }
    }
}
