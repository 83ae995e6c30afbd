// Which store a process reads when the host chooses none. The choice is made
// once per process, so each case runs the probe program in a process of its
// own, with the environment the case needs.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/child_process.hpp"
#include "support/temp_dir.hpp"

namespace {

// Runs the probe with KX_REGISTRY set to registry_env (unset if nothing) and
// answers its output, or a note on how it failed.
std::string run_probe(const std::optional<std::string>& registry_env, const std::vector<std::string>& args = {}) {
    kx::test::ChildOptions options;
    options.environment.emplace_back("KX_REGISTRY", registry_env);
    const kx::test::ChildResult probe = kx::test::run_child(KX_REGISTRY_PROBE, args, options);
    if (probe.exit_status != 0) return "<probe failed>" + probe.out;
    return probe.out;
}

std::string probe_output(const std::string& source, const std::string& value) {
    return "before=(null)\nsource=" + source + "\nvalue=" + value + "\n";
}

const char* const kNamedReg = "[HKLM\\SOFTWARE\\Acme\\Tool]\n\"Path\"=\"named\"\n";

TEST(RegistrySelection, EnvironmentNamesTheFile) {
    const kx::test::TempDir dir;
    const std::string file = dir.write("named.reg", kNamedReg);
    EXPECT_EQ(run_probe(file), probe_output(file, "named"));
}

TEST(RegistrySelection, MissingFileIsAnEmptyRegistry) {
    const kx::test::TempDir dir;
    const std::string file = (dir.path() / "absent.reg").string();
    EXPECT_EQ(run_probe(file), probe_output(file, "<open 2>"));
}

// What a process reads when nothing is chosen: the machine's registry on
// Windows, in the view of the process; elsewhere kxcpu.reg beside the
// platform library.
std::string default_source() {
#ifdef _WIN32
    return sizeof(void*) == 8 ? "HKEY_LOCAL_MACHINE (64-bit view)" : "HKEY_LOCAL_MACHINE (32-bit view)";
#else
    return (std::filesystem::path(KX_PLATFORM_LIBRARY).parent_path() / "kxcpu.reg").string();
#endif
}

TEST(RegistrySelection, WithoutEnvironmentTheSystemDefault) {
    const std::string output = run_probe(std::nullopt);
    EXPECT_EQ(output.substr(0, output.find("\nvalue=")), "before=(null)\nsource=" + default_source());
    // An empty KX_REGISTRY counts as unset.
    const std::string empty = run_probe(std::string{});
    EXPECT_EQ(empty.substr(0, empty.find("\nvalue=")), "before=(null)\nsource=" + default_source());
}

TEST(RegistrySelection, HostChoiceWinsOverTheEnvironment) {
    const kx::test::TempDir dir;
    const std::string named = dir.write("named.reg", kNamedReg);
    const std::string chosen = dir.write("chosen.reg", "[HKLM\\SOFTWARE\\Acme\\Tool]\n\"Path\"=\"chosen\"\n");
    EXPECT_EQ(run_probe(named, {"--use-file", chosen}), probe_output(chosen, "chosen"));
    EXPECT_EQ(run_probe(named, {"--use-text", "[HKLM\\SOFTWARE\\Acme\\Tool]\n\"Path\"=\"text\"\n"}),
              probe_output("", "text"));
}

}  // namespace
