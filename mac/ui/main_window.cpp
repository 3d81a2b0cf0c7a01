/*
 * Builds the main window, a menu bar over a stack of login page and main page, and moves between
 * the two. Static tables give each menu entry and tool button an identifier, under which the
 * widgets are kept for wiring, labels and enabling. Login leads to ShowMainPage, which loads the
 * vault pane; lockAction logs out, returns to the login page and has CheckDrive start the manager
 * again for the next login. What is enabled follows from loggedIn_ and the state the vault pane
 * last reported. Manager results arrive in callbacks, which test Open() before they touch widgets.
 */
#include "mac/ui/main_window.h"

#include "mac/core/disk_file_manager.h"
#include "mac/core/xx_tool.h"
#include "mac/ui/app_context.h"
#include "mac/ui/app_delegate.h"
#include "mac/ui/backup_windows.h"
#include "mac/ui/change_pw_window.h"
#include "mac/ui/computer_pane.h"
#include "mac/ui/drive_search.h"
#include "mac/ui/format_dialog.h"
#include "mac/ui/info_windows.h"
#include "mac/ui/ui_support.h"
#include "mac/ui/vault_pane.h"

namespace macui {

using mac::XXDiskFileManager;
using mac::XXDiskResultObjct;
using mac::XXTool;

namespace {

// The menu bar: each menu and item by its identifier and text key.
struct MenuRow {
    // The identifier is the widget's name, its key in menus_ and what the enabling rules compare
    // with, so renaming one means changing all of these.
    const char *id;
    const char *key;
};
// One top entry of the bar with the items of its submenu, in the order shown.
struct MenuGroup {
    MenuRow menu;
    std::vector<MenuRow> items;
};
// Made on the first call and then shared by building and relabelling. Top entries and items go
// into the same map, so an identifier used twice would overwrite the earlier widget there.
const std::vector<MenuGroup> &Menus() {
    static const std::vector<MenuGroup> menus = {
        {{"mainItemSubOne", "String_5"},
         {{"create", "String_6"},
          {"createDir", "String_7"},
          {"addFile", "String_8"},
          {"saveFileTo", "String_9"},
          {"lock", "String_10"},
          {"exist", "String_11"}}},
        {{"mainItemSubTwo", "String_12"},
         {{"copy", "String_13"},
          {"cut", "String_14"},
          {"paste", "String_15"},
          {"rename", "String_16"},
          {"delete", "String_17"},
          {"moveToDir", "String_18"},
          {"selecteAll", "String_19"}}},
        {{"mainItemSubThree", "String_20"},
         {{"detailInfo", "String_21"},
          {"list", "String_22"},
          {"thumb", "String_23"},
          {"attribute", "String_24"}}},
        {{"mainItemSubFour", "String_25"},
         {{"changePW", "String_26"},
          {"backupData", "String_27"},
          {"restoreData", "String_28"},
          {"format", "String_162"},
          {"location", "String_29"},
          {"timeout", "String_30"}}},
        {{"mainItemSubFive", "String_31"}, {{"updata", "String_32"}, {"about", "String_33"}}},
    };
    return menus;
}

// The toolbar: identifier, theme icon, tooltip key.
struct ToolRow {
    // As in the menus, the identifier is widget name and map key in one; the copy, cut and paste
    // handler reads it back from the button.
    const char *id;
    const char *icon;
    const char *key;
};
const ToolRow kTools[] = {
    {"goBackBtn", "go-previous", "BackTip"},
    {"goPreviousBtn", "go-next", "ForwardTip"},
    {"goRootBtn", "go-home", "RootTip"},
    {"addFileBtn", "document-new", "String_8"},
    {"addFolderBtn", "folder-new", "String_7"},
    {"myCopyBtn", "edit-copy", "String_13"},
    {"cutBtn", "edit-cut", "String_14"},
    {"pasteBtn", "edit-paste", "String_15"},
    {"lockBtn", "system-lock-screen", "String_10"},
};

// The commands that work on the login page too.
bool AlwaysOn(const std::string &id) {
    // The rfind from position 0 is a prefix test: "mainItemSubTwo" passes. The top entries stay on
    // so that their menus can be opened before login.
    return id == "exist" || id == "updata" || id == "about" || id.rfind("mainItem", 0) == 0;
}

// The commands of the main page that are on whatever the vault pane
// shows; the pane's own follow its model.
bool OnInMainPage(const std::string &id) {
    // Asked only for commands the pane's map doesn't list. One that is in neither place is off.
    return id == "lock" || id == "changePW" || id == "timeout" || id == "format" ||
           id == "backupData" || id == "restoreData" || id == "location" || id == "detailInfo" ||
           id == "list" || id == "thumb" || AlwaysOn(id);
}

} // namespace

// The menu bar comes first, before vault_ exists. That works because its handlers look vault_ up
// when activated, not when connected. Menu, tool and login texts start empty and are filled by
// reSetPageLanguage.
MainWindow::MainWindow() : WindowController("XXMainWindowController", "") {
    GtkWidget *box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_box_pack_start(GTK_BOX(box), BuildMenuBar(), FALSE, FALSE, 0);
    stack_ = Named(gtk_stack_new(), "mainStack");
    gtk_stack_add_named(GTK_STACK(stack_), BuildLoginPage(), "login");
    gtk_stack_add_named(GTK_STACK(stack_), BuildMainPage(), "main");
    gtk_box_pack_start(GTK_BOX(box), stack_, TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(window_), box);
    gtk_window_set_default_size(Window(), 960, 620);
}

// The password window is held by a plain pointer and owned here; deleting null does nothing.
MainWindow::~MainWindow() {
    delete changePW_;
}

// Connects one command, with this window as the handler's data. The at() throws for an identifier
// missing from Menus(), so a misspelt one shows as soon as the window is built.
void MainWindow::Menu(const std::string &id, GCallback action) {
    g_signal_connect(menus_.at(id), "activate", action, this);
}

// Creates all entries from the table first, then connects the commands, because Menu() finds its
// item in menus_. The handlers capture nothing, as a C callback requires, and get the window
// through the data pointer.
GtkWidget *MainWindow::BuildMenuBar() {
    GtkWidget *bar = Named(gtk_menu_bar_new(), "mainMenu");
    for (const MenuGroup &group : Menus()) {
        GtkWidget *top = Named(gtk_menu_item_new_with_label(""), group.menu.id);
        menus_[group.menu.id] = top;
        GtkWidget *menu = gtk_menu_new();
        for (const MenuRow &row : group.items) {
            GtkWidget *item = Named(gtk_menu_item_new_with_label(""), row.id);
            menus_[row.id] = item;
            gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
        }
        gtk_menu_item_set_submenu(GTK_MENU_ITEM(top), menu);
        gtk_menu_shell_append(GTK_MENU_SHELL(bar), top);
    }
    // Ends the program by the same Terminate that main calls on SIGTERM, SIGHUP or SIGINT.
    Menu("exist",
         G_CALLBACK(+[](GtkMenuItem *, gpointer) { AppContext::Get().Delegate()->Terminate(); }));
    Menu("lock", G_CALLBACK(+[](GtkMenuItem *, gpointer self) {
             static_cast<MainWindow *>(self)->lockAction();
         }));
    Menu("changePW", G_CALLBACK(+[](GtkMenuItem *, gpointer self) {
             static_cast<MainWindow *>(self)->changePassword();
         }));
    Menu("about",
         G_CALLBACK(+[](GtkMenuItem *, gpointer) { AppContext::Get().Delegate()->aboutUs(); }));
    Menu("updata",
         G_CALLBACK(+[](GtkMenuItem *, gpointer) { AppContext::Get().Delegate()->checkUpdata(); }));
    Menu("timeout", G_CALLBACK(+[](GtkMenuItem *, gpointer self) {
             ShowTimeoutSetting(static_cast<MainWindow *>(self)->Window());
         }));
    // "create" has no command of its own: it makes a new folder too.
    for (const char *id : {"create", "createDir"})
        Menu(id, G_CALLBACK(+[](GtkMenuItem *, gpointer self) {
                 static_cast<MainWindow *>(self)->vault_->createDir();
             }));
    Menu("rename", G_CALLBACK(+[](GtkMenuItem *, gpointer self) {
             static_cast<MainWindow *>(self)->vault_->renameAction();
         }));
    Menu("delete", G_CALLBACK(+[](GtkMenuItem *, gpointer self) {
             static_cast<MainWindow *>(self)->vault_->deleteSelectedFiles();
         }));
    Menu("addFile", G_CALLBACK(+[](GtkMenuItem *, gpointer self) {
             static_cast<MainWindow *>(self)->vault_->addFile();
         }));
    Menu("saveFileTo", G_CALLBACK(+[](GtkMenuItem *, gpointer self) {
             static_cast<MainWindow *>(self)->vault_->saveFileTo();
         }));
    Menu("moveToDir", G_CALLBACK(+[](GtkMenuItem *, gpointer self) {
             static_cast<MainWindow *>(self)->vault_->moveSelectedFileToDirAction();
         }));
    Menu("copy", G_CALLBACK(+[](GtkMenuItem *, gpointer self) {
             static_cast<MainWindow *>(self)->vault_->copyAction();
         }));
    Menu("cut", G_CALLBACK(+[](GtkMenuItem *, gpointer self) {
             static_cast<MainWindow *>(self)->vault_->cutAction();
         }));
    Menu("paste", G_CALLBACK(+[](GtkMenuItem *, gpointer self) {
             static_cast<MainWindow *>(self)->vault_->pasteAction();
         }));
    Menu("selecteAll", G_CALLBACK(+[](GtkMenuItem *, gpointer self) {
             static_cast<MainWindow *>(self)->vault_->selectedAllFiles();
         }));
    Menu("attribute", G_CALLBACK(+[](GtkMenuItem *, gpointer self) {
             static_cast<MainWindow *>(self)->vault_->showProtectFileDetailInfo();
         }));
    Menu("format", G_CALLBACK(+[](GtkMenuItem *, gpointer self) {
             formatVault(static_cast<MainWindow *>(self)->Window());
         }));
    Menu("backupData", G_CALLBACK(+[](GtkMenuItem *, gpointer self) {
             backUpData(static_cast<MainWindow *>(self)->Window());
         }));
    Menu("restoreData", G_CALLBACK(+[](GtkMenuItem *, gpointer self) {
             // The callback locks the main page, so the vault whose data was replaced is logged
             // out and then opened afresh by way of CheckDrive.
             auto *main = static_cast<MainWindow *>(self);
             restoreData(main->Window(), [main] { main->lockAction(); });
         }));
    Menu("location", G_CALLBACK(+[](GtkMenuItem *, gpointer self) {
             showRsumeLocationSetting(static_cast<MainWindow *>(self)->Window());
         }));
    Menu("detailInfo", G_CALLBACK(+[](GtkMenuItem *, gpointer self) {
             static_cast<MainWindow *>(self)->vault_->ShowView(VaultPane::Details);
         }));
    Menu("list", G_CALLBACK(+[](GtkMenuItem *, gpointer self) {
             static_cast<MainWindow *>(self)->vault_->ShowView(VaultPane::List);
         }));
    Menu("thumb", G_CALLBACK(+[](GtkMenuItem *, gpointer self) {
             static_cast<MainWindow *>(self)->vault_->ShowView(VaultPane::Thumbnails);
         }));
    return bar;
}

// Both the button and Return in the password field lead to Login(). The page itself is centred and
// takes no more room than its widgets need.
GtkWidget *MainWindow::BuildLoginPage() {
    GtkWidget *page = Named(gtk_box_new(GTK_ORIENTATION_VERTICAL, 12), "XXloginViewController");
    gtk_widget_set_halign(page, GTK_ALIGN_CENTER);
    gtk_widget_set_valign(page, GTK_ALIGN_CENTER);
    loginTitle_ = Named(gtk_label_new(""), "loginTitle");
    language_ = Named(gtk_combo_box_text_new(), "languageChooser");
    // The row ids are the language names that SetLanguage hands on, and they must match the names
    // the string tables were loaded under.
    gtk_combo_box_text_append(GTK_COMBO_BOX_TEXT(language_), "zh-Hans",
                              T("LanguageChinese").c_str());
    gtk_combo_box_text_append(GTK_COMBO_BOX_TEXT(language_), "en", T("LanguageEnglish").c_str());
    password_ = PasswordField("passwordField");
    loginBtn_ = Named(gtk_button_new_with_label(""), "loginBtn");
    forgetBtn_ = Named(gtk_button_new_with_label(""), "forgetBtn");
    spinner_ = Named(gtk_spinner_new(), "activityIndicator");
    for (GtkWidget *w : {loginTitle_, language_, password_, loginBtn_, forgetBtn_, spinner_})
        gtk_box_pack_start(GTK_BOX(page), w, FALSE, FALSE, 0);
    g_signal_connect(loginBtn_, "clicked", G_CALLBACK(+[](GtkButton *, gpointer self) {
                         static_cast<MainWindow *>(self)->Login();
                     }),
                     this);
    // Return in the field, while not logged in, acts as OK.
    g_signal_connect(password_, "activate", G_CALLBACK(+[](GtkEntry *, gpointer self) {
                         auto *w = static_cast<MainWindow *>(self);
                         if (!w->loggedIn_)
                             w->Login();
                     }),
                     this);
    g_signal_connect(forgetBtn_, "clicked", G_CALLBACK(+[](GtkButton *, gpointer self) {
                         static_cast<MainWindow *>(self)->ForgottenPassword();
                     }),
                     this);
    g_signal_connect(language_, "changed", G_CALLBACK(+[](GtkComboBox *c, gpointer self) {
                         // With no row active the id is null, and the language stays as it is.
                         if (const char *id = gtk_combo_box_get_active_id(c))
                             static_cast<MainWindow *>(self)->SetLanguage(id);
                     }),
                     this);
    return page;
}

// Builds the toolbar, the two panes side by side and the bottom bar, and links the panes to each
// other. The panes are created here, so this must run before anything that uses vault_ or
// computer_.
GtkWidget *MainWindow::BuildMainPage() {
    GtkWidget *page = Named(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0), "XXMainViewController");
    GtkWidget *toolbar = Named(gtk_toolbar_new(), "mainToolbar");
    // Each tool item holds a plain button: its sensitivity is its own, where
    // a tool button's inner button could stay insensitive after the item
    // was switched on while its page was hidden.
    for (const ToolRow &t : kTools) {
        GtkToolItem *item = gtk_tool_item_new();
        GtkWidget *b = Named(gtk_button_new(), t.id);
        gtk_button_set_image(GTK_BUTTON(b),
                             gtk_image_new_from_icon_name(t.icon, GTK_ICON_SIZE_LARGE_TOOLBAR));
        gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
        gtk_container_add(GTK_CONTAINER(item), b);
        // The map holds the inner button, not the tool item, so EnableMenus switches the widget
        // that takes the click.
        buttons_[t.id] = b;
        gtk_toolbar_insert(GTK_TOOLBAR(toolbar), item, -1);
    }
    g_signal_connect(buttons_.at("lockBtn"), "clicked", G_CALLBACK(+[](GtkButton *, gpointer self) {
                         static_cast<MainWindow *>(self)->lockAction();
                     }),
                     this);
    g_signal_connect(buttons_.at("goBackBtn"), "clicked",
                     G_CALLBACK(+[](GtkButton *, gpointer self) {
                         static_cast<MainWindow *>(self)->vault_->goBack();
                     }),
                     this);
    g_signal_connect(buttons_.at("goPreviousBtn"), "clicked",
                     G_CALLBACK(+[](GtkButton *, gpointer self) {
                         static_cast<MainWindow *>(self)->vault_->goForward();
                     }),
                     this);
    g_signal_connect(buttons_.at("addFileBtn"), "clicked",
                     G_CALLBACK(+[](GtkButton *, gpointer self) {
                         static_cast<MainWindow *>(self)->vault_->addFile();
                     }),
                     this);
    for (const char *id : {"myCopyBtn", "cutBtn", "pasteBtn"})
        g_signal_connect(buttons_.at(id), "clicked", G_CALLBACK(+[](GtkButton *b, gpointer self) {
                             // One handler serves three buttons and tells them apart by widget
                             // name. Anything other than copy or cut ends in paste, so a fourth
                             // button added to the loop needs its own branch.
                             VaultPane &pane = *static_cast<MainWindow *>(self)->vault_;
                             const std::string id = gtk_widget_get_name(GTK_WIDGET(b));
                             if (id == "myCopyBtn")
                                 pane.copyAction();
                             else if (id == "cutBtn")
                                 pane.cutAction();
                             else
                                 pane.pasteAction();
                         }),
                         this);
    g_signal_connect(buttons_.at("addFolderBtn"), "clicked",
                     G_CALLBACK(+[](GtkButton *, gpointer self) {
                         static_cast<MainWindow *>(self)->vault_->createDir();
                     }),
                     this);
    g_signal_connect(buttons_.at("goRootBtn"), "clicked",
                     G_CALLBACK(+[](GtkButton *, gpointer self) {
                         static_cast<MainWindow *>(self)->vault_->goRoot();
                     }),
                     this);
    gtk_box_pack_start(GTK_BOX(page), toolbar, FALSE, FALSE, 0);

