// A password held in memory: its bytes are wiped when it is replaced,
// cleared or goes away, and it is never copied implicitly. Nothing of the
// program writes one to a log, a message or the disk.
#ifndef APP_SECRET_TEXT_H
#define APP_SECRET_TEXT_H

#include <string.h>

#include <string>

namespace app {

class SecretText {
  public:
    SecretText() = default;
    explicit SecretText(const std::string &text) { Assign(text); }
    ~SecretText() { Wipe(); }
    SecretText(const SecretText &) = delete;
    SecretText &operator=(const SecretText &) = delete;

    // The old bytes are wiped first; room is made before the copy, so that
    // no reallocation leaves a copy behind.
    void Assign(const std::string &text) {
        Wipe();
        s_.reserve(text.size());
        s_.append(text);
    }
    void Wipe() {
        if (!s_.empty())
            explicit_bzero(s_.data(), s_.size());
        s_.clear();
    }
    const char *c_str() const { return s_.c_str(); }
    const std::string &Text() const { return s_; }
    bool Empty() const { return s_.empty(); }

  private:
    std::string s_;
};

} // namespace app

#endif
