// Which store a process reads when the host chooses none. The choice is made
// once per process, so each case runs the probe program in a process of its
// own, with the environment the case needs.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "temp_dir.hpp"

extern char** environ;

namespace {

// Runs the probe with KX_REGISTRY set to registry_env (unset if nothing) and
// answers its output, or a note on how it failed.
std::string run_probe(const std::optional<std::string>& registry_env, const std::vector<std::string>& args = {}) {
    std::vector<std::string> env_strings;
    for (char** e = environ; *e != nullptr; ++e) {
        if (std::strncmp(*e, "KX_REGISTRY=", 12) != 0) env_strings.emplace_back(*e);
    }
    if (registry_env) env_strings.push_back("KX_REGISTRY=" + *registry_env);
    std::vector<char*> envp;
    for (auto& s : env_strings) envp.push_back(s.data());
    envp.push_back(nullptr);

    std::vector<std::string> arg_strings{KX_REGISTRY_PROBE};
    arg_strings.insert(arg_strings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& s : arg_strings) argv.push_back(s.data());
    argv.push_back(nullptr);

    int out[2];
    if (pipe(out) != 0) return "<pipe failed>";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string output;
    char chunk[512];
    ssize_t n;
    while ((n = read(out[0], chunk, sizeof chunk)) > 0) output.append(chunk, static_cast<std::size_t>(n));
    close(out[0]);
    if (spawned != 0) return "<spawn failed>";
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "<probe failed>" + output;
    return output;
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

TEST(RegistrySelection, WithoutEnvironmentTheFileBesideTheLibrary) {
    const std::string beside = (std::filesystem::path(KX_PLATFORM_LIBRARY).parent_path() / "kxcpu.reg").string();
    const std::string output = run_probe(std::nullopt);
    EXPECT_EQ(output.substr(0, output.find("\nvalue=")), "before=(null)\nsource=" + beside);
    // An empty KX_REGISTRY counts as unset.
    const std::string empty = run_probe(std::string{});
    EXPECT_EQ(empty.substr(0, empty.find("\nvalue=")), "before=(null)\nsource=" + beside);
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