    GtkWidget *paned = Named(gtk_paned_new(GTK_ORIENTATION_HORIZONTAL), "XXMainSplitView");
    // The pane reports here whenever it hands out a new enabling state. By now the menu bar and
    // the toolbar are built, so both maps are filled for the first report.
    vault_ = std::make_unique<VaultPane>(
        [this](const mac::PaneEnabling &enabling) { ApplyPaneEnabling(enabling); });
    computer_ = std::make_unique<ComputerPane>();
    computer_->SetParent(Window());
    // A file saved out of the vault changes the computer's side, so that pane lists its folder
    // again.
    vault_->setSavedToComputer([this](const std::string &) { computer_->Reload(); });
    // Rows of the vault dropped on the computer pane are passed back to the vault pane, which does
    // the saving. The panes thus meet only through this window.
    computer_->setVaultRowsDropped([this](const std::string &records, const std::string &folder) {
        vault_->SaveRecordsTo(records, folder);
    });
    // Both panes grow with the window, and neither can be pushed below its minimum size.
    gtk_paned_pack1(GTK_PANED(paned), vault_->Widget(), TRUE, FALSE);
    gtk_paned_pack2(GTK_PANED(paned), computer_->Widget(), TRUE, FALSE);
    // Half of the default width of 960, so the panes start out equal.
    gtk_paned_set_position(GTK_PANED(paned), 480);
    gtk_box_pack_start(GTK_BOX(page), paned, TRUE, TRUE, 0);

