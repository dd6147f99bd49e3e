/*
 * Gives each registry test its own scratch folder with fixed file names for the current-user and
 * local-machine hives. Tests build Registry objects on these paths and read the files back
 * directly.
 */
#pragma once

#include <filesystem>
#include <string>

#include "zentorix/platform/registry.h"
#include "zentorix/test_support/scratch_dir.h"

using zentorix::test_support::readWholeFile;
using zentorix::test_support::writeWholeFile;

// A private folder for one test's hive files, removed afterwards.
class RegistryTestDir {
public:
    const std::string& path() const { return scratch_.path(); }
    zentorix::platform::HivePaths hives() const {
        return {scratch_.file("current-user.hive"), scratch_.file("local-machine.hive")};
    }
    // The current-user file is the first of the two paths from hives(); the mutation test
    // overwrites it and checks its ".bad" sibling.
    std::string userFile() const { return hives().currentUser; }

private:
    zentorix::test_support::ScratchDir scratch_{false};
};
