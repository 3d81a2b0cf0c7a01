// The main window: the login page, and over it once logged in the main
// page (menus, toolbar, the panes' place, the protection and usage texts).
// The menu bar lives in this window; its items follow the page shown.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "mac/core/vault_pane_model.h"

#include "mac/ui/window_controller.h"

namespace macui {

class ChangePasswordWindow;
class VaultPane;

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
    // The commands the vault pane allows, on its buttons and menu items.
    void ApplyPaneEnabling(const mac::PaneEnabling &enabling);

    GtkWidget *stack_ = nullptr;
    // The login page.
    GtkWidget *language_ = nullptr, *password_ = nullptr, *loginBtn_ = nullptr;
    GtkWidget *forgetBtn_ = nullptr, *spinner_ = nullptr, *loginTitle_ = nullptr;
    // The main page.
    GtkWidget *protectLabel_ = nullptr, *usageLabel_ = nullptr;
    std::unique_ptr<VaultPane> vault_;
    GtkWidget *computerPlace_ = nullptr;
    mac::PaneEnabling paneEnabling_;
    std::map<std::string, GtkWidget *> menus_;   // by menu identifier
    std::map<std::string, GtkWidget *> buttons_; // the toolbar's, by identifier
    bool loggedIn_ = false;
    ChangePasswordWindow *changePW_ = nullptr;
};

} // namespace macui
