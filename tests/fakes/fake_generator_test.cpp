// The fake's own promises that other tests rely on, called the way a bridge
// calls a library: loaded by path, entry points looked up by name.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "fake_generator.hpp"
#include "kxplatform.h"

namespace {

using fakegen::Library;

// Loads the main fake as a real module for each test and calls its entry points through function
// pointers looked up by name. Scripts and log queries go through the fakegen API instead, so the
// tests also show that both sides share one state. A typical test scripts an answer, calls the
// entry, then checks the outputs or the logged Call.
class FakeGenerator : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before the load: a reset afterwards would erase the Load entry and any script
        // the library applies to itself while loading.
        fakegen::reset();
        const std::string path = fakegen::path(Library::Main);
        // Widens each byte to one UTF-16 unit, which is right only for an ASCII path.
        module_ = kx_module_load(std::u16string(path.begin(), path.end()).c_str());
        // A fatal failure in SetUp keeps the test body from running without a module.
        ASSERT_NE(module_, nullptr);
    }
    void TearDown() override { kx_module_free(module_); }

    // The cast is unchecked, so Fn must be the function type that belongs to the name.
    template <class Fn>
    Fn entry(const char* name) {
        return reinterpret_cast<Fn>(kx_module_symbol(module_, name));
    }

    kx_module module_ = nullptr;
};

TEST_F(FakeGenerator, KeyedAnswersWinAndStartFromTheDefaults) {
    const fakegen::Fake gen = fakegen::fake();
    gen.on("CheckEDeviceKind").answer(9).kind(5);
    gen.on_device("CheckEDeviceKind", 0x9C).kind(1);
    const auto check = entry<kx_gen_CheckEDeviceKind_fn>("CheckEDeviceKind");
    std::int16_t kind = 0;
    const EDevCode bit{0x9C, 0, 0, 0, 0, 0, 0, 0};
    const EDevCode word{0x20, 0, 0, 0, 0, 0, 0, 0};
    // DeviceCode 0x9C finds the keyed answer. Its result is the default 0, not the 9 set through
    // on().
    EXPECT_EQ(check(1, &bit, &kind), 0u);
    EXPECT_EQ(kind, 1);
    // DeviceCode 0x20 has no key, so both values come from the on() script.
    EXPECT_EQ(check(1, &word, &kind), 9u);
    EXPECT_EQ(kind, 5);
    // Three different refusals: a name that is no entry point, an entry that takes no text, and an
    // entry that has not been called yet.
    EXPECT_THROW(gen.on("Opem"), std::invalid_argument);
    EXPECT_THROW(gen.on_text("Open", u"D0"), std::invalid_argument);
    EXPECT_THROW(gen.last("Close"), std::out_of_range);
}

TEST_F(FakeGenerator, TextsStayInsideTheirBuffers) {
    const fakegen::Fake gen = fakegen::fake();
    gen.on("ChangeEdevToTextcode").text(std::u16string(200, u'X'));
    char16_t reverse[KX_GEN_REVERSE_TEXT_UNITS + 1];
    // A guard unit just past the buffer. The scripted 200 units exceed the buffer, so a write
    // without a limit would overwrite it.
    reverse[KX_GEN_REVERSE_TEXT_UNITS] = u'!';
    const EDevCode record{};
    EXPECT_EQ(entry<kx_gen_ChangeEdevToTextcode_fn>("ChangeEdevToTextcode")(1, &record, 7, reverse), 0u);
    EXPECT_EQ(std::u16string(reverse, KX_GEN_REVERSE_TEXT_UNITS),
              std::u16string(KX_GEN_REVERSE_TEXT_UNITS, u'X'));
    EXPECT_EQ(reverse[KX_GEN_REVERSE_TEXT_UNITS], u'!');

    // A text buffer without a NUL is read to its 100th unit only.
    char16_t text[KX_GEN_TEXT_UNITS];
    std::fill(std::begin(text), std::end(text), u'D');
    DevCode dev{};
    EXPECT_EQ(entry<kx_gen_ChangeTextToDevcode_fn>("ChangeTextToDevcode")(1, text, 7, &dev), 0u);
    const fakegen::Call call = gen.last("ChangeTextToDevcode");
    EXPECT_EQ(call.text.size(), KX_GEN_TEXT_UNITS);
    EXPECT_FALSE(call.text_terminated);
}

