#pragma once

// Fault injection for tests of the atomic save: the I/O steps of a file
// replacement (each write of a chunk, the flush, the rename) are counted from
// 1 for every replacement; arming step N makes the N-th step of the next
// replacement fail (a short write, a failed flush, a failed rename). The hook
// fires once and then disarms itself.
//
// Only the test build of the library (ZENTORIX_STORE_TESTING) has the hook;
// in the shipped library every step simply goes ahead.

#include "zentorix/store.h"

#if defined(ZENTORIX_STORE_TESTING)

#ifdef __cplusplus
extern "C" {
#endif

ZENTORIX_API void zentorix_test_failSaveStep(int step);
// Steps taken by the last file replacement.
ZENTORIX_API int zentorix_test_saveStepCount(void);

#ifdef __cplusplus
}

namespace zentorix::store {
void beginSaveSteps();
// Counts one step; true when this step is to fail.
bool saveStepFails();
}  // namespace zentorix::store
#endif

#else

#ifdef __cplusplus
namespace zentorix::store {
inline void beginSaveSteps() {}
inline bool saveStepFails() {
    return false;
}
}  // namespace zentorix::store
#endif

#endif
