// fakegen: scriptable fake code generator libraries for tests.
//
// Six libraries are built from one source into <build>/tests/fakes/CodeGenerator/
// (see fakegen::Library), and 13 more that each lack one entry point of the
// main fake (file_name_without). They answer as the test scripts them and log
// every call; the scripts and the log live in libfakegen_control.so, which the
// test links (target kx::fakegen), so they work however the library was
// loaded: by a KXCodeGeneratorW in the test, or by the plug-in loaded into it.
// Another, libfakegen_cxx_export.so, plays the main library with a C++
// function among its exports.
//
//   fakegen::reset();                          // forget scripts and log (each test)
//   fakegen::use_registry();                   // registry -> main, PKT and TL fakes
//   auto gen = fakegen::fake(fakegen::Library::Main);
//
//   gen.edev(u"D100", {0x20, 0, 100, 0, 0, 0, 0, 0});       // ChangeTextToEdevcode for u"D100"
//   gen.on("CheckEDeviceKind").kind(3);                      // for every record
//   gen.on_device("CheckEDeviceKind", 0x9C).kind(1);         // for records of DeviceCode 0x9C
//   gen.on("ReadEDeviceRange").answer(0).range(110, 0);
//   gen.on("Open").answer(0x1234);                           // result code only
//   gen.on("ChangePToMcode").code(0x5D400007);               // task memory holding the word
//   gen.on_text("ChangeTextToEdevcode", u"\xD800").crash();   // raises SIGSEGV
//
//   EXPECT_EQ(gen.count("ChangeTextToEdevcode"), 1u);
//   EXPECT_EQ(gen.last("ChangeTextToEdevcode").text, u"D100");
//   EXPECT_EQ(fakegen::trace(), (std::vector<std::string>{"main.Close", "main.ObjectDelete"}));
//
// Answers without a script (the defaults): result 0 everywhere except
// ReadEDeviceRange (0x4080003, no range); records written as all zero;
// CheckDeviceKind flag 1; CheckEDeviceKind(Detail) kind 2 and detail 2;
// CheckEDeviceRange flag 0; ChangeEdevToTextcode an empty text; the monitor
// list unchanged; ChangePToMcode leaves the block's word 0 at 0; ObjectNew a
// fresh handle per call (0x1000001 upwards for Main, 0x2000001 for Pkt, ...).
// Outputs are written whatever result is scripted, so a test can check that
// the caller ignores them after a failure. A keyed script (on_text,
// on_device) starts from these defaults, not from the entry's on() script,
// and wins over it.
//
// The entry points throw only when scripted to (throw_exception); that is
// why they are not noexcept.
//
// Calls with a null output pointer are answered without writing it and are
// logged with null_pointer set. The scripts and the log are shared by every
// thread (a lock guards them); one test at a time. Load and Unload in the log
// come from the library itself, so they show when the loader really maps and
// unmaps it. The records are packed: compare their fields as copies
// (EXPECT_EQ(+record.DeviceNumber, 100u)), not by reference.
//
// A process that loads a fake but cannot call this API (a program under test,
// kxcpu conform say) scripts it with a file named by the environment variable
// FAKEGEN_SCRIPT, which each fake library applies to itself when it is loaded
// (see apply_script below for the format).
//
// The build directory's path must stay below 126 characters: the bridge
// reads InstallPath into at most 127.
#ifndef KX_TESTS_FAKES_FAKE_GENERATOR_HPP
#define KX_TESTS_FAKES_FAKE_GENERATOR_HPP

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fake_library.hpp"
#include "kxcodegen.h"

namespace fakegen {

inline constexpr Library kAllLibraries[kLibraryCount] = {
    Library::Main, Library::Pkt, Library::Tl, Library::NoObjectNew, Library::NoObjectDelete,
    Library::Bare};

// "main", "pkt", "tl", "no_object_new", "no_object_delete", "bare".
const char* name(Library library);
// "libfakegen_main.so" and so on.
const char* file_name(Library library);
// The folder that holds CodeGenerator/ with the fakes.
std::string directory();
// directory() + "/CodeGenerator/" + file_name(library).
std::string path(Library library);
// "libfakegen_main_without_ReadEDeviceRange.so" and so on: the main fake
// (scripted and logged as Library::Main) less that one entry point, for any
// of the 13 that the bridge caches.
std::string file_name_without(std::string_view entry);

// One logged call. Fields an entry point does not have stay at their zero.
struct Call {
    Library library = Library::Main;
    // The entry point's name; "Load" and "Unload" when the loader maps or
    // unmaps the library.
    std::string entry;
    // The generator object the call got (ObjectNew: the one it returned).
    kx_gen generator = 0;
    // The generator came from this library's ObjectNew and was not deleted
    // before this call.
    bool live = false;
    // A pointer argument that the entry point reads or writes was null.
    bool null_pointer = false;

