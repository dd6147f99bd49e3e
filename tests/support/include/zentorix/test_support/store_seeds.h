// Small phonebook files for the fuzz corpus of the store: written through the
// store, some patched afterwards into shapes the store does not write itself
// (first-generation file, stale tabs, overcounted groups, truncated files).
#pragma once

#include <string>

namespace zentorix::test_support {

// Writes the seed files into dir (which must exist) and checks that each one
// opens as intended. Needs TMPDIR to point at a private folder. Returns false
// and says why on stderr when a step fails.
bool writeStoreSeeds(const std::string& dir);

}  // namespace zentorix::test_support
