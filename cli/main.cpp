// vaultline: the command-line front end of the vault. Picks the command,
// parses its options and runs it; each command lives in a cmd_*.cpp file.
#include <cstdio>
#include <string>
#include <vector>

#include "command_line.h"
#include "commands.h"
#include "interrupt.h"
#include "report.h"

namespace {

// Turns the command line into one exit code. main() answers help and version requests itself and
// looks up any other first word as a command; run_command() then parses the options, checks the
// number of arguments and calls the command's own function. Mistakes in the command line end in
// usage_error(), whose result becomes the exit code.
constexpr const char *version = "vaultline 1.0";

int print(const std::string &text) {
    fputs(text.c_str(), stdout);
    return EXIT_OK;
}

int run_command(const command &cmd, const std::vector<std::string> &rest) {
    invocation inv{cmd, {}};
    std::string error;
    if (!parse_args(rest, cmd.options, inv.args, error))
        return usage_error(cmd.name, error);
    // Help comes before the count checks, so it works without the arguments the command needs.
    if (inv.flag("help"))
        return print(command_help(cmd));
    int n = static_cast<int>(inv.args.positional.size());
    if (n < cmd.min_args)
        return usage_error(cmd.name, "missing arguments: expected " + std::string(cmd.usage));
    // A negative max_args means no upper limit.
    if (cmd.max_args >= 0 && n > cmd.max_args)
        return usage_error(cmd.name, "too many arguments: expected " + std::string(cmd.usage));
    return cmd.run(inv);
}

} // namespace

int main(int argc, char **argv) {
    std::vector<std::string> args = command_line(argc, argv);
    if (args.empty())
        return usage_error("", "no command given");
    const std::string &first = args[0];
    if (first == "--help" || first == "-h")
        return print(tool_help());
    if (first == "--version")
        return print(std::string(version) + "\n");
    if (first == "help") {
        if (args.size() < 2)
            return print(tool_help());
        const command *cmd = find_command(args[1]);
        return cmd ? print(command_help(*cmd))
                   : usage_error("", "unknown command '" + args[1] + "'");
    }
    const command *cmd = find_command(first);
    if (!cmd)
        return usage_error("", "unknown command '" + first + "'");
    // Help requests and unknown commands have returned by now; from here on a first signal only
    // sets the flag.
    install_interrupt_handlers();
    return run_command(*cmd, std::vector<std::string>(args.begin() + 1, args.end()));
}
