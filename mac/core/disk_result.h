// What every call of the disk file manager hands its completion: success
// with a code (and perhaps a payload), or failure with an error area, a
// number and the text to show.
//
// Error areas are "N+K": N the operation (1 open, 2 create the account, 3
// log in, 4 change the password, 5 load the tree, 6 new folder, 7 save, 8
// add, 9 remove, 12 copy or move), K 1 when the manager refused before the
// storage core was asked, 0 when the core failed. The code that goes with
// it is a small number ("1", "2", ...) for K 1, and for K 0 a text: the
// core's call and result ("fs_mount---1", "fs_login--13") or a message.
#ifndef MAC_CORE_DISK_RESULT_H
#define MAC_CORE_DISK_RESULT_H

#include <any>
#include <map>
#include <string>

namespace mac {

// The keys of the result's dictionaries.
inline constexpr const char *kDiskErrorEareKey = "DiskErrorEareKey";
inline constexpr const char *kDiskErrorCodeKey = "DiskErrorCodeKey";
inline constexpr const char *kDiskErrorTipsKey = "DiskErrorTipsKey";
inline constexpr const char *kDiskSuccessCodeKey = "DiskSuccessCodeKey";

class XXDiskResultObjct {
  public:
    // successCode >= 0 makes a success with that code; a negative one a
    // failure in errorEare with errorCode, whose tips come from
    // tipsFromErrorEareCode.
    XXDiskResultObjct(int successCode, std::string errorEare, std::string errorCode);
    // A failure that shows a text of its own (a vault in use, a damaged
    // vault) rather than the area's.
    XXDiskResultObjct(int successCode, std::string errorEare, std::string errorCode,
                      std::string tips);
    static XXDiskResultObjct success(int code) { return XXDiskResultObjct(code, "", ""); }

    // The text to show for an error area and code, in the active language.
    static std::string tipsFromErrorEareCode(const std::string &area, const std::string &code);
    // The number stored for a failure: the code's value for K 1, otherwise
    // the number after the code's first "--" (0 when there is none).
    static long long errorNumberFor(const std::string &area, const std::string &code);

    bool isSuccess() const { return isSuccess_; }
    // On success: the code; -1 on failure.
    int successCode() const { return isSuccess_ ? successCode_ : -1; }
    // On failure (empty on success).
    const std::string &errorEare() const { return area_; }
    const std::string &errorCodeText() const { return code_; }
    long long errorCode() const { return number_; }
    const std::string &errorTips() const { return tips_; }
    // The two dictionaries as texts by their keys (numbers in decimal).
    std::map<std::string, std::string> errorDic() const;
    std::map<std::string, std::string> successDic() const;

    std::any successValue;     // the payload of a success
    std::string existFileName; // the entry that already exists, for a conflict
    std::string errorFileName; // the entry that failed

  private:
    bool isSuccess_ = false;
    int successCode_ = 0;
    std::string area_, code_, tips_;
    long long number_ = 0;
};

} // namespace mac

#endif