    GtkWidget *bottom = Named(gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 16), "bottomBarView");
    gtk_container_set_border_width(GTK_CONTAINER(bottom), 6);
    protectLabel_ = Named(gtk_label_new(""), "protectLabel");
    usageLabel_ = Named(gtk_label_new(""), "usageLabel");
    gtk_box_pack_start(GTK_BOX(bottom), protectLabel_, FALSE, FALSE, 0);
    gtk_box_pack_end(GTK_BOX(bottom), usageLabel_, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(page), bottom, FALSE, FALSE, 0);
    return page;
}

// Fills in every text from the current language's table, walking the same rows the widgets were
// built from, then passes the change on to both panes. The at() calls rely on the menu bar and
// toolbar being complete.
void MainWindow::reSetPageLanguage() {
    WindowController::reSetPageLanguage();
    for (const MenuGroup &group : Menus()) {
        gtk_menu_item_set_label(GTK_MENU_ITEM(menus_.at(group.menu.id)), T(group.menu.key).c_str());
        for (const MenuRow &row : group.items)
            gtk_menu_item_set_label(GTK_MENU_ITEM(menus_.at(row.id)), T(row.key).c_str());
    }
    for (const ToolRow &t : kTools)
        gtk_widget_set_tooltip_text(buttons_.at(t.id), T(t.key).c_str());
    gtk_label_set_text(GTK_LABEL(loginTitle_), T("LoginTitle").c_str());
    gtk_button_set_label(GTK_BUTTON(loginBtn_), T("String_1").c_str());
    gtk_button_set_label(GTK_BUTTON(forgetBtn_), T("ForgottenPassword").c_str());
    gtk_entry_set_placeholder_text(GTK_ENTRY(password_), T("PasswordLabel").c_str());
    gtk_label_set_text(GTK_LABEL(protectLabel_), T("String_56").c_str());
    vault_->reSetPageLanguage();
    computer_->reSetPageLanguage();
    // Setting the active row emits "changed", whose handler calls SetLanguage and would start
    // another language change from inside this one. The handler is found by its data pointer, this
    // window, and is let through again right after.
    g_signal_handlers_block_matched(language_, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, this);
    gtk_combo_box_set_active_id(GTK_COMBO_BOX(language_),
                                XXTool::shareTool().languageName().c_str());
    g_signal_handlers_unblock_matched(language_, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, this);
    EnableMenus();
}

