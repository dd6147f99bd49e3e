// The installer launcher: all of its work is in zentorix_setup_core.
#include <iostream>
#include <string>
#include <vector>

#include "zentorix/setup/launcher.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    zentorix::setup::Options options = zentorix::setup::parseArguments(args);
    return zentorix::setup::runLauncher(options, zentorix::setup::fromEnvironment(), std::cout, std::cerr);
}
