// Settings kept in a map, for the tests of the rules that read them.
#pragma once

#include <map>
#include <string>

#include "win/app/settings.h"

struct MapStore : winapp::SettingsStore {
    std::map<std::string, std::string> values;
    int writes = 0;
    bool Get(const std::string &k, std::string *v) override {
        auto it = values.find(k);
        if (it == values.end())
            return false;
        *v = it->second;
        return true;
    }
    int Set(const std::string &k, const std::string &v) override {
        ++writes;
        values[k] = v;
        return 0;
    }
};
