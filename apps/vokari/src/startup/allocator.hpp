#pragma once
// The heap's settings, set once at the start of main() before any thread exists.

namespace vokari::startup {

void tune_allocator();

}  // namespace vokari::startup
