/*
 * Turns each question about the window and each user action into one JSON request to the agent and
 * reads the answer back. Questions fall back to an empty or false result when the answer lacks the
 * expected member, while actions give "" or the reason they failed. The waiting calls, and the
 * filling of a field, repeat these single requests through wait_for until they hold or time runs
 * out. Nothing the window shows is cached, so two calls in a row can see different states; only
 * the screenshot counter carries over between calls.
 */
#include "journey_steps.hpp"

#include <algorithm>

#include <cstdio>
#include <sstream>

namespace vokari::journey {

std::vector<std::string> Screen::texts() {
    std::vector<std::string> out;
    const Json answer = agent_.ask({{"op", "texts"}});
    for (const auto& t : answer.value("texts", Json::array())) out.push_back(t.value("text", ""));
    return out;
}

// Asks the agent anew, so after a failed check it shows the window as it is now, which may be
// later than what the check saw. Texts flagged as truncated are marked "(cut)".
std::string Screen::dump() {
    std::ostringstream out;
    const Json answer = agent_.ask({{"op", "texts"}});
    for (const auto& t : answer.value("texts", Json::array()))
        out << "  [" << t.value("name", "") << "] " << (t.value("truncated", false) ? "(cut) " : "") << t.value("text", "")
            << "\n";
    return out.str();
}

bool Screen::shows_text(const std::string& text) {
    for (const auto& t : texts())
        if (t == text) return true;
    return false;
}

bool Screen::shows_text_containing(const std::string& part) {
    for (const auto& t : texts())
        if (t.find(part) != std::string::npos) return true;
    return false;
}

// Reads the answer itself instead of using texts(), which drops the truncated flag needed here.
bool Screen::shows_whole_text_containing(const std::string& part) {
    const Json answer = agent_.ask({{"op", "texts"}});
    for (const auto& t : answer.value("texts", Json::array()))
        if (!t.value("truncated", false) && t.value("text", "").find(part) != std::string::npos) return true;
    return false;
}

// Counts only items flagged as shown, since the answer can also list items that are not. A failed
// request has no "items" and so counts as 0.
std::size_t Screen::shown_count(const std::string& name) {
    std::size_t n = 0;
    for (const auto& item : agent_.ask({{"op", "find"}, {"name", name}}).value("items", Json::array()))
        if (item.value("shown", false)) ++n;
    return n;
}

bool Screen::shown(const std::string& name) { return shown_count(name) > 0; }

// Both flags must hold on the same item: one shown but disabled and another enabled but hidden do
// not add up to true.
bool Screen::shown_enabled(const std::string& name) {
    for (const auto& item : agent_.ask({{"op", "find"}, {"name", name}}).value("items", Json::array()))
        if (item.value("shown", false) && item.value("enabled", false)) return true;
    return false;
}

std::string Screen::outcome(const Json& answer) {
    // The agent answers an input once the window has run its reactions and drawn them.
    if (answer.value("ok", false)) return "";
    // Errors that AgentClient makes up itself, such as "agent gone", come through here in the same
    // form as the agent's own.
    return answer.value("error", "no answer");
}

std::string Screen::click(const std::string& name, const std::string& within) {
    Json request{{"op", "click"}, {"name", name}};
    if (!within.empty()) request["within"] = within;
    const auto why = outcome(agent_.ask(request));
    return why.empty() ? why : "click on \"" + name + "\": " + why;
}

std::string Screen::click_text(const std::string& text, const std::string& within) {
    Json request{{"op", "click_text"}, {"text", text}};
    if (!within.empty()) request["within"] = within;
    const auto why = outcome(agent_.ask(request));
    return why.empty() ? why : "click on the text \"" + text + "\": " + why;
}

std::string Screen::key(const std::string& key, const std::vector<std::string>& mods) {
    return outcome(agent_.ask({{"op", "key"}, {"key", key}, {"mods", mods}}));
}

std::vector<std::string> Screen::focus() {
    const Json answer = agent_.ask({{"op", "focus"}});
    std::vector<std::string> names;
    if (answer.value("ok", false))
        for (const auto& n : answer.value("names", Json::array())) names.push_back(n.get<std::string>());
    return names;
}

bool Screen::focus_within(const std::string& name) {
    const auto names = focus();
    return std::find(names.begin(), names.end(), name) != names.end();
}

// A refused request and a missing value both come back as JSON null, so callers check the type
// before reading.
Json Screen::state(const std::string& name) {
    const Json answer = agent_.ask({{"op", "state"}, {"name", name}});
    return answer.value("ok", false) ? answer.value("value", Json()) : Json();
}

std::string Screen::chosen(const std::string& labels, const std::string& index) {
    const Json list = state(labels);
    const Json row = state(index);
    // The types are checked before get(), which would throw on a mismatch.
    if (!list.is_array() || !row.is_number_integer()) return "";
    const auto at = row.get<long long>();
    // The sign is tested before the cast to an unsigned index. With three labels, row 2 gives the
    // third, while rows 3 and -1 give "".
    if (at < 0 || at >= static_cast<long long>(list.size()) || !list[static_cast<std::size_t>(at)].is_string()) return "";
    return list[static_cast<std::size_t>(at)].get<std::string>();
}

std::string Screen::type(const std::string& text) { return outcome(agent_.ask({{"op", "type"}, {"text", text}})); }

std::string Screen::fill(const std::string& field, const std::string& text, const std::string& within,
                         Clock::duration limit) {
    std::string last;
    const bool shows = wait_for([&] {
        // Each attempt starts over with the click, so focus is set again before anything is typed.
        // `last` keeps the latest attempt's reason for the final message.
        last = click(field, within);
        if (!last.empty()) return false;
        (void)key("A", {"ctrl"});
        // Typing follows Ctrl+A so that it replaces what the field holds; otherwise a repeated
        // attempt would append to the text of the one before.
        last = type(text);
        return last.empty() && shows_text_containing(text);
    }, limit);
    if (shows) return "";
    return field + " never showed \"" + text + "\"" + (last.empty() ? "" : ": " + last);
}

std::string Screen::wheel(const std::string& name, int notches, const std::string& within) {
    Json request{{"op", "wheel"}, {"name", name}, {"notches", notches}};
    if (!within.empty()) request["within"] = within;
    const auto why = outcome(agent_.ask(request));
    return why.empty() ? why : "wheel on \"" + name + "\": " + why;
}

std::string Screen::scroll_to(const std::string& name, const std::string& on, int most_notches) {
    // Until it is in view whole: a click lands on the middle of what shows, and a sliver at the
    // viewport's edge is where a user would not click. One notch past its first showing at most,
    // for an item taller than the viewport.
    bool seen = false;
    for (int i = 0; i < most_notches; ++i) {
        const auto items = agent_.ask({{"op", "find"}, {"name", name}}).value("items", Json::array());
        bool any = false;
        for (const auto& item : items) {
            if (item.value("whole", false)) return "";
            any = any || item.value("shown", false);
        }
        // Partly in view on two looks in a row, with one notch between them, is accepted. If the
        // item leaves view in between, `seen` falls back to false and the count starts again.
        if (any && seen) return "";
        seen = any;
        if (auto why = wheel(on, 1); !why.empty()) return why;
    }
    // The last notch has had no look after it yet, so this checks once more, and here a partial
    // showing is enough.
    return shown(name) ? "" : "\"" + name + "\" not reached by the wheel on \"" + on + "\"";
}

std::string Screen::close_window() { return outcome(agent_.ask({{"op", "close"}})); }

bool Screen::wait_shown(const std::string& name, Clock::duration limit) {
    return wait_for([&] { return shown(name); }, limit);
}

bool Screen::wait_gone(const std::string& name, Clock::duration limit) {
    return wait_for([&] { return !shown(name); }, limit);
}

bool Screen::wait_text(const std::string& text, Clock::duration limit) {
    return wait_for([&] { return shows_text(text); }, limit);
}

void Screen::shot(const std::string& step) {
    char prefix[8];
    // The counter is raised before use and zero-padded, so files sort in the order taken: a first
    // shot "list" becomes "01-list.png". The agent's answer is not checked, so a failed screenshot
    // does not fail the case.
    std::snprintf(prefix, sizeof(prefix), "%02d-", ++shot_number_);
    agent_.ask({{"op", "shot"}, {"path", (shots_ / (prefix + step + ".png")).string()}});
}

}  // namespace vokari::journey
