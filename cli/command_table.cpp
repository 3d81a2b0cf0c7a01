// The command table and the help texts built from it.
#include "commands.h"
#include "password.h"

namespace {

// Holds one table row per command and builds both levels of help from it. The option constants are
// shared pieces: with_password and plain wrap a command's own options with the common ones, and
// build_table puts the results into rows beside the usage text, argument counts and handler.
// all_commands builds that table on first use and keeps it for the rest of the run; find_command,
// tool_help and command_help all read it from there. A changed row therefore changes both the
// lookup and the help, while the paragraphs around the command list in tool_help are fixed text.
const option_def help_opt = {"help", 'h', nullptr, "show this help"};
// The short letter needs to be unique only within one command's list: 'l' means --long for ls and
// --list for backup. A command that accepts -q must list this constant itself, since neither
// with_password nor plain adds it.
const option_def quiet_opt = {"quiet", 'q', nullptr, "no progress bar"};
// takes_password recognises a command that needs the password by this long name. Renaming the
// option here without changing the comparison there would drop the password paragraph from the
// help of every command. A short name of 0 means the option has only its long form, and the third
// field is the placeholder printed after the name.
const option_def password_file_opt = {"password-file", 0, "FILE",
                                      "read the password from the first line of FILE"};
const option_def password_stdin_opt = {"password-stdin", 0, nullptr,
                                       "read the password from the first line of standard input"};
// add, get and mv all list this constant together with skip_opt, so its wording has to stay true
// for files in the vault as well as files on the computer.
const option_def overwrite_opt = {"overwrite", 0, nullptr, "replace files that already exist"};
const option_def skip_opt = {"skip-existing", 0, nullptr, "leave files that already exist alone"};
const option_def no_times_opt = {"no-times", 0, nullptr,
                                 "give files the time of this command, not the file's own"};
// HINT_LENGTH_TEXT is joined to its neighbours as adjacent string literals, so it has to be a
// macro that expands to a literal; a variable would not compile here. init and passwd share this
// text.
const option_def hint_opt = {"hint", 0, "TEXT",
                             "password hint of " HINT_LENGTH_TEXT ", shown by 'vaultline hint'"};
// Answers the question confirm() asks in restore and format. It does not answer the others:
// confirm_forgotten still wants its word typed on a terminal, and judge_backup, given --yes,
// refuses a backup of another vault instead of asking unless --other-vault is there too.
const option_def yes_opt = {"yes", 'y', nullptr, "do not ask for confirmation"};
const option_def wait_opt = {"wait", 0, nullptr,
                             "wait while another program uses the vault instead of failing"};

// Options every command that unlocks the vault accepts.
std::vector<option_def> with_password(std::vector<option_def> extra) {
    // The order of the vector is the order of the lines in the help, so the common options go in
    // front of the command's own. For passwd the result is help, password-file, password-stdin,
    // hint, new-password-file, wait. extra is taken by value, so the list is changed and returned
    // without touching the caller's.
    extra.insert(extra.begin(), {help_opt, password_file_opt, password_stdin_opt});
    // Appended last, after the command's own options, so --wait closes the option list of every
    // command built through this function.
    extra.push_back(wait_opt);
    return extra;
}

// The same frame for a command that never asks for the password. Leaving out the password options
// also keeps password_note out of its help. umount uses neither helper: its row lists help_opt
// alone, so it has no --wait.
std::vector<option_def> plain(std::vector<option_def> extra) {
    extra.insert(extra.begin(), help_opt);
    extra.push_back(wait_opt);
    return extra;
}

// Ends without a newline because its two users go on differently: tool_help adds a blank line and
// another paragraph, command_help a single line end. The order of sources is stated only as text
// here, so a change in how the password is read has to be repeated in these lines.
const char *const password_note =
    "The password comes from --password-file, --password-stdin or the environment\n"
    "variable VAULTLINE_PASSWORD, in that order; without them it is asked on the\n"
    "terminal, without echo.";

// Each row gives name, usage, summary, details, example, options, least and greatest number of
// positional arguments, handler and vault access. The counts include DRIVE: config takes 3 to 4,
// for "DRIVE get KEY" and "DRIVE set KEY VALUE", and -1 as the greatest means no limit. Rules
// between arguments do not fit in a row, so run_restore itself insists on either a SLOT or --from.
// The access field covers the whole command, which is why config has write although its get form
// only reads.
std::vector<command> build_table() {
    // Rows appear in tool_help in this order. A summary must start with a lower-case letter and
    // have no final period, because command_help capitalises it and adds one. Details may be
    // nullptr, and have no newline at the end; the example may not be nullptr. mount and umount
    // are listed on every system: the Windows build supplies handlers that only report that the
    // command is not available, so the table links there too.
    return {
        {"init", "DRIVE [--hint TEXT]", "create a vault on a drive",
         "DRIVE is the folder at the root of the drive. The password (" PASSWORD_LENGTHS_TEXT ")\n"
         "is asked twice on a terminal.",
         "vaultline init /media/usb --hint \"the usual one\"", with_password({hint_opt}), 1, 1,
         run_init, vault_access::write},
        {"ls", "DRIVE [PATH] [-l] [-R] [--json]", "list a folder of the vault",
         "Lists the root unless PATH names a folder or file. Times are local.",
         "vaultline ls /media/usb photos -l",
         with_password(
             {{"long", 'l', nullptr, "show type, size and time"},
              {"recursive", 'R', nullptr, "list the folders below too"},
              {"json", 0, nullptr, "print one JSON array of {path, name, type, size, time}"}}),
         1, 2, run_ls, vault_access::read},
        {"add", "DRIVE SOURCE... [--to FOLDER]", "encrypt files and folders into the vault",
         "Folders are added with everything below them; SOURCE/. adds what the folder\n"
         "holds. Links named as SOURCE are followed, links inside folders are not. Names\n"
         "equal apart from letter case are skipped but the first. A missing --to folder\n"
         "is made. Nothing is written when a file already exists in the vault, unless\n"
         "--overwrite or --skip-existing. Files keep their modification time (whole\n"
         "seconds) unless --no-times.",
         "vaultline add /media/usb ~/Documents/tax --to archive",
         with_password({{"to", 0, "FOLDER", "vault folder to add into (default: the root)"},
                        overwrite_opt,
                        skip_opt,
                        no_times_opt,
                        quiet_opt}),
         2, -1, run_add, vault_access::write},
        {"get", "DRIVE PATH... [--to DIR]", "decrypt vault files and folders to the computer",
         "Folders are saved with everything below them. Files are made readable by the\n"
         "owner only (0600, folders 0700) unless --umask-modes. A missing --to folder is\n"
         "made. Nothing is written when a file already exists, unless --overwrite or\n"
         "--skip-existing. Names printed by ls (\\xNN for odd bytes) are accepted as PATH.\n"
         "Files get the time the vault shows for them unless --no-times.",
         "vaultline get /media/usb archive/tax --to ~/restored",
         with_password(
             {{"to", 0, "DIR", "computer folder to save into (default: .)"},
              overwrite_opt,
              skip_opt,
              {"umask-modes", 0, nullptr, "create files 0666 and folders 0777 less the umask"},
              no_times_opt,
              quiet_opt}),
         2, -1, run_get, vault_access::read},
        {"cat", "DRIVE PATH", "write one vault file to standard output", nullptr,
         "vaultline cat /media/usb notes/todo.txt | less", with_password({}), 2, 2, run_cat,
         vault_access::read},
        {"mkdir", "DRIVE PATH [-p]", "create a folder in the vault", nullptr,
         "vaultline mkdir /media/usb archive/2024 -p",
         with_password(
             {{"parents", 'p', nullptr, "create missing parents; no error if it exists"}}),
         2, 2, run_mkdir, vault_access::write},
        {"mv", "DRIVE FROM TO", "rename or move a file or folder in the vault",
         "When TO is an existing folder, FROM moves into it.",
         "vaultline mv /media/usb notes.txt archive/", with_password({overwrite_opt, skip_opt}), 3,
         3, run_mv, vault_access::write},
        {"rm", "DRIVE PATH... [-r]", "delete files (and with -r folders) from the vault", nullptr,
         "vaultline rm /media/usb old -r",
         with_password({{"recursive", 'r', nullptr, "delete folders with everything in them"}}), 2,
         -1, run_rm, vault_access::write},
        {"find", "DRIVE PATTERN [--in FOLDER]", "find names matching a pattern",
         "PATTERN is a shell pattern (*, ?, [...]) matched without regard to letter case\n"
         "against every name below FOLDER (default: the root). Folders end in '/'.",
         "vaultline find /media/usb '*.pdf' --in archive",
         with_password({{"in", 0, "FOLDER", "search below this vault folder"}}), 2, 2, run_find,
         vault_access::read},
        {"passwd", "DRIVE [--hint TEXT]", "change the password",
         "Asks for the old password, then the new one twice. Without --hint the old hint\n"
         "is removed. Without a terminal the new password comes from --new-password-file,\n"
         "VAULTLINE_NEW_PASSWORD or the second line of --password-stdin. Files are not\n"
         "encrypted again: the change is quick.",
         "vaultline passwd /media/usb --hint \"the new one\"",
         with_password({hint_opt,
                        {"new-password-file", 0, "FILE",
                         "read the new password from the first line of FILE"}}),
         1, 1, run_passwd, vault_access::write},
        {"hint", "DRIVE", "show the password hint", nullptr, "vaultline hint /media/usb", plain({}),
         1, 1, run_hint, vault_access::read},
        {"config", "DRIVE get KEY | set KEY VALUE | unset KEY", "read or change a vault setting",
         "Keys look like section.name (core.prompt is the password hint). Reading needs\n"
         "no password; changing does. Backups read backup.location (appData: the\n"
         "application-data folder; anything else: the documents folder), auto.backup\n"
         "(yes: keep at most back.number backups, replacing the oldest) and back.number.",
         "vaultline config /media/usb set back.number 3", with_password({}), 3, 4, run_config,
         vault_access::write},
        {"backup", "DRIVE [--list] [--damaged-ok]", "copy the whole vault into a new backup slot",
         "Backups go where the desktop program keeps them: CorvaneVaultline/Backup_<n>\n"
         "in the documents folder, or in the application-data folder when the vault's\n"
         "backup.location is appData. With auto.backup yes at most back.number are kept\n"
         "and the oldest is replaced, once the new copy is complete. The vault is first\n"
         "checked as 'vaultline check' does (so the password is needed): a damaged vault\n"
         "is not backed up, and no slot changes, unless --damaged-ok keeps a copy, which\n"
         "--list then shows as damaged. The copy is read back and compared before it\n"
         "takes its slot; the slot's path is printed. --list needs no password.",
         "vaultline backup /media/usb",
         with_password({{"list", 'l', nullptr, "show the backups with their age and size instead"},
                        {"damaged-ok", 0, nullptr,
                         "back up a vault the check finds damaged, marking the copy so"},
                        quiet_opt}),
         1, 1, run_backup, vault_access::read},
        {"restore", "DRIVE SLOT | --from FOLDER [--yes] [--damaged-ok] [--other-vault]",
         "put a backup in place of the drive's vault",
         "SLOT is a backup's number or name from 'vaultline backup DRIVE --list'; --from\n"
         "names a backup folder elsewhere (a slot, or a copy of a vault folder). The\n"
         "backup is first checked as 'vaultline check' does, with the vault's password:\n"
         "a damaged backup is refused unless --damaged-ok, and a backup of another vault\n"
         "(one that does not open with this vault's password, or whose keys differ) is\n"
         "refused unless --other-vault, which takes the backup's own password. The backup\n"
         "is then copied next to the vault and compared, and the current vault is kept\n"
         "aside until the restored one opens in its place, so a failed restore loses\n"
         "nothing. Asks for confirmation when a vault exists. A restore or format that\n"
         "was cut off is finished or undone by the next command on the drive.",
         "vaultline restore /media/usb 0 --yes",
         with_password({{"from", 0, "FOLDER", "restore this backup folder instead of a slot"},
                        yes_opt,
                        {"damaged-ok", 0, nullptr, "restore a backup the check finds damaged"},
                        {"other-vault", 0, nullptr,
                         "restore a backup of another vault (the password is the backup's)"},
                        quiet_opt}),
         1, 2, run_restore, vault_access::write},
        {"format", "DRIVE [--yes] [--forgot-password]", "erase the vault and every file in it",
         "Asks for the vault's password, then for confirmation. When the password is\n"
         "lost, --forgot-password erases the vault without it after a second\n"
         "confirmation on the terminal. Afterwards 'vaultline init' creates a new vault.\n"
         "A format that was cut off is finished by the next command on the drive.",
         "vaultline format /media/usb --yes",
         with_password({yes_opt,
                        {"forgot-password", 0, nullptr,
                         "erase a vault whose password is lost (asks twice, on the terminal)"}}),
         1, 1, run_format, vault_access::write},
        {"check", "DRIVE [--clean]", "verify the whole vault without changing it",
         "Decrypts every folder index and every stored file and compares sizes. Also\n"
         "reports stored objects no entry names (their number; --verbose lists them) and\n"
         "files left by interrupted writes. A folder whose index is missing is damage, not\n"
         "an empty folder. Exits 0 only when nothing is damaged or missing and nothing is\n"
         "left over, or when what is left over comes from a write that noted it was under\n"
         "way and was cut off (a killed add or mount): that is a note, not damage.",
         "vaultline check /media/usb",
         with_password(
             {{"clean", 0, nullptr,
               "then delete unused objects and leftover files (never while anything "
               "is damaged or missing)"},
              {"verbose", 'v', nullptr, "list every unused object, not only their number"},
              quiet_opt}),
         1, 1, run_check, vault_access::read},
        {"mount", "DRIVE MOUNTPOINT [-f] [-o ro,umask=077] [--idle MINUTES]",
         "show the vault as a folder until it is unmounted",
         "MOUNTPOINT must be an empty folder. Once the vault is open the command returns\n"
         "and the mount stays in the background; -f keeps it in the foreground, where\n"
         "Ctrl-C unmounts it. 'vaultline umount MOUNTPOINT' unmounts it and returns once\n"
         "every change is on the drive and the vault is free (pull the drive only then).\n"
         "Changes are committed to the drive half a second after they stop. On a drive\n"
         "with less than 64 MiB free each change is on the drive before its call\n"
         "returns, or the call fails (no space left on device); when the drive refuses\n"
         "a commit, every change fails until space is freed, and the failure goes to\n"
         "the system log too. Files being written are kept in a private folder of the\n"
         "computer (below $TMPDIR, else /var/tmp) and stored when they are closed.\n"
         "Files show as 0600 and folders as 0700 (-o umask= changes that). Names with\n"
         "? or \\ cannot be created (invalid argument), nor names longer than 255 bytes\n"
         "or paths deeper than 256 levels (file name too long), nor links, FIFOs or\n"
         "device files (operation not permitted); names that differ only in letter\n"
         "case are the same file. While mounted, other commands find the vault in use\n"
         "(except on a read-only mount, which lets other readers in).",
         "vaultline mount /media/usb ~/vault && vaultline umount ~/vault",
         with_password({{"foreground", 'f', nullptr, "stay in the foreground until unmounted"},
                        {"options", 'o', "OPTIONS",
                         "comma-separated mount options: ro (read only), allow_other "
                         "(other users may enter; needs user_allow_other in /etc/fuse.conf), "
                         "umask=MASK (octal; files show 0666 and folders 0777 less it; "
                         "default 077)"},
                        {"idle", 0, "MINUTES", "unmount after this many minutes unused"}}),
         2, 2, run_mount, vault_access::write},
        {"umount",
         "MOUNTPOINT",
         "unmount a mounted vault and wait until it is on the drive",
         "Unmounts the vault mounted at MOUNTPOINT (as fusermount3 -u does) and returns\n"
         "once the mount has committed its last changes and let go of the vault: then\n"
         "the drive may be pulled. Exits 1 when the mount could not record changes it\n"
         "had acknowledged (it says why), or when the folder is in use.",
         "vaultline umount ~/vault",
         {help_opt},
         1,
         1,
         run_umount,
         vault_access::none},
    };
}

// Builds one line per option, with the help text starting at column 28 where the left part leaves
// room. "  -h, --help" is 12 characters and is padded to 28; "      --password-file FILE" is 26
// and still fits.
std::string option_lines(const std::vector<option_def> &options) {
    std::string out;
    for (const option_def &o : options) {
        std::string left = "  ";
        // The four spaces are as wide as "-h, ", so long names line up whether or not a short one
        // exists. The std::string around "-" matters: adding a char to a bare literal would move
        // the pointer instead of joining text.
        left += o.short_name ? std::string("-") + o.short_name + ", " : "    ";
        left += std::string("--") + o.long_name;
        // A null value_name marks a plain switch. The test is needed because appending a null
        // pointer to a std::string is undefined.
        if (o.value_name)
            left += std::string(" ") + o.value_name;
        // Only a left part shorter than 28 is padded, since resize would cut off a longer one. "
        // --new-password-file FILE" has 30 characters, so it gets two spaces and its help starts
        // at column 32. At exactly 28 the second branch applies too; padding would add nothing and
        // the help would touch the name.
        if (left.size() < 28)
            left.resize(28, ' ');
        else
            left += "  ";
        // The help text is put on the line as it is, without wrapping, and must not be null.
        out += left + o.help + "\n";
    }
    return out;
}

// Derives the answer from the option list, so a row needs no separate mark that could disagree
// with it.
bool takes_password(const command &cmd) {
    // The long name is turned into a std::string so that the characters are compared; == on two C
    // strings would compare addresses.
    for (const option_def &o : cmd.options)
        if (std::string(o.long_name) == "password-file")
            return true;
    // Reached for hint and umount, the two rows not built with with_password.
    return false;
}

} // namespace

