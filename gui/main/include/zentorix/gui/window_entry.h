#pragma once

// The entry point of the window module (libzentorix-window.so), looked up by
// name: it runs the editor's window for the process's command line and
// returns the exit status.
extern "C" {
using ZentorixRunWindow = int (*)(int* argc, char** argv);
inline constexpr char kZentorixRunWindowName[] = "zentorix_run_window";
inline constexpr char kZentorixWindowModuleName[] = "libzentorix-window.so";
}