// The one place that sets sensitivity, from loggedIn_ and the pane's last state, so it has to be
// called after either changes. Logged out, "about" stays on and "copy" is off. Logged in, the
// pane's map decides for each entry it lists, even against OnInMainPage, which answers for the
// others.
void MainWindow::EnableMenus() {
    const std::map<std::string, bool> pane = paneEnabling_.menuItems();
    const std::map<std::string, bool> paneButtons = paneEnabling_.buttons();
    for (auto &[id, item] : menus_) {
        bool on = AlwaysOn(id);
        if (loggedIn_) {
            auto it = pane.find(id);
            on = it != pane.end() ? it->second : OnInMainPage(id);
        }
        gtk_widget_set_sensitive(item, on);
    }
    // Buttons are stricter than menus: logged out they are all off, and logged in one the pane
    // doesn't list is off too. Only lockBtn needs nothing but the login.
    for (auto &[id, button] : buttons_) {
        auto it = paneButtons.find(id);
        gtk_widget_set_sensitive(
            button, loggedIn_ && (id == "lockBtn" || (it != paneButtons.end() && it->second)));
    }
}

// The state is kept, not just applied, because a language change or a page switch runs EnableMenus
// again without a new report.
void MainWindow::ApplyPaneEnabling(const mac::PaneEnabling &enabling) {
    paneEnabling_ = enabling;
    EnableMenus();
}