// The local static is built once, on the first call, even when several threads make that call
// together. The vector is const and lives until the program ends, so references and pointers to
// its rows stay valid; find_command relies on this.
const std::vector<command> &all_commands() {
    static const std::vector<command> table = build_table();
    return table;
}

// Matches the whole name with its letter case: "backup" is found, "Backup" and "back" are not. An
// unknown name gives a null pointer, which the caller must test. The row returned belongs to the
// table and must not be freed.
const command *find_command(const std::string &name) {
    for (const command &c : all_commands())
        if (name == c.name)
            return &c;
    return nullptr;
}

// The usage line, the paragraph on sharing a vault and the exit codes are written out by hand
// here. Only the command list follows the table, so a change in locking or exit codes has to be
// made in this text as well.
std::string tool_help() {
    std::string out =
        "Usage: vaultline COMMAND DRIVE [ARGS...] [OPTIONS]\n\n"
        "Keeps files encrypted in the vault of a drive. DRIVE is the folder at the root\n"
        "of the drive (it holds the hidden vault folder .CorvaneVaultline).\n\n"
        "Commands:\n";
    for (const command &c : all_commands()) {
        std::string left = std::string("  ") + c.name;
        // Two spaces of indent plus the name are padded to 12. The longest name, "restore", fills
        // 9 and leaves three spaces. There is no branch for longer names as in option_lines: a
        // name of 10 letters would touch its summary, and one of 11 would lose its last letter.
        left.resize(12, ' ');
        out += left + c.summary + "\n";
    }
    out += "\n";
    out += password_note;
    out += "\n\nOne program changes a vault at a time: a command that changes it is refused\n"
           "(exit 1) while another program uses the vault, and commands that only read run\n"
           "side by side. With --wait a command waits for the vault instead.\n\n"
           "Exit codes: 0 success, 1 the operation failed, 2 usage error, 3 no vault or\n"
           "wrong password.\n\n"
           "Example:\n"
           "  vaultline init /media/usb && vaultline add /media/usb ~/notes.txt\n\n"
           "Run 'vaultline COMMAND --help' for the options of a command.\n";
    return out;
}

