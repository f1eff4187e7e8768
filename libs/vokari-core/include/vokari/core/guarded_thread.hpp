#pragma once
// Thread bodies never let an exception escape: it is caught, handed to the caller's report
// (the thread's own failure line), and the thread ends normally.
#include <functional>
#include <optional>
#include <string>
#include <thread>

namespace vokari {

// Runs `body`. Returns the text of an exception that escaped it ("unknown exception" for one
// that is not a std::exception), or nothing when it returned.
std::optional<std::string> run_guarded(const std::function<void()>& body);

// Starts a thread that names itself `name` (cut where the platform needs) before this returns,
// and runs `body` guarded; when it fails, `on_failure(text)` runs on that thread, and an exception from
// on_failure is swallowed. Throws std::system_error, as std::thread does, when no thread can
// be started.
std::thread spawn_guarded(std::string name, std::function<void()> body,
                          std::function<void(const std::string&)> on_failure);

}  // namespace vokari
