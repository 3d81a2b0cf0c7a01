// The program's own drive, as the start-up and login windows look for it:
// the --drive folder, or the qualifying removable drive the program runs
// from (or that holds the current folder).
#pragma once

#include <string>

#include "mac/core/disk_tool.h"

namespace macui {

using mac::OwnDrive;

// Starts watching the drives: the --drive folder alone, or the computer's
// removable drives. When the drive served goes away, the manager ends the
// program. false (told on standard error) when the drives cannot be
// watched.
bool StartWatchingDrives(const std::string &driveFolder);

// The program's own drive among those seen.
OwnDrive FindOwnDrive();

} // namespace macui
