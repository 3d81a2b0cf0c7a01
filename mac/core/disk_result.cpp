/*
 * Turns the outcome of a disk operation into one object that is either a success with a code or a
 * failure with an area, a number and a text. The shorter constructor looks the text up through
 * tipsFromErrorEareCode and hands it to the longer one, which does the storing. Number and text
 * both start from SplitArea, which cuts an area such as "12+1" into operation 12 and kind 1. The
 * dictionaries are built from the stored fields on request, and the one that does not fit the
 * outcome is empty.
 */
#include "disk_result.h"

#include <cstdlib>
#include <vector>

#include "string_keys.h"
#include "xx_tool.h"

namespace mac {

XXDiskResultObjct::XXDiskResultObjct(int successCode, std::string errorEare, std::string errorCode)
    : XXDiskResultObjct(successCode, errorEare, errorCode,
                        successCode < 0 ? tipsFromErrorEareCode(errorEare, errorCode) : "") {}

XXDiskResultObjct::XXDiskResultObjct(int successCode, std::string errorEare, std::string errorCode,
                                     std::string tips) {
    // Zero counts as success. The area, code and tips passed in are dropped here, so the failure
    // getters stay empty.
    if (successCode >= 0) {
        isSuccess_ = true;
        successCode_ = successCode;
        return;
    }
    // Worked out before the moves below, which leave errorEare and errorCode with unspecified
    // contents.
    number_ = errorNumberFor(errorEare, errorCode);
    area_ = std::move(errorEare);
    code_ = std::move(errorCode);
    tips_ = std::move(tips);
}

// The area's two numbers; false when it has no "+".
static bool SplitArea(const std::string &area, long *n, long *k) {
    size_t plus = area.find('+');
    if (plus == std::string::npos)
        return false;
    *n = strtol(area.c_str(), nullptr, 10);
    *k = strtol(area.c_str() + plus + 1, nullptr, 10);
    return true;
}

long long XXDiskResultObjct::errorNumberFor(const std::string &area, const std::string &code) {
    long n, k;
    if (SplitArea(area, &n, &k) && k == 1)
        return strtoll(code.c_str(), nullptr, 10);
    // "fs_login--13" gives 13 and "fs_mount---1" gives -1: parsing begins right after the first
    // two dashes, so a third one is the sign.
    size_t dashes = code.find("--");
    return dashes == std::string::npos ? 0 : strtoll(code.c_str() + dashes + 2, nullptr, 10);
}

std::string XXDiskResultObjct::tipsFromErrorEareCode(const std::string &area,
                                                     const std::string &code) {
    const XXTool &tool = XXTool::shareTool();
    long n, k;
    if (!SplitArea(area, &n, &k))
        return tool.acquireLocallizedStringFromKey(keys::kUnknownError);
    // A vault that does not open says so in words before the core's code
    // (the code alone would be all a user reads at the start).
    if (k == 0 && n == 1) {
        std::string text = tool.acquireLocallizedStringFromKey(keys::kVaultCannotOpen);
        if (size_t at = text.find("%s"); at != std::string::npos)
            text.replace(at, 2, code);
        return text;
    }
    if (k == 0)
        return n == 3 ? tool.acquireLocallizedStringFromKey(keys::kWrongPassword) : code;
    if (k != 1)
        return tool.acquireLocallizedStringFromKey(keys::kUnknownError);

    // The refusals of the jobs (save, add, copy or move) share codes 1-8.
    static const std::vector<const char *> job = {
        nullptr,
        keys::kNotOpened,
        keys::kJobNotLoggedIn,
        keys::kJobNothingSelected,
        keys::kJobNoTargetFolder,
        keys::kJobFolderExists,
        keys::kJobFileExists,
        keys::kJobFolderFailed,
        keys::kJobFileFailed,
    };
    struct Row {
        long operation;
        std::vector<const char *> byCode; // index: the code's value
    };
    static const Row rows[] = {
        {1, {nullptr, keys::kNoDrivePath}},
        {2, {nullptr, keys::kNotOpened, keys::kEmptyPassword}},
        {3, {nullptr, keys::kNotOpened, keys::kWrongPassword}},
        {4, {nullptr, keys::kNotOpened, keys::kEmptyPassword, keys::kEmptyPassword}},
        {6, {nullptr, keys::kNotOpened, keys::kNotLoggedIn, keys::kEmptyName, keys::kNameRefused}},
        {7, job},
        {8, job},
        {9, {nullptr, keys::kRemoveFailed}},
        {12,
         [] {
             // job ends at index 8, so the two texts added to this copy answer to codes 9 and 10,
             // for operation 12 alone.
             std::vector<const char *> v = job;
             v.push_back(keys::kJobFolderIntoItself);
             v.push_back(keys::kAlreadyInFolder);
             return v;
         }()},
    };
    // Only a code that is exactly a listed number picks a text.
    char *end = nullptr;
    long c = strtol(code.c_str(), &end, 10);
    // strtol also reads "3x" as 3 and "" as 0, so the whole of a non-empty code must have been
    // consumed. Area "3+1" with code "2" then picks index 2 of row 3, kWrongPassword. A code below
    // 1 or past its row ends at the unknown error, which keeps the null at index 0 from being used
    // as a key.
    bool number = !code.empty() && end && *end == '\0';
    for (const Row &row : rows)
        if (row.operation == n && number && c >= 1 && c < static_cast<long>(row.byCode.size()))
            return tool.acquireLocallizedStringFromKey(row.byCode[c]);
    return tool.acquireLocallizedStringFromKey(keys::kUnknownError);
}

std::map<std::string, std::string> XXDiskResultObjct::errorDic() const {
    if (isSuccess_)
        return {};
    return {{kDiskErrorEareKey, area_},
            {kDiskErrorCodeKey, std::to_string(number_)},
            {kDiskErrorTipsKey, tips_}};
}

std::map<std::string, std::string> XXDiskResultObjct::successDic() const {
    if (!isSuccess_)
        return {};
    return {{kDiskSuccessCodeKey, std::to_string(successCode_)}};
}

} // namespace mac
