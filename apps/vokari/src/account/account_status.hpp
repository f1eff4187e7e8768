#pragma once
// The account area of the window: who is signed in, the bound sign-in methods, the wallet's
// balance texts, the model prices, the client-update banner and what the start control says.
// One writer hands all of it to the account's, the venue's and the navigation's controllers, on
// the UI thread, from a profile (none: signed out) and the state of the service choice; every
// account result, the account timer, start-up and the service and key handlers end by calling it.
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "shell/handler_ports.hpp"
#include "vokari/account/records.hpp"
#include "vokari/engine/services.hpp"
#include "vokari/ui/main_window.hpp"

namespace vokari::wiring {

class AccountLink;

// Whether the wallet's spendable funds fall short of one reserve window at the managed price of
// `provider`; none while that price or a reserve window of 1 to 600 s is not known.
std::optional<bool> funds_short_of_reserve(const account::Profile& profile, api::ProviderKind provider);

// What the start button says stands in the way of a signed-in account's meeting start: the
// start's own admission rule, so the button and the start refuse alike.
ui::StartBlocker start_blocker(const account::Profile& profile, bool personal, bool key_present,
                               api::ProviderKind provider);

// The program's own stop steps of the meeting and of the venue, for what must end without the
// user's press; an empty step has nothing to stop.
struct SessionStops {
    std::function<void()> meeting;
    std::function<void()> venue;
};

// The writer itself. `keys`: whether the user has an own key, in provider order.
void apply_account_status(const ui::MainWindow& window, const std::optional<account::Profile>& profile,
                          bool personal, api::ProviderKind provider, const std::array<bool, 4>& keys,
                          const SessionStops& stops = {});

// The price texts of the selected model (none: signed out).
void show_model_prices(const ui::MainWindow& window, const std::optional<account::Profile>& profile);
// Whether the funds fall short of a reserve window at the price of the model the window has chosen
// (never when signed out).
bool short_of_reserve(const ui::MainWindow& window, const std::optional<account::Profile>& profile);

// Shows a client-update notice under the key "<prefix>:<version>". A new key is announced unless
// a session or venue runs and the update is optional; `always_required` also announces a
// required notice whose key is already shown. A required update ends a running session and venue
// through `stops`.
void show_update_notice(const ui::MainWindow& window, std::string_view key_prefix, const account::Notice& notice,
                        bool always_required, const SessionStops& stops);

// The service choice the account area reads besides the profile; start-up makes it once and
// the handlers that change it share it.
struct AccountAreaState {
    std::shared_ptr<engine::Shared<bool>> personal_key_mode = std::make_shared<engine::Shared<bool>>(false);
    std::shared_ptr<engine::Shared<api::ProviderKind>> selected_provider =
        std::make_shared<engine::Shared<api::ProviderKind>>(api::ProviderKind::Doubao);
    std::shared_ptr<engine::Shared<std::array<bool, 4>>> provider_keys =
        std::make_shared<engine::Shared<std::array<bool, 4>>>();
};

// The writer bound to that state and to the stop steps (both read at each call): the callers give
// only the window and the profile.
using AccountStatusWriter = std::function<void(const ui::MainWindow&, const std::optional<account::Profile>&)>;
AccountStatusWriter account_status_writer(std::shared_ptr<const AccountAreaState> state,
                                          std::shared_ptr<const SessionStops> stops);

// The handlers' account: the link's signed-in snapshot, and the area re-applied as it stands now
// (none when signed out) after a handler changed the service choice.
std::shared_ptr<const actions::AccountGate> linked_account(std::shared_ptr<AccountLink> link,
                                                            AccountStatusWriter writer);

}  // namespace vokari::wiring
