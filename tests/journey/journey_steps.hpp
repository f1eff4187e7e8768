#pragma once
// The user's side of the journey: what the window shows (texts and named items on screen) and
// what a user does to it (clicks on shown items, keys, typing), through the journey agent. Each
// step leaves a screenshot named after it.
#include <string>
#include <vector>

#include "journey_support.hpp"

namespace vokari::journey {

class Screen {
public:
    Screen(AgentClient& agent, fs::path shots) : agent_(agent), shots_(std::move(shots)) {}

    // The texts shown now, top to bottom.
    std::vector<std::string> texts();
    // All of them on one line each, for a failure message.
    std::string dump();
    bool shows_text(const std::string& text);
    // A text containing `part`.
    bool shows_text_containing(const std::string& part);
    // A text containing `part`, shown whole: neither elided nor cut at its last line.
    bool shows_whole_text_containing(const std::string& part);
    // An item of this name is on screen.
    bool shown(const std::string& name);
    bool shown_enabled(const std::string& name);
    std::size_t shown_count(const std::string& name);
    // The named items from the keyboard focus up to the window, innermost first.
    std::vector<std::string> focus();
    // The focus is inside an item of this name.
    bool focus_within(const std::string& name);
    // The window's state of this name, as JSON (null when there is none).
    Json state(const std::string& name);
    // The label of a list state at the row its index state holds: what a picker has chosen
    // ("" when the index is outside the list).
    std::string chosen(const std::string& labels, const std::string& index);

    // Each returns "" on success or why the user could not do it.
    // `within`: the item named so inside an item of that name.
    std::string click(const std::string& name, const std::string& within = {});
    std::string click_text(const std::string& text, const std::string& within = {});
    std::string key(const std::string& key, const std::vector<std::string>& mods = {});
    std::string type(const std::string& text);
    // Clicks the field and types `text` over what it holds, again until the text shows: a field can
    // be read-only for a moment (until a service answers) and a click while a card moves can miss.
    // "" once it shows, else why not.
    std::string fill(const std::string& field, const std::string& text, const std::string& within = {},
                     Clock::duration limit = 60s);
    // The wheel turned `notches` notches (positive: down) with the pointer on the item.
    std::string wheel(const std::string& name, int notches, const std::string& within = {});
    // The wheel turned down on `on` until `name` is on screen, as a user scrolls to it.
    std::string scroll_to(const std::string& name, const std::string& on, int most_notches = 40);
    std::string close_window();

    bool wait_shown(const std::string& name, Clock::duration limit = 30s);
    bool wait_gone(const std::string& name, Clock::duration limit = 30s);
    bool wait_text(const std::string& text, Clock::duration limit = 30s);

    // Saves "NN-<step>.png" in the shots folder.
    void shot(const std::string& step);

private:
    std::string outcome(const Json& answer);
    AgentClient& agent_;
    fs::path shots_;
    int shot_number_ = 0;
};

}  // namespace vokari::journey
