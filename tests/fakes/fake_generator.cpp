// Scripting and the log: the test's side of the fake libraries.
#include "fake_generator.hpp"

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <utility>

#include "fake_state.hpp"

namespace fakegen {
namespace detail {

Entry parse_entry(std::string_view name) {
    for (std::size_t i = 0; i < kEntryCount; ++i) {
        if (name == kEntryPointNames[i]) return static_cast<Entry>(i);
    }
    throw std::invalid_argument("fakegen: no entry point named " + std::string(name));
}

// Used in two places: State::reset fills the answer for unkeyed calls from it, and Script::set
// seeds new keyed answers with it. A change here shifts both.
Answer default_answer(Entry entry) {
    Answer answer;
    if (entry == Entry::CheckDeviceKind) answer.flag = 1;
    if (entry == Entry::ReadEDeviceRange) answer.result = KX_GEN_NO_RANGE;
    return answer;
}

// Takes no lock itself. fakegen::reset holds the mutex around it, and state() calls it before
// another thread can reach the instance.
void State::reset() {
    for (LibraryState& library : libraries) {
        for (std::size_t i = 0; i < kEntryCount; ++i) {
            // Assigning the whole EntryScript also drops its keyed answers, since by_text and
            // by_device start empty again.
            library.scripts[i] = EntryScript{default_answer(static_cast<Entry>(i)), {}, {}};
        }
        library.handles_made = 0;
    }
    log.clear();
    lost = 0;
}

State& state() {
    static State* const instance = [] {
        // Never deleted, so code that runs late in process exit, such as a fake's unload hook,
        // does not meet a destroyed state.
        auto* s = new State;
        s->reset();
        return s;
    }();
    return *instance;
}

}  // namespace detail

namespace {

using detail::Answer;
using detail::Entry;
using detail::State;

// Indexed by the numeric value of Library, so the order must match its enumerators. The strings
// also become part of the library file names and of the trace lines.
constexpr const char* kNames[kLibraryCount] = {"main",          "pkt",              "tl",
                                               "no_object_new", "no_object_delete", "bare"};

// Decides what on_text accepts: an entry that is not listed here makes it throw.
constexpr bool takes_text(Entry entry) {
    return entry == Entry::ChangeTextToDevcode || entry == Entry::ChangeTextToEdevcode;
}

constexpr bool takes_record(Entry entry) {
    switch (entry) {
        case Entry::ChangeEdevToTextcode:
        case Entry::ChangeEDevListToMonitorSequence:
        case Entry::CheckDeviceKind:
        case Entry::CheckEDeviceKind:
        case Entry::CheckEDeviceKindDetail:
        case Entry::CheckEDeviceRange:
        case Entry::ReadEDeviceRange:
            return true;
        default:
            return false;
    }
}

// The predicate runs with the mutex held, so it must not call anything that takes the state's
// lock. The result is a copy, which stays valid when the log is cleared or grows.
template <class Predicate>
std::vector<Call> calls_where(Predicate keep) {
    State& s = detail::state();
    const std::lock_guard lock(s.mutex);
    std::vector<Call> selected;
    std::copy_if(s.log.begin(), s.log.end(), std::back_inserter(selected), keep);
    return selected;
}

}  // namespace

const char* name(Library library) { return kNames[static_cast<std::size_t>(library)]; }

namespace {

// The file name of the fake built as fakegen_<identity>.
std::string library_file(std::string_view identity) {
    return FAKEGEN_FILE_PREFIX "fakegen_" + std::string(identity) + FAKEGEN_FILE_SUFFIX;
}

}  // namespace

const char* file_name(Library library) {
    // Static, so that the returned c_str() pointer stays valid after the call.
    static const std::array<std::string, kLibraryCount> names = [] {
        std::array<std::string, kLibraryCount> result;
        for (std::size_t i = 0; i < kLibraryCount; ++i) result[i] = library_file(kNames[i]);
        return result;
    }();
    return names[static_cast<std::size_t>(library)].c_str();
}

std::string file_name_without(std::string_view entry) {
    detail::parse_entry(entry);  // a name that is no entry point throws
    return library_file("main_without_" + std::string(entry));
}

std::string directory() { return FAKEGEN_DIRECTORY; }

std::string path(Library library) {
    return directory() + "/CodeGenerator/" + file_name(library);
}

// ---- Script --------------------------------------------------------------------

// Applies change to the answer this script stands for, creating a keyed
// answer from the defaults on first use.
template <class Change>
Script& Script::set(Change change) {
    State& s = detail::state();
    const std::lock_guard lock(s.mutex);
    detail::EntryScript& script = s.of(library_).scripts[entry_];
    // A keyed answer for ReadEDeviceRange thus begins with KX_GEN_NO_RANGE, and a script that sets
    // only range() still reports that result until answer(0) is added.
    const Answer defaults = detail::default_answer(static_cast<Entry>(entry_));
    switch (key_) {
        case Key::Text:
            // try_emplace inserts the defaults only when the key is new, so later setters add to
            // the same answer. For example, kind(1) and then detail(4) on one device code leave
            // kind 1 and detail 4.
            change(script.by_text.try_emplace(text_, defaults).first->second);
            break;
        case Key::Device:
            change(script.by_device.try_emplace(device_code_, defaults).first->second);
            break;
        case Key::Any:
            // This answer exists since the last reset, so settings from separate on() calls for
            // one entry add up.
            change(script.any);
            break;
    }
    return *this;
}

// The setters may capture their arguments by reference because set runs the lambda before it
// returns.
Script& Script::answer(std::uint32_t result) { return set([&](Answer& a) { a.result = result; }); }
Script& Script::handle(kx_gen generator) { return set([&](Answer& a) { a.handle = generator; }); }
Script& Script::dev(const DevCode& record) { return set([&](Answer& a) { a.dev = record; }); }
Script& Script::edev(const EDevCode& record) { return set([&](Answer& a) { a.edev = record; }); }
Script& Script::flag(std::uint32_t flag) { return set([&](Answer& a) { a.flag = flag; }); }
Script& Script::kind(std::int16_t kind) { return set([&](Answer& a) { a.kind = kind; }); }
Script& Script::detail(std::int16_t detail) { return set([&](Answer& a) { a.detail = detail; }); }
Script& Script::range(std::int64_t bound, std::int64_t extension) {
    return set([&](Answer& a) {
        a.bound = bound;
        a.extension = extension;
    });
}
Script& Script::text(std::u16string_view text) { return set([&](Answer& a) { a.text = text; }); }
Script& Script::rewrite(std::vector<EDevCode> entries) {
    // The move empties entries, which is fine only because set calls the lambda exactly once.
    return set([&](Answer& a) { a.rewrite = std::move(entries); });
}
Script& Script::code(std::uint32_t word) { return set([&](Answer& a) { a.code = word; }); }
Script& Script::size(std::uint32_t bytes) { return set([&](Answer& a) { a.size = bytes; }); }
Script& Script::crash() { return set([](Answer& a) { a.crash = true; }); }
Script& Script::hang() { return set([](Answer& a) { a.hang = true; }); }
Script& Script::throw_exception() { return set([](Answer& a) { a.throws = true; }); }
Script& Script::spill(std::size_t bytes) { return set([&](Answer& a) { a.spill = bytes; }); }

// ---- Fake ------------------------------------------------------------------------

Script Fake::on(std::string_view entry) const {
    return Script(library_, static_cast<std::size_t>(detail::parse_entry(entry)), Script::Key::Any);
}

Script Fake::on_text(std::string_view entry, std::u16string_view text) const {
    const Entry e = detail::parse_entry(entry);
    // parse_entry has already refused unknown names, so this catches real entries of the wrong
    // sort: "Open" gives "fakegen: Open takes no text".
    if (!takes_text(e)) throw std::invalid_argument("fakegen: " + std::string(entry) + " takes no text");
    return Script(library_, static_cast<std::size_t>(e), Script::Key::Text, std::u16string(text));
}

Script Fake::on_device(std::string_view entry, std::uint8_t device_code) const {
    const Entry e = detail::parse_entry(entry);
    if (!takes_record(e)) {
        throw std::invalid_argument("fakegen: " + std::string(entry) + " takes no record");
    }
    // The empty text is only a placeholder, as set reads device_code_ when the key is Device.
    return Script(library_, static_cast<std::size_t>(e), Script::Key::Device, {}, device_code);
}

Script Fake::dev(std::u16string_view text, const DevCode& record) const {
    Script script = on_text("ChangeTextToDevcode", text);
    // answer(0) is set explicitly because this text may already have a keyed answer with a failure
    // code. The setters write to the shared state at once, so the returned Script is just a means
    // to add more to the same answer.
    script.answer(0).dev(record);
    return script;
}

Script Fake::edev(std::u16string_view text, const EDevCode& record) const {
    Script script = on_text("ChangeTextToEdevcode", text);
    script.answer(0).edev(record);
    return script;
}

std::vector<Call> Fake::calls() const {
    return calls_where([&](const Call& c) { return c.library == library_; });
}

std::size_t Fake::count(std::string_view entry) const {
    // Load and Unload appear in the log but are not entry points, so parse_entry would reject
    // them. Any other unknown name throws instead of quietly counting 0.
    if (entry != "Load" && entry != "Unload") detail::parse_entry(entry);
    return calls_where([&](const Call& c) { return c.library == library_ && c.entry == entry; })
        .size();
}

Call Fake::last(std::string_view entry) const {
    std::vector<Call> matching =
        calls_where([&](const Call& c) { return c.library == library_ && c.entry == entry; });
    if (matching.empty()) {
        throw std::out_of_range(std::string("fakegen: no call of ") + std::string(entry) +
                                " in " + name(library_));
    }
    // copy_if keeps the log's order, so the last match is the latest call. Moving it out touches
    // the local copy, not the log.
    return std::move(matching.back());
}

std::size_t Fake::live_objects() const {
    State& s = detail::state();
    const std::lock_guard lock(s.mutex);
    return s.of(library_).live.size();
}

// ---- Whole state -------------------------------------------------------------------

void reset() {
    State& s = detail::state();
    const std::lock_guard lock(s.mutex);
    s.reset();
}

void clear_log() {
    State& s = detail::state();
    const std::lock_guard lock(s.mutex);
    // Scripts, handle numbering and the lost-call count stay as they are.
    s.log.clear();
}

std::vector<Call> calls() {
    return calls_where([](const Call&) { return true; });
}

std::vector<std::string> trace() {
    std::vector<std::string> lines;
    // calls() has released the lock by the time the loop body runs; the lines are built from its
    // copy.
    for (const Call& call : calls()) lines.push_back(std::string(name(call.library)) + "." + call.entry);
    return lines;
}

std::vector<std::string> loader_visible(std::vector<std::string> trace) {
    if (kFreedLibrariesUnmap) return trace;
    std::erase_if(trace, [](const std::string& line) { return line.ends_with(".Load") || line.ends_with(".Unload"); });
    return trace;
}

std::size_t live_objects() {
    State& s = detail::state();
    const std::lock_guard lock(s.mutex);
    std::size_t live = 0;
    // Summed under a single lock, so the total belongs to one moment even while other threads make
    // or delete objects.
    for (const auto& library : s.libraries) live += library.live.size();
    return live;
}

std::size_t lost_calls() {
    State& s = detail::state();
    const std::lock_guard lock(s.mutex);
    return s.lost;
}

}  // namespace fakegen
