/*
 * Builds the picker lists and maps saved settings to an index in them. The find_or_add functions
 * compare by the settings' own choice or key, and append an entry when the saved item is gone, so
 * the list passed in may grow. Several fallbacks return index 0 and therefore count on the list
 * builders putting Off or the system default first.
 */
#include "devices/choices.hpp"

#include "vokari/core/log.hpp"

namespace vokari::devices {

MicChoice mic_choice(const DeviceChoice& choice) {
    switch (choice.kind) {
        case DeviceChoice::Kind::Off: return MicChoice::off();
        case DeviceChoice::Kind::MissingByLabel: return MicChoice::label(choice.label);
        // A missing device yields the same choice as a present one, so keeping its entry selected
        // does not change the saved id.
        case DeviceChoice::Kind::Device:
        case DeviceChoice::Kind::MissingById: return MicChoice::id(choice.id);
    }
    return MicChoice::off();
}

std::vector<DeviceChoice> device_choices_from(const std::vector<DeviceEntry>& devices) {
    // Off must stay at index 0: find_or_add_device_choice returns 0 for Off, for an unknown choice
    // and for an unresolved system default.
    std::vector<DeviceChoice> out{DeviceChoice::off()};
    for (const auto& d : devices) out.push_back(DeviceChoice::device(d.id, d.name));
    return out;
}

Result<std::vector<DeviceChoice>, Error> input_device_choices() {
    auto devices = list_input_devices();
    if (!devices) return Err(std::move(devices).error());
    return device_choices_from(*devices);
}

std::vector<DeviceChoice> input_device_choices_or_default() {
    auto choices = input_device_choices();
    if (choices) return std::move(choices).value();
    log::err("VOKARI_DEVICES " + choices.error().message);
    return {DeviceChoice::off()};
}

std::size_t find_or_add_device_choice(std::vector<DeviceChoice>& choices, const MicChoice& saved,
                                      const std::optional<std::string>& default_id) {
    using Kind = MicChoice::Kind;
    switch (saved.kind) {
        // The system default selects the concrete device that currently has that id. Without a
        // default id, or when that device is not in the list, the result is 0.
        case Kind::SystemDefault:
            if (default_id) {
                for (std::size_t i = 0; i < choices.size(); ++i) {
                    if (choices[i].kind == DeviceChoice::Kind::Device && choices[i].id == *default_id) return i;
                }
            }
            return 0;
        case Kind::Off:
        case Kind::Unknown: return 0;
        case Kind::Id: break;
        case Kind::Label: break;
    }
    // This pass also finds a missing entry added by an earlier call, so repeating the call with
    // the same saved choice does not add duplicates.
    for (std::size_t i = 0; i < choices.size(); ++i) {
        if (mic_choice(choices[i]) == saved) return i;
    }
    // For an id choice, saved.name holds the id, not a readable name.
    if (saved.kind == Kind::Id) {
        choices.push_back(DeviceChoice::missing_by_id(saved.name));
        return choices.size() - 1;
    }
    // A saved label selects a present device only when its name is unique. With one "Headset" its
    // index is returned; with two, matches is 2 and a missing entry labelled "Headset" is
    // appended, so neither device is picked by chance.
    std::optional<std::size_t> found;
    std::size_t matches = 0;
    for (std::size_t i = 0; i < choices.size(); ++i) {
        if (choices[i].kind == DeviceChoice::Kind::Device && choices[i].name == saved.name) {
            ++matches;
            found = i;
        }
    }
    if (matches == 1) return *found;
    choices.push_back(DeviceChoice::missing_by_label(saved.name));
    return choices.size() - 1;
}

std::size_t resolve_saved_device_choice(std::vector<DeviceChoice>& choices, const MicChoice& saved) {
    std::optional<std::string> default_id;
    // The default device is looked up only when the saved choice needs it, which spares the other
    // kinds a device listing.
    if (saved.kind == MicChoice::Kind::SystemDefault) default_id = default_input_device_id();
    return find_or_add_device_choice(choices, saved, default_id);
}

std::optional<std::string> saved_microphone_device(std::vector<DeviceChoice> choices, const MicChoice& saved) {
    // The index may point at an entry just appended to this function's own copy of the list; the
    // caller's list is unchanged. Such an entry is not of kind Device and gives nothing.
    const auto& chosen = choices[resolve_saved_device_choice(choices, saved)];
    if (chosen.kind != DeviceChoice::Kind::Device) return std::nullopt;
    return "uid:" + chosen.id;
}

std::vector<OutputOption> output_device_options(const std::vector<DeviceEntry>& devices,
                                                const std::optional<std::string>& default_id) {
    // Stays empty when there is no default id or the listing lacks it; the system default option
    // is created in either case.
    std::string name;
    if (default_id) {
        for (const auto& d : devices) {
            if (d.id == *default_id) {
                name = d.name;
                break;
            }
        }
    }
    std::vector<OutputOption> out{OutputOption::system_default(std::move(name))};
    append_device_options(out, devices);
    return out;
}

void append_device_options(std::vector<OutputOption>& options, const std::vector<DeviceEntry>& devices) {
    for (const auto& d : devices) options.push_back(OutputOption::device("uid:" + d.id, d.name));
}

// Returns 0, the system default's place, for "default" and for keys that cannot be understood. An
// absent "uid:abc" is appended as a missing option showing "abc", while a bare "uid:" has no id to
// show and gives 0.
std::size_t find_or_add_output_option(std::vector<OutputOption>& options, const std::string& key) {
    if (key == "default") return 0;
    for (std::size_t i = 0; i < options.size(); ++i) {
        if (options[i].id == key) return i;
    }
    if (key.size() > 4 && key.starts_with("uid:")) {
        options.push_back(OutputOption::missing(key, key.substr(4)));
        return options.size() - 1;
    }
    return 0;
}

ListenChoice listen_choice(const ListenSource& source) {
    switch (source.kind) {
        case ListenSource::Kind::Off: return ListenChoice::off();
        case ListenSource::Kind::MeetingBus: return ListenChoice::meeting_bus();
        case ListenSource::Kind::System: return ListenChoice::system();
        // A running process and a named application both become an app choice, so a source found
        // as a process can satisfy a choice saved by name.
        case ListenSource::Kind::Process: return ListenChoice::app(source.exe);
        case ListenSource::Kind::App: return ListenChoice::app(source.name);
    }
    return ListenChoice::off();
}

// Looks for an equal choice first, and appends the source when an app, system or meeting bus
// choice has none.
std::size_t find_or_add_listen_source(std::vector<ListenSource>& sources, const ListenChoice& choice) {
    for (std::size_t i = 0; i < sources.size(); ++i) {
        if (listen_choice(sources[i]) == choice) return i;
    }
    using Kind = ListenChoice::Kind;
    if (choice.kind == Kind::App) {
        sources.push_back(ListenSource::app(choice.name));
        return sources.size() - 1;
    }
    if (choice.kind == Kind::System || choice.kind == Kind::MeetingBus) {
        sources.push_back(choice.kind == Kind::System ? ListenSource::system() : ListenSource::meeting_bus());
        return sources.size() - 1;
    }
    // Reached when the choice is of another kind and the list has no equal entry. The meeting bus
    // is preferred over the system source wherever they stand in the list, and index 0 is the last
    // resort.
    for (auto kind : {ListenSource::Kind::MeetingBus, ListenSource::Kind::System}) {
        for (std::size_t i = 0; i < sources.size(); ++i) {
            if (sources[i].kind == kind) return i;
        }
    }
    return 0;
}

}  // namespace vokari::devices
