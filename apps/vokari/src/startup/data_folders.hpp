#pragma once
// Start-up's care of the folders the program keeps, before anything reads them: what an earlier
// version left readable by others is made private, and what saves killed mid-way left is removed.
namespace vokari::startup {

// The data folder and the key's folder, with everything in them.
void tidy_data_folders();

}  // namespace vokari::startup