// Joins usage, summary, details, password note, options and example. Each later part brings the
// newline before it, so an optional part that is left out leaves no double gap.
std::string command_help(const command &cmd) {
    // A copy, because the table's text is shared by all callers and must stay as it is for
    // tool_help, which prints the summary in lower case.
    std::string summary = cmd.summary;
    // Plain ASCII arithmetic: 'c' (99) becomes 99 - 97 + 65 = 67, 'C'. It holds only for a to z; a
    // summary already starting with 'C' would turn into '#', and an empty one has no first letter
    // to change.
    summary[0] = static_cast<char>(summary[0] - 'a' + 'A'); // summaries start in lower case
    std::string out =
        std::string("Usage: vaultline ") + cmd.name + " " + cmd.usage + "\n\n" + summary + ".\n";
    // Rows such as cat and mkdir have no details, and building a std::string from a null pointer
    // is undefined.
    if (cmd.details)
        out += "\n" + std::string(cmd.details) + "\n";
    if (takes_password(cmd))
        out += "\n" + std::string(password_note) + "\n";
    // option_lines ends each option with a newline, so the newline that opens the example part
    // below gives the blank line between the two.
    out += "\nOptions:\n" + option_lines(cmd.options);
    out += std::string("\nExample:\n  ") + cmd.example + "\n";
    return out;
}