    std::uint32_t cpu_type = 0;                     // Open
    std::vector<std::vector<std::uint16_t>> items;  // Open, SetParameterBlock: each item whole
    std::vector<const void*> item_addresses;         // Open, SetParameterBlock: the pointers
    std::uint32_t count = 0;                        // Open, SetParameterBlock, monitor sequence
    std::u16string text;          // ChangeTextToDevcode/Edevcode: up to the NUL
    bool text_terminated = false; // the NUL stands within the 100 units
    std::uint32_t option = 0;
    DevCode dev{};                // CheckDeviceKind's record
    EDevCode edev{};              // the record of the EDevCode entry points
    std::vector<EDevCode> list;   // monitor sequence: the entries on the call
    // Monitor sequence: the three values. ChangePToMcode: value is *value on
    // the call.
    std::uint32_t value = 0;
    std::uint32_t value2 = 0;
    std::uint32_t value3 = 0;
    std::array<std::uintptr_t, 6> request{};  // ChangePToMcode: the block on the call
    std::vector<std::uint8_t> input;          // ChangePToMcode: the input bytes
};

// A scripted answer of one entry point; every setter applies at once and
// returns the script for the next one. Setters an entry point has no use for
// are ignored by it.
class Script {
public:
    Script& answer(std::uint32_t result);        // the result code
    Script& handle(kx_gen generator);            // ObjectNew: the handle to return
    Script& dev(const DevCode& record);          // ChangeTextToDevcode
    Script& edev(const EDevCode& record);        // ChangeTextToEdevcode
    Script& flag(std::uint32_t flag);            // CheckDeviceKind, CheckEDeviceRange
    Script& kind(std::int16_t kind);             // CheckEDeviceKind, CheckEDeviceKindDetail
    Script& detail(std::int16_t detail);         // CheckEDeviceKindDetail
    Script& range(std::int64_t bound, std::int64_t extension);  // ReadEDeviceRange
    // ChangeEdevToTextcode: written with its NUL; a text of 128 units or more
    // fills the 128 units without one.
    Script& text(std::u16string_view text);
    // ChangeEDevListToMonitorSequence: the first entries are replaced by these.
    Script& rewrite(std::vector<EDevCode> entries);
    // ChangePToMcode: word 0 of the block receives task memory whose first 4
    // bytes are the code word (little-endian).
    Script& code(std::uint32_t word);
    // ChangePToMcode: *value receives the size in bytes (not written otherwise).
    Script& size(std::uint32_t bytes);
    // Misbehaviour, for checkers that must survive it: the call raises SIGSEGV,
    // or never returns.
    Script& crash();
    Script& hang();
    // Misbehaviour a caller can defend against: the call throws a
    // std::runtime_error out of the entry point (after logging the call,
    // before writing any output); or, having written its outputs, it writes
    // this many bytes of 0xA5 right behind each of them: behind the 10 or 16
    // bytes of the record, behind the 128 units of the reverse text, behind
    // the count entries of the monitor list, behind each value (kind,
    // detail, flag, bound, extension, *value) and behind the request block
    // of ChangePToMcode when it fills word 0.
    Script& throw_exception();
    Script& spill(std::size_t bytes);

private:
    friend class Fake;
    // Which answer of the entry point the script sets.
    enum class Key { Any, Text, Device };
    Script(Library library, std::size_t entry, Key key, std::u16string text = {},
           std::uint8_t device_code = 0)
        : library_(library), entry_(entry), key_(key), text_(std::move(text)),
          device_code_(device_code) {}
    template <class Change>
    Script& set(Change change);

    Library library_;
    std::size_t entry_;
    Key key_;
    std::u16string text_;
    std::uint8_t device_code_;
};

// The script and the log of one library. Entry point names are checked:
// an unknown name throws std::invalid_argument.
class Fake {
public:
    explicit Fake(Library library) noexcept : library_(library) {}
    Library library() const noexcept { return library_; }

    // The answer for every call of the entry point (that no keyed script takes).
    Script on(std::string_view entry) const;
    // ChangeTextToDevcode, ChangeTextToEdevcode: the answer for this text.
    Script on_text(std::string_view entry, std::u16string_view text) const;
    // Entry points with a record argument (for the monitor sequence, its
    // first entry): the answer for records of this DeviceCode.
    Script on_device(std::string_view entry, std::uint8_t device_code) const;
    // One-line shorthands: the text converts to the record, answer 0.
    Script dev(std::u16string_view text, const DevCode& record) const;
    Script edev(std::u16string_view text, const EDevCode& record) const;

