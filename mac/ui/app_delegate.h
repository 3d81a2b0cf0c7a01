// The application object: the window controllers (each made when first
// needed), the menu texts, and the one way the program ends.
#pragma once

#include <memory>
#include <string>

#include "mac/ui/window_controller.h"

namespace macui {

class HelloWindow;
class AgreementWindow;
class RegistWindow;
class MainWindow;
class AboutWindow;
class ProtocalWindow;
class CheckVersionWindow;

class AppDelegate {
  public:
    AppDelegate();
    ~AppDelegate();

    // What must be in place before any window: the results of vault calls
    // and drive events on the main loop, the program's private folder made
    // afresh, the drives watched. false (told on standard error) when the
    // program cannot run.
    bool Prepare();
    // The start-up window.
    void applicationDidFinishLaunching();
    // This run's private folder (decrypted copies go there).
    const std::string &PrivateFolder() const { return privateFolder_; }
    // The end, however it comes (Exit, the last window closed, the drive
    // gone, a signal): see Terminate in app_delegate.cpp for the order.
    void Terminate();
    // Every open window's texts and the menus in the active language.
    void reSetPageLanguage();

    void OpenAgreement();
    void OpenRegist();
    void OpenMain();
    void aboutUs();
    void OpenProtocal();
    void checkUpdata();
    MainWindow *Main() const { return main_.get(); }

    // A window went away; the program ends with the last one.
    void WindowGone(WindowController *controller);

  private:
    bool AnyWindowOpen() const;

    std::unique_ptr<HelloWindow> hello_;
    std::unique_ptr<AgreementWindow> agreement_;
    std::unique_ptr<RegistWindow> regist_;
    std::unique_ptr<MainWindow> main_;
    std::unique_ptr<AboutWindow> about_;
    std::unique_ptr<ProtocalWindow> protocal_;
    std::unique_ptr<CheckVersionWindow> checkVersion_;
    bool ending_ = false;
    std::string privateFolder_;
};

} // namespace macui