// The misbehaviours the plug-in defends against, exactly as scripted (from a
// script file's lines): so many bytes behind an output and not one more, and
// an exception out of the entry point after the call is logged.
TEST_F(FakeGenerator, SpillsAndThrowsAsScripted) {
    fakegen::apply_script(Library::Main, "CheckEDeviceKind kind=3 spill=4\nClose throw\n");
    unsigned char room[8] = {};  // the 16-bit kind, then 6 bytes
    const EDevCode record{};
    EXPECT_EQ(entry<kx_gen_CheckEDeviceKind_fn>("CheckEDeviceKind")(1, &record, reinterpret_cast<std::int16_t*>(room)),
              0u);
    // Kind 3 is stored as the bytes 3, 0 on a little-endian machine, the spill fills the next
    // four, and the last two zeros show that it stopped there.
    EXPECT_EQ((std::vector<unsigned>(std::begin(room), std::end(room))),
              (std::vector<unsigned>{3, 0, 0xA5, 0xA5, 0xA5, 0xA5, 0, 0}));

    EXPECT_THROW(entry<kx_gen_Close_fn>("Close")(1), std::runtime_error);
    EXPECT_EQ(fakegen::fake().count("Close"), 1u);
}

TEST_F(FakeGenerator, NullOutputsAreLoggedNotWritten) {
    const auto read_range = entry<kx_gen_ReadEDeviceRange_fn>("ReadEDeviceRange");
    // The scripted result still comes back although the record and both outputs are null.
    EXPECT_EQ(read_range(1, nullptr, nullptr, nullptr), KX_GEN_NO_RANGE);
    EXPECT_TRUE(fakegen::fake().last("ReadEDeviceRange").null_pointer);
}

TEST_F(FakeGenerator, ScriptTextsSetAnswersLineByLine) {
    fakegen::apply_script(Library::Main,
                          "# a generator of D1 only\n"
                          "ChangeTextToEdevcode answer=0x4080006\n"
                          "ChangeTextToEdevcode on_text=D\\u0031 edev=0x20,0,1,0,0,0,0,0  # keyed\n"
                          "\n"
                          "CheckEDeviceKindDetail on_device=0x20 kind=-3 detail=6\n"
                          "ChangePToMcode code=0x5D400000 size=4\n");
    const auto convert = entry<kx_gen_ChangeTextToEdevcode_fn>("ChangeTextToEdevcode");
    EDevCode record{};
    // The keyed line sets no answer=, so D1 gets the default result 0 while D2 falls back to
    // 0x4080006.
    EXPECT_EQ(convert(1, u"D1", 0x47, &record), 0u);
    EXPECT_EQ(+record.DeviceNumber, 1u);
    EXPECT_EQ(convert(1, u"D2", 0x47, &record), 0x4080006u);
    std::int16_t kind = 0, detail = 0;
    const EDevCode d1{0x20, 0, 1, 0, 0, 0, 0, 0};
    EXPECT_EQ(entry<kx_gen_CheckEDeviceKindDetail_fn>("CheckEDeviceKindDetail")(1, &d1, &kind, &detail), 0u);
    EXPECT_EQ(kind, -3);
    EXPECT_EQ(detail, 6);
    KXProgramRequest request{};
    std::uint32_t size = 0;
    EXPECT_EQ(entry<kx_gen_ChangePToMcode_fn>("ChangePToMcode")(1, reinterpret_cast<std::uintptr_t*>(&request), &size), 0u);
    EXPECT_EQ(size, 4u);
    // The code= setter made the call allocate task memory for the word, and the caller has to free
    // it.
    kx_task_free(reinterpret_cast<void*>(request.Code));

    for (const char* bad : {"\n\nOpen answer=x\n", "\n\nOpen colour=3\n", "\n\nOpem\n", "\n\nOpen on_text=D1\n",
                            "\n\nChangeEdevToTextcode text=\\q\n", "\n\nCheckEDeviceKind kind=40000\n"}) {
        try {
            fakegen::apply_script(Library::Main, bad);
            // Reached only if no exception came; it is non-fatal, so the remaining texts are still
            // tried.
            ADD_FAILURE() << "accepted: " << bad;
        } catch (const std::invalid_argument& error) {
            EXPECT_NE(std::string(error.what()).find("line 3"), std::string::npos) << error.what();
        }
    }
}

TEST_F(FakeGenerator, TracksLiveGeneratorObjects) {
    const kx_gen made = entry<kx_gen_ObjectNew_fn>("ObjectNew")();
    // reset does not forget live objects, so this count of 1 relies on earlier tests in the
    // process having deleted theirs.
    EXPECT_EQ(fakegen::live_objects(), 1u);
    const auto close = entry<kx_gen_Close_fn>("Close");
    close(made);
    EXPECT_TRUE(fakegen::fake().last("Close").live);
    entry<kx_gen_ObjectDelete_fn>("ObjectDelete")(made);
    // The same handle is used again on purpose: the call is still logged, but now with live false.
    close(made);
    EXPECT_FALSE(fakegen::fake().last("Close").live);
    EXPECT_EQ(fakegen::live_objects(), 0u);
}

}  // namespace