// The language is set before the delegate renews the texts, since reSetPageLanguage reads the
// current name back to pick the chooser's row.
void MainWindow::SetLanguage(const std::string &language) {
    XXTool::shareTool().setLanguageName(language);
    AppContext::Get().Delegate()->reSetPageLanguage();
}

// Tries the password in the field. The button goes off while the attempt is pending, so it can't
// be clicked twice, and comes on again with the result, good or bad.
void MainWindow::Login() {
    const std::string password = EntryText(password_);
    gtk_widget_set_sensitive(loginBtn_, FALSE);
    gtk_spinner_start(GTK_SPINNER(spinner_));
    // The password is captured by value, so what is typed into the field meanwhile doesn't change
    // the one that is tried.
    After(750, [this, password] {
        XXDiskFileManager::shareDiskFileManager().loginWithPassword(
            password, [this](const XXDiskResultObjct &r) {
                // The window may have been closed while the login ran; its widgets must not be
                // touched then.
                if (!Open())
                    return;
                gtk_spinner_stop(GTK_SPINNER(spinner_));
                gtk_widget_set_sensitive(loginBtn_, TRUE);
                // On failure the login page stays with the password still in its field, ready to
                // be corrected.
                if (!r.isSuccess()) {
                    ShowReminder(Window(), Reminder::Error, r.errorTips());
                    return;
                }
                ShowMainPage();
            });
    });
}

