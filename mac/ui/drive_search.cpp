#include "mac/ui/drive_search.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "mac/core/drive_sources.h"

namespace macui {

using mac::XXDiskTool;

bool StartWatchingDrives(const std::string &driveFolder) {
    std::unique_ptr<mac::DriveSource> source;
    if (!driveFolder.empty())
        source = std::make_unique<mac::FolderDriveSource>(driveFolder);
    else
        source = std::make_unique<mac::LiveDriveSource>();
    if (int error = XXDiskTool::shareDiskTool().startWithSource(std::move(source)); error != 0) {
        std::fprintf(stderr, "corvane-usbenc: the drives cannot be watched: %s\n",
                     std::strerror(error));
        return false;
    }
    return true;
}

OwnDrive FindOwnDrive() {
    char here[4096];
    std::string current = getcwd(here, sizeof here) ? here : "";
    return XXDiskTool::shareDiskTool().findOwnDrive(XXDiskTool::getAppRunPath(), current);
}

} // namespace macui
