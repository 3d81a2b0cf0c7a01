// The program's one of each: the drive folder it was given, the
// application object, and whether it has begun to end.
#pragma once

#include <functional>
#include <string>

namespace macui {

class AppDelegate;

class AppContext {
  public:
    static AppContext &Get();

    AppDelegate *Delegate() const { return delegate_; }
    // Set once the program ends: work that comes back then is not shown.
    bool Ending() const { return ending_; }
    void SetEnding() { ending_ = true; }
    void SetDelegate(AppDelegate *d) { delegate_ = d; }
    // The folder --drive named ("" when the drive is found among the
    // removable drives).
    const std::string &DriveFolder() const { return driveFolder_; }
    void SetDriveFolder(std::string folder) { driveFolder_ = std::move(folder); }

  private:
    AppDelegate *delegate_ = nullptr;
    bool ending_ = false;
    std::string driveFolder_;
};

} // namespace macui