void MainWindow::ShowMainPage() {
    // Set before EnableMenus below, which would otherwise keep the main page's commands off.
    loggedIn_ = true;
    // The typed password doesn't stay in the entry while the vault is open, and the field is empty
    // at the next lock.
    gtk_entry_set_text(GTK_ENTRY(password_), "");
    for (GtkWidget *w : {language_, password_, loginBtn_, forgetBtn_})
        gtk_widget_hide(w);
    gtk_label_set_text(GTK_LABEL(usageLabel_),
                       XXDiskFileManager::shareDiskFileManager().diskUsedStateString().c_str());
    gtk_stack_set_visible_child_name(GTK_STACK(stack_), "main");
    // Drops what the pane reported in an earlier session. This has to come before Load, or it
    // could wipe out the state the pane reports while loading.
    paneEnabling_ = {};
    EnableMenus();
    vault_->Load(Window());
    // Once a run: edited copies of opened files an earlier run kept.
    static bool told = false;
    if (!told) {
        // Set even if there turns out to be nothing to tell, so unlocking again in the same run
        // doesn't repeat the question.
        told = true;
        auto &manager = XXDiskFileManager::shareDiskFileManager();
        if (!manager.copiesKeptEarlier().empty())
            ShowReminder(Window(), Reminder::Info, T("KeptCopies") + "\n" + manager.cacheFolder());
    }
}