    // This library's calls, in order.
    std::vector<Call> calls() const;
    std::size_t count(std::string_view entry) const;
    // The latest call of the entry point; throws std::out_of_range if none.
    Call last(std::string_view entry) const;
    // Generator objects its ObjectNew made that ObjectDelete has not deleted.
    std::size_t live_objects() const;

private:
    Library library_;
};

inline Fake fake(Library library = Library::Main) noexcept { return Fake(library); }

// ---- Script files --------------------------------------------------------------

// The environment variable that names a script file.
inline constexpr const char* kScriptVariable = "FAKEGEN_SCRIPT";

// Applies a script text to the library: one scripted answer per line, as the
// calls above write it; blank lines and lines from '#' on are ignored.
//
//   <entry point> [on_text=TEXT | on_device=CODE] SETTER...
//
//   ChangeTextToEdevcode answer=0x4080006               on("...").answer(...)
//   ChangeTextToEdevcode on_text=D100 answer=0 edev=0x20,0,100,0,0,0,0,0
//   ChangeEdevToTextcode on_device=0x20 text=D100
//   ChangePToMcode code=0x5D400000 size=4
//   ChangeTextToEdevcode on_text=\uD800 crash
//
// Setters: answer=, handle=, dev= (4 fields), edev= (8 fields), flag=, kind=,
// detail=, range=BOUND,EXTENSION, text=, code=, size=, spill=, crash, hang,
// throw. Numbers
// are decimal or 0x hex; a TEXT is UTF-8 with the escapes \uXXXX (one UTF-16
// unit, so a lone surrogate can be written), \t and \\. Throws
// std::invalid_argument naming the line of the first error.
void apply_script(Library library, std::string_view script);

// Forgets every script, the log and the handle numbering. Generator objects
// still alive stay counted.
void reset();
// Empties the log only.
void clear_log();
// Every library's calls, in order.
std::vector<Call> calls();
// The log as "library.entry" strings, e.g. "tl.Close", "main.Unload".
std::vector<std::string> trace();
// Whether a library freed as often as it was loaded is unmapped, so that its
// Load and Unload show in the log each time. Not on Windows, where the
// platform pins every library it loads: there each fake logs Load once in
// the process and Unload never.
inline constexpr bool kFreedLibrariesUnmap = FAKEGEN_FREED_LIBRARIES_UNMAP;
// The trace without its Load and Unload entries where freed libraries are
// not unmapped, so that one expectation holds on every system.
std::vector<std::string> loader_visible(std::vector<std::string> trace);
// Generator objects alive in all libraries.
std::size_t live_objects();
// Calls that were answered but could not be logged for lack of memory.
std::size_t lost_calls();

// ---- Registry ------------------------------------------------------------------

// One CodeGeneratorW* key: present or not, with or without its
// "CodeGeneratorName" (a UTF-8 name; backslashes and quotes are written
// escaped).
struct GeneratorKey {
    bool present = true;
    std::optional<std::string> name;
    // When set, written after "CodeGeneratorName"= instead of the quoted
    // name, as it is (for example hex_utf16(...)).
    std::optional<std::string> data;
};

// The InstallPath that reaches the fakes: a short folder whose CodeGenerator/
// is directory()'s, so that a deep build directory stays within the 127
// characters the plug-in reads.
std::string install_path();

// What use_registry writes under HKEY_LOCAL_MACHINE\SOFTWARE\ZANDOVER\Quillon.
// Defaults: InstallPath install_path(), the main, PKT and TL fakes.
struct Registry {
    bool current_version = true;             // the CurrentVersion key
    std::optional<std::string> install_path = fakegen::install_path();
    GeneratorKey main{true, file_name(Library::Main), std::nullopt};  // CodeGeneratorW
    GeneratorKey pkt{true, file_name(Library::Pkt), std::nullopt};    // CodeGeneratorWPKT
    GeneratorKey tl{true, file_name(Library::Tl), std::nullopt};      // CodeGeneratorWTL
};

// .reg data of a binary value holding the UTF-16 units, with no terminating
// NUL: "hex:6c,00,69,00,...".
std::string hex_utf16(std::u16string_view units);

// The .reg text of a registry.
std::string registry_text(const Registry& registry);
// Makes it the process's registry (kx_registry_use_text); throws
// std::runtime_error if the platform refuses it.
void use_registry(const Registry& registry = Registry{});

}  // namespace fakegen

#endif  // KX_TESTS_FAKES_FAKE_GENERATOR_HPP
