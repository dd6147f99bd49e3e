/*
 * Checks UndoHistory with actions that log each callback into a shared string, so each test reads
 * back the order in which push, undo and redo ran them. The logs show that push runs apply, undo
 * runs revert on the newest applied action, and redo runs reapply rather than apply.
 */
#include "zentorix/core/undo_history.h"

#include <gtest/gtest.h>

#include <string>

using namespace zentorix::core;

namespace {

// The lambdas hold log by reference, so the string must outlive the history that stores them.
UndoAction recording(std::string& log, char name) {
    UndoAction action;
    action.apply = [&log, name] { log += std::string("do") + name + ' '; };
    action.revert = [&log, name] { log += std::string("undo") + name + ' '; };
    action.reapply = [&log, name] { log += std::string("redo") + name + ' '; };
    return action;
}

TEST(UndoHistory, UndoAndRedoWalkThePosition) {
    std::string log;
    UndoHistory history;
    // An empty history has nothing to undo, so undo reports false and runs no callback.
    EXPECT_FALSE(history.undo());
    history.push(recording(log, 'a'));
    history.push(recording(log, 'b'));
    EXPECT_TRUE(history.undo());
    EXPECT_TRUE(history.undo());
    EXPECT_FALSE(history.undo());
    EXPECT_TRUE(history.redo());
    EXPECT_EQ(log, "doa dob undob undoa redoa ");
    // With both actions undone and one reapplied, the position is expected to be 0.
    EXPECT_EQ(history.position(), 0);
    EXPECT_TRUE(history.canRedo());
}

TEST(UndoHistory, ANewActionAfterUndoDropsTheUndoneOnes) {
    std::string log;
    UndoHistory history;
    history.push(recording(log, 'a'));
    history.push(recording(log, 'b'));
    history.undo();
    // Pushing after an undo drops the undone b, so size counts a and c only and nothing is left to
    // redo.
    history.push(recording(log, 'c'));
    EXPECT_EQ(history.size(), 2);
    EXPECT_FALSE(history.canRedo());
    history.undo();
    history.undo();
    EXPECT_EQ(log, "doa dob undob doc undoc undoa ");
}

TEST(UndoHistory, ClearForgetsEverything) {
    std::string log;
    UndoHistory history;
    history.push(recording(log, 'a'));
    history.clear();
    EXPECT_FALSE(history.canUndo());
    EXPECT_EQ(history.current(), nullptr);
}

}  // namespace
