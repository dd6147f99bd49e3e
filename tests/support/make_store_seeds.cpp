// Regenerates the seed corpus of the store's fuzz target:
//   zentorix_make_store_seeds <output folder>
#include <cstdio>

#include "zentorix/test_support/scratch_dir.h"
#include "zentorix/test_support/store_seeds.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    zentorix::test_support::ScratchDir scratch;
    if (scratch.path().empty()) {
        std::perror("temporary folder");
        return 1;
    }
    return zentorix::test_support::writeStoreSeeds(argv[1]) ? 0 : 1;
}