// The way back from ShowMainPage: shows the same four widgets that were hidden there, so the two
// lists must stay alike.
void MainWindow::ShowLoginPage() {
    loggedIn_ = false;
    // Takes the closed vault's rows out of the pane. As loggedIn_ is already false, an enabling
    // report made while clearing can't switch the pane's commands on.
    vault_->Clear();
    for (GtkWidget *w : {language_, password_, loginBtn_, forgetBtn_})
        gtk_widget_show(w);
    gtk_stack_set_visible_child_name(GTK_STACK(stack_), "login");
    EnableMenus();
    // Last, when the field is shown and its page is the visible one, so typing can start at once.
    gtk_widget_grab_focus(password_);
}

void MainWindow::ForgottenPassword() {
    // The hint arrives in a callback, possibly after the window has closed. An empty hint is
    // replaced by a fixed text, so the reminder is never blank.
    XXDiskFileManager::shareDiskFileManager().acquirePasswordTip([this](const std::string &hint) {
        if (Open())
            ShowReminder(Window(), Reminder::Plain, hint.empty() ? T("String_167") : hint);
    });
}

// Reached from the menu, the toolbar, a restore and a password change. On the login page it does
// nothing, so a late call can't log out twice.
void MainWindow::lockAction() {
    if (!loggedIn_)
        return;
    // Left open, the window would stay over the login page. It is closed but not deleted, because
    // this call may come from that window's own callback.
    if (changePW_)
        changePW_->Close();
    gtk_spinner_start(GTK_SPINNER(spinner_));
    After(250, [this] {
        // The result of the logout isn't looked at: the login page is shown either way.
        XXDiskFileManager::shareDiskFileManager().logOutComplate([this](const XXDiskResultObjct &) {
            if (!Open())
                return;
            gtk_spinner_stop(GTK_SPINNER(spinner_));
            ShowLoginPage();
            CheckDrive();
        });
    });
}

// The vault is opened again from the drive found now: gone (formatted
// elsewhere, or another drive) means a new account.
void MainWindow::CheckDrive() {
    // Runs with the login page already up. A missing drive or a failed start only brings a
    // reminder and leaves that page in place.
    After(1000, [this] {
        OwnDrive found = FindOwnDrive();
        if (found.outcome != mac::OwnDriveOutcome::Found) {
            ShowReminder(Window(), Reminder::Info, T("String_4"));
            return;
        }
        // The manager is given the drive just found, so the next login works on what is there now
        // and not on the volume known before the lock.
        XXDiskFileManager::shareDiskFileManager().startManagerWithDiskPath(
            found.volumePath, [this](const XXDiskResultObjct &r) {
                if (!Open())
                    return;
                if (!r.isSuccess()) {
                    ShowReminder(Window(), Reminder::Error, r.errorTips());
                } else if (r.successCode() == mac::kOpenNoVault) {
                    // The drive can be opened but holds no vault, so there is nothing to log in
                    // to. Registration opens and this window closes; callbacks that come later
                    // stop at their Open() test.
                    AppContext::Get().Delegate()->OpenRegist();
                    Close();
                }
            });
    });
}

void MainWindow::changePassword() {
    // A window closed earlier is deleted here, on the next use, and the pointer is cleared so that
    // a new one is made below. One that is still open is kept and just shown again.
    if (changePW_ && !changePW_->Open()) {
        delete changePW_;
        changePW_ = nullptr;
    }
    if (!changePW_)
        changePW_ = new ChangePasswordWindow(Window(), [this] {
            // Changed: the main page locks.
            lockAction();
        });
    changePW_->Show();
}

} // namespace macui
