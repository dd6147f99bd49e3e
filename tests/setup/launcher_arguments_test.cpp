/*
 * Checks how parseArguments sorts launcher arguments into the quiet flag, one package path,
 * arguments passed on and an error, and how installCommand turns the options into one argv vector
 * for the package tool.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zentorix/setup/launcher.h"

using namespace zentorix::setup;

namespace {

struct ArgumentCase {
    std::vector<std::string> args;
    bool quiet;
    std::string package;
    std::vector<std::string> passedOn;
    bool error;
};

TEST(LauncherArguments, QuietSwitchPackageAndPassedOnArguments) {
    // Rules the table pins down: "--quiet" and "/qn" set quiet, matched case-sensitively; an
    // argument ending in .deb with a name before the suffix becomes the package, and the last one
    // wins; a second package or an empty argument sets an error; everything else is passed on in
    // its original order.
    const std::vector<ArgumentCase> cases = {
        {{}, false, "", {}, false},
        {{"--quiet"}, true, "", {}, false},
        {{"/qn"}, true, "", {}, false},
        {{"/QN"}, false, "", {"/QN"}, false},  // exact comparison, still passed on
        {{"new/zentorix_5.2.0_amd64.deb"}, false, "new/zentorix_5.2.0_amd64.deb", {}, false},
        {{"--reinstall", "/qn", "p.deb", "-o", "Debug::x=1"},
         true,
         "p.deb",
         {"--reinstall", "-o", "Debug::x=1"},
         false},
        {{"a.deb", "b.deb"}, false, "b.deb", {}, true},
        {{".deb"}, false, "", {".deb"}, false},
        {{""}, false, "", {}, true},
    };
    for (const ArgumentCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        Options options = parseArguments(c.args);
        EXPECT_EQ(options.quiet, c.quiet);
        EXPECT_EQ(options.package, c.package);
        EXPECT_EQ(options.passedOn, c.passedOn);
        // Only whether an error is set is checked, not its wording.
        EXPECT_EQ(!options.error.empty(), c.error);
        EXPECT_FALSE(options.help);
    }
    EXPECT_TRUE(parseArguments({"--help"}).help);
    EXPECT_TRUE(parseArguments({"-h"}).help);
}

TEST(LauncherArguments, PackageToolGetsOneVectorElementPerArgument) {
    // Spaces, a semicolon and "$(" must survive as single elements, since no shell sits between
    // the launcher and the tool.
    Options options = parseArguments({"/qn", "--option=a b; touch /tmp/x", "$(id)"});
    Environment env;
    env.root = true;
    // As root with quiet set, apt-get runs directly, with -y ahead of the passed-on arguments and
    // the package last.
    EXPECT_EQ(installCommand(options, env, "/srv/zentorix 5.deb"),
              (std::vector<std::string>{"/usr/bin/apt-get", "install", "-y", "--option=a b; touch /tmp/x", "$(id)",
                                        "/srv/zentorix 5.deb"}));
    env.root = false;
    options.quiet = false;
    // Not root: pkexec is put in front, and with quiet cleared, -y is dropped.
    EXPECT_EQ(installCommand(options, env, "/p.deb"),
              (std::vector<std::string>{"/usr/bin/pkexec", "/usr/bin/apt-get", "install", "--option=a b; touch /tmp/x",
                                        "$(id)", "/p.deb"}));
}

}  // namespace
