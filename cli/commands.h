// The commands of the tool: what each is called, how it is used, and the
// function that runs it. The table itself is in command_table.cpp.
#ifndef CLI_COMMANDS_H
#define CLI_COMMANDS_H

#include <string>
#include <vector>

#include "args.h"

struct command;

// What a command function receives: its parsed arguments and itself.
struct invocation {
    const command &cmd;
    parsed_args args;

    bool flag(const char *name) const { return args.has(name); }
    const std::string *value(const char *name) const { return args.value(name); }
    bool quiet() const { return args.has("quiet"); }
    const std::string &drive() const { return args.positional.at(0); }
};

// What a command does with the vault, and so which lock it takes on it:
// a shared one to read, an exclusive one to change anything (or none).
enum class vault_access { none, read, write };

struct command {
    const char *name;
    const char *usage;   // after "vaultline <name> "
    const char *summary; // one line for the tool's help
    const char *details; // more lines for the command's help, or nullptr
    const char *example;
    std::vector<option_def> options;
    int min_args;
    int max_args; // -1: no limit
    int (*run)(const invocation &);
    vault_access access;
};

const std::vector<command> &all_commands();
const command *find_command(const std::string &name);

// The help text of the tool, and of one command.
std::string tool_help();
std::string command_help(const command &cmd);

// Command functions, one per command (files cmd_*.cpp).
int run_init(const invocation &);
int run_passwd(const invocation &);
int run_hint(const invocation &);
int run_config(const invocation &);
int run_ls(const invocation &);
int run_find(const invocation &);
int run_add(const invocation &);
int run_get(const invocation &);
int run_cat(const invocation &);
int run_mkdir(const invocation &);
int run_mv(const invocation &);
int run_rm(const invocation &);
int run_backup(const invocation &);
int run_restore(const invocation &);
int run_format(const invocation &);
int run_check(const invocation &);
int run_mount(const invocation &);
int run_umount(const invocation &);

#endif
