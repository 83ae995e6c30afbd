#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "kxplatform.h"
#include "kxplatform.hpp"
#include "support/temp_dir.hpp"

namespace {

std::u16string utf16(const std::string& utf8) { return std::u16string(kx::WString::from_utf8(utf8.c_str()).view()); }

// The same path with every '/' written as '\\'.
std::u16string backslashed(const std::string& path) {
    std::u16string units = utf16(path);
    std::replace(units.begin(), units.end(), u'/', u'\\');
    return units;
}

// Gives -1 when the symbol is missing, so a caller that compares with 42 fails instead of calling
// through a null pointer.
int call_answer(kx_module m) {
    using Answer = int (*)();
    void* symbol = kx_module_symbol(m, "kx_fixture_answer");
    return symbol == nullptr ? -1 : reinterpret_cast<Answer>(symbol)();
}

TEST(Loader, LoadsByBackslashedPathAndFindsASymbol) {
    const kx::Module m(kx_module_load(backslashed(KX_LOADER_FIXTURE).c_str()));
    ASSERT_NE(m, nullptr) << kx_module_last_error();
    EXPECT_EQ(call_answer(m.get()), 42);
}

TEST(Loader, PathWithCharactersBeyondAscii) {
    const kx::test::TempDir dir;
    // The literal is split after \xB6 because a hex escape takes in every hex digit that follows,
    // and the d would become part of it.
    const std::filesystem::path folder = dir.path() / "m\xC3\xB6""d \xF0\x9F\x98\x80";
    std::filesystem::create_directory(folder);
    std::filesystem::copy_file(KX_LOADER_FIXTURE, folder / "fixture.so");
    const kx::Module m(kx_module_load(backslashed((folder / "fixture.so").string()).c_str()));
    ASSERT_NE(m, nullptr) << kx_module_last_error();
    EXPECT_EQ(call_answer(m.get()), 42);
}

TEST(Loader, FindsTheLibrariesALibraryNeedsInItsOwnFolder) {
    const kx::Module m(kx_module_load(backslashed(KX_HELPER_USER_FIXTURE).c_str()));
    ASSERT_NE(m, nullptr) << kx_module_last_error();
    EXPECT_EQ(call_answer(m.get()), 42);
}

TEST(Loader, WhatCannotBeLoadedGivesNull) {
    const kx::test::TempDir dir;
    const std::string not_a_library = dir.write("not_a_library.so", "just text\n");
    const std::string missing = (dir.path() / "missing.so").string();
    // 0xD800 is the first half of a surrogate pair with no second half, so this path is not
    // well-formed UTF-16.
    const std::u16string lone_surrogate = utf16(dir.path().string()) + u"\\" + char16_t(0xD800) + u".so";
    const std::u16string cases[] = {backslashed(missing), backslashed(not_a_library), lone_surrogate, u""};
    for (const auto& path : cases) {
        SCOPED_TRACE(kx::WString::from_utf16(path).to_utf8());
        EXPECT_EQ(kx_module_load(path.c_str()), nullptr);
        EXPECT_STRNE(kx_module_last_error(), "");
    }
    EXPECT_EQ(kx_module_load(nullptr), nullptr);
    // Freeing null must simply return.
    kx_module_free(nullptr);
}

TEST(Loader, MissingSymbolGivesNull) {
    const kx::Module m(kx_module_load(utf16(KX_LOADER_FIXTURE).c_str()));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(kx_module_symbol(m.get(), "NoSuchEntryPoint"), nullptr);
    // The message has to carry the name that was asked for, not just report a failure.
    EXPECT_NE(std::string(kx_module_last_error()).find("NoSuchEntryPoint"), std::string::npos);
    EXPECT_EQ(kx_module_symbol(m.get(), nullptr), nullptr);
    EXPECT_EQ(kx_module_symbol(nullptr, "kx_fixture_answer"), nullptr);
}

// Holds the name as a string of its own, so the entry does not depend on the observer's pointer
// once the call has returned.
struct Lookup {
    kx_module module;
    std::string name;
};

struct LookupLog {
    std::mutex mutex;
    std::vector<Lookup> lookups;
    // Static, so that it fits a plain function pointer; the log itself comes in through context.
    // The lock keeps the list whole if lookups arrive from several threads.
    static void record(kx_module m, const char* name, void* context) {
        auto* log = static_cast<LookupLog*>(context);
        const std::lock_guard lock(log->mutex);
        log->lookups.push_back({m, name});
    }
};

TEST(Loader, ObserverSeesEveryLookupUntilStopped) {
    const kx::Module m(kx_module_load(utf16(KX_LOADER_FIXTURE).c_str()));
    ASSERT_NE(m, nullptr);
    LookupLog log;
    kx_module_observe(&LookupLog::record, &log);
    kx_module_symbol(m.get(), "kx_fixture_answer");
    kx_module_symbol(m.get(), "NoSuchEntryPoint");
    kx_module_symbol(m.get(), "kx_fixture_answer");
    kx_module_symbol(nullptr, "Open");
    // The lookup after this line is the fifth and must not reach the log, which stays at four
    // entries. Failed lookups and the one with a null module do count.
    kx_module_observe(nullptr, nullptr);
    kx_module_symbol(m.get(), "kx_fixture_answer");

    ASSERT_EQ(log.lookups.size(), 4u);
    const char* names[] = {"kx_fixture_answer", "NoSuchEntryPoint", "kx_fixture_answer", "Open"};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(log.lookups[i].name, names[i]);
        EXPECT_EQ(log.lookups[i].module, i < 3 ? m.get() : nullptr);
    }
}

// Four threads look up without pause while the observer is set and then cleared. Once the clearing
// call has returned, no observer call may still be running or start, because a host may then
// destroy the context.
TEST(Loader, NoObserverCallAfterStopReturnsWhileOtherThreadsLookUp) {
    const kx::Module m(kx_module_load(utf16(KX_LOADER_FIXTURE).c_str()));
    ASSERT_NE(m, nullptr);
    std::atomic<bool> stop{false};
    std::atomic<long> calls{0};
    const auto count = [](kx_module, const char*, void* context) { ++*static_cast<std::atomic<long>*>(context); };
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            while (!stop.load()) kx_module_symbol(m.get(), "kx_fixture_answer");
        });
    }
    kx_module_observe(count, &calls);
    while (calls.load() < 1000) std::this_thread::yield();
    kx_module_observe(nullptr, nullptr);
    // Read while the threads are still looking up. The sleep gives a late observer call time to
    // raise the counter above this number before the threads are told to stop.
    const long seen = calls.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    stop = true;
    for (auto& t : threads) t.join();
    EXPECT_EQ(calls.load(), seen);
}

}  // namespace
