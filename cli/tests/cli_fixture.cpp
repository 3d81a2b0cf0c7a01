// The temporary drive of the end-to-end tests.
#include "cli_fixture.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fsys = std::filesystem;

// Gives each test a temporary folder of its own, with the drive in it, and deletes it afterwards.
// SetUp must have run before the helpers, because at() and drive build on root. vl points the
// tool's configuration and data folders inside root, so what the tool keeps there goes away with
// the test.
void cli_test::SetUp() {
    std::string tmpl = (fsys::temp_directory_path() / "vaultline-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    root = tmpl;
    drive = at("drive");
    fsys::create_directory(drive);
    // The user's folders, where backups go: inside the test's own folder.
    write_file(at("config/user-dirs.dirs"), "XDG_DOCUMENTS_DIR=\"" + at("documents") + "\"\n");
}

void cli_test::TearDown() {
    // Adds the owner's rights back on root itself first, since without them remove_all could not
    // list or empty it. The error_code makes both calls report failure instead of throwing.
    std::error_code ec;
    fsys::permissions(root, fsys::perms::owner_all, fsys::perm_options::add, ec);
    fsys::remove_all(root, ec);
}

run_result cli_test::vl(const std::vector<std::string> &args, run_options opt,
                        const std::vector<std::string> &under) {
    // emplace leaves a key that is already there, so a value the test put in opt.env wins over
    // these defaults.
    opt.env.emplace("VAULTLINE_PASSWORD", password);
    opt.env.emplace("XDG_CONFIG_HOME", at("config"));
    opt.env.emplace("XDG_DATA_HOME", at("data"));
    return run_vaultline(args, opt, under);
}

void cli_test::init_vault() {
    run_result r = vl({"init", drive});
    ASSERT_EQ(r.exit_code, 0) << r.err;
}

void cli_test::write_file(const std::string &path, const std::string &content) {
    fsys::create_directories(fsys::path(path).parent_path());
    std::ofstream f(path, std::ios::binary);
    f << content;
}

std::string cli_test::read_file(const std::string &path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

bool cli_test::exists(const std::string &path) {
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link counts as existing.
    return fsys::exists(fsys::symlink_status(path, ec));
}

std::vector<std::string> cli_test::object_files() const {
    std::vector<std::string> out;
    // Names of any other length are passed over. The order of the result is whatever the directory
    // iteration gives.
    for (const auto &fan : fsys::directory_iterator(vault_dir()))
        if (fan.is_directory() && fan.path().filename().string().size() == 2)
            for (const auto &obj : fsys::directory_iterator(fan.path()))
                out.push_back(obj.path().string());
    return out;
}

std::map<std::string, std::string> tree_of(const std::string &folder) {
    std::map<std::string, std::string> out;
    for (const auto &e : fsys::recursive_directory_iterator(folder)) {
        std::string rel = fsys::relative(e.path(), folder).string();
        if (e.is_directory())
            out[rel + "/"] = "";
        else
            out[rel] = cli_test::read_file(e.path().string());
    }
    // The map sorts by path, so two trees compare equal with == whatever order the folders were
    // read in.
    return out;
}
