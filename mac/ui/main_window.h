// The main window: the login page, and over it once logged in the main
// page (menus, toolbar, the panes' place, the protection and usage texts).
// The menu bar lives in this window; its items follow the page shown.
#pragma once

#include <map>
#include <string>

#include "mac/ui/window_controller.h"

namespace macui {

class ChangePasswordWindow;

class MainWindow : public WindowController {
  public:
    MainWindow();
    ~MainWindow() override;
    void reSetPageLanguage() override;
    bool LoggedIn() const { return loggedIn_; }
    // Logs out and returns to the login page (the lock command; also after
    // a password change).
    void lockAction();

  private:
    GtkWidget *BuildMenuBar();
    GtkWidget *BuildLoginPage();
    GtkWidget *BuildMainPage();
    void Login();
    void ForgottenPassword();
    void ShowMainPage();
    void ShowLoginPage();
    // The drive check on returning to the login page.
    void CheckDrive();
    void SetLanguage(const std::string &language);
    void EnableMenus();
    void changePassword();
    void Menu(const std::string &id, GCallback action);

    GtkWidget *stack_ = nullptr;
    // The login page.
    GtkWidget *language_ = nullptr, *password_ = nullptr, *loginBtn_ = nullptr;
    GtkWidget *forgetBtn_ = nullptr, *spinner_ = nullptr, *loginTitle_ = nullptr;
    // The main page.
    GtkWidget *protectLabel_ = nullptr, *usageLabel_ = nullptr;
    GtkWidget *vaultPlace_ = nullptr, *computerPlace_ = nullptr;
    std::map<std::string, GtkWidget *> menus_;   // by menu identifier
    std::map<std::string, GtkWidget *> buttons_; // the toolbar's, by identifier
    bool loggedIn_ = false;
    ChangePasswordWindow *changePW_ = nullptr;
};

} // namespace macui
