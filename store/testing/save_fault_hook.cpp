/*
 * Counts the save steps taken since beginSaveSteps, and makes saveStepFails return true once, on
 * the step number a test armed through zentorix_test_failSaveStep; zero arms nothing.
 */
#include "save_fault_hook.h"

namespace {
int armedStep = 0;
int stepsTaken = 0;
}  // namespace

namespace zentorix::store {

void beginSaveSteps() {
    stepsTaken = 0;
}

bool saveStepFails() {
    ++stepsTaken;
    if (armedStep != 0 && armedStep == stepsTaken) {
        armedStep = 0;
        return true;
    }
    return false;
}

}  // namespace zentorix::store

extern "C" void zentorix_test_failSaveStep(int step) {
    armedStep = step;
}
extern "C" int zentorix_test_saveStepCount(void) {
    return stepsTaken;
}
