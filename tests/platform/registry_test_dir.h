#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "zentorix/platform/registry.h"

// A private folder for one test's hive files, removed afterwards.
class RegistryTestDir {
public:
    RegistryTestDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zentorix-registry-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
    }
    ~RegistryTestDir() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    RegistryTestDir(const RegistryTestDir&) = delete;
    RegistryTestDir& operator=(const RegistryTestDir&) = delete;

    const std::string& path() const { return path_; }
    zentorix::platform::HivePaths hives() const {
        return {path_ + "/current-user.hive", path_ + "/local-machine.hive"};
    }
    std::string userFile() const { return hives().currentUser; }

private:
    std::string path_;
};

inline std::string readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

inline void writeWholeFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}
