// The archivers: 7-Zip with AES at -mx1 (headers encrypted), and
// tar | gzip -1 | openssl enc -aes-256-cbc -pbkdf2.
#include "peers.h"

namespace {

// Drives two archivers through the peer interface, so that they can be timed alike. Both pack
// j.source into the single file j.stored and unpack it into j.out, with j.log passed on for the
// run's log. 7-Zip runs as one process, while the other is a shell pipeline without intermediate
// files. ready has to succeed before add or extract, since sevenzip finds its program there.
const std::string password_var = "BENCH_PEER_PASSWORD";

class sevenzip : public peer {
  public:
    const char *method_name() const override { return "7z"; }
    const char *stored_name() const override { return "stored.7z"; }
    bool ready(std::string &why) override {
        // The program has different names in different packages; the first one found stays in
        // program_ for add and extract.
        for (const char *name : {"7z", "7zz", "7za"})
            if (!(program_ = find_program(name)).empty())
                return true;
        why = "7-Zip is not installed (bench/setup.sh installs it)";
        return false;
    }
    run_result add(const peer_job &j) override {
        // -y answers every question with yes, so that no prompt can stall a timed run, and -bd
        // turns off the progress display.
        return run_process(
            {program_, "a", "-mx1", "-p" + j.password, "-mhe=on", "-bd", "-y", j.stored, j.source},
            {}, j.log);
    }
    run_result extract(const peer_job &j) override {
        // 7-Zip wants the values of -p and -o joined to the switch, without a space.
        return run_process({program_, "x", "-p" + j.password, "-bd", "-y", "-o" + j.out, j.stored},
                           {}, j.log);
    }

  private:
    std::string program_;
};

class targz : public peer {
  public:
    const char *method_name() const override { return "tar-gzip-openssl"; }
    const char *stored_name() const override { return "stored.tar.gz.enc"; }
    bool ready(std::string &why) override {
        for (const char *name : {"tar", "gzip", "openssl", "bash"})
            if (find_program(name).empty()) {
                why = std::string(name) + " is not installed";
                return false;
            }
        return true;
    }
    run_result add(const peer_job &j) override {
        // Changing to the parent and naming only j.name keeps the folders above it out of the
        // archive, so extract puts j.name directly below j.out.
        return run_shell("tar -cf - -C \"$P\" \"$N\" | gzip -1 | "
                         "openssl enc -aes-256-cbc -pbkdf2 -pass env:" +
                             password_var + " -out \"$A\"",
                         env(j), j.log);
    }
    run_result extract(const peer_job &j) override {
        // Undoes the steps of add in reverse. Cipher and -pbkdf2 must match those in add, or the
        // derived key differs and decryption fails.
        return run_shell("openssl enc -d -aes-256-cbc -pbkdf2 -pass env:" + password_var +
                             " -in \"$A\" | gzip -dc | tar -xf - -C \"$O\"",
                         env(j), j.log);
    }

  private:
    // Paths travel as variables so that no quoting of them is needed.
    std::vector<std::string> env(const peer_job &j) {
        return {password_var + "=" + j.password, "P=" + j.parent, "N=" + j.name, "A=" + j.stored,
                "O=" + j.out};
    }
};

} // namespace

std::unique_ptr<peer> make_sevenzip_peer() {
    return std::make_unique<sevenzip>();
}
std::unique_ptr<peer> make_targz_peer() {
    return std::make_unique<targz>();
}
