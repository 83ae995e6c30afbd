// The fake libraries' side: each entry point logs its call and answers from
// the script.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <utility>

#include "fake_crash.hpp"
#include "fake_dispatch.hpp"
#include "fake_state.hpp"
#include "kxplatform.h"

namespace fakegen::detail {
namespace {

// Bounds on what a log entry copies from the caller's memory.
constexpr std::size_t kMaxItemWords = 0x10000;
// Longer input is logged by its first 4096 bytes only.
constexpr std::size_t kMaxInputBytes = 4096;
// Caps the logged copy of a list alone; the logged count stays the caller's.
constexpr std::size_t kMaxListEntries = 4096;

// One call in progress: holds the lock, logs the call (when memory allows)
// and finds the scripted answer.
class Reply {
public:
    // label: the log's name for the call, if not the entry point's.
    Reply(Library library, Entry entry, kx_gen generator, const char* label = nullptr) noexcept
        : state_(detail::state()), lock_(state_.mutex), library_(library), entry_(entry) {
        // The constructor is noexcept, so a throw while the entry is built must end here. The call
        // then goes on without an entry, and the destructor counts it as lost.
        try {
            call_.emplace();
            call_->library = library;
            call_->entry = label != nullptr ? label : entry_name(entry);
            call_->generator = generator;
            // Read before the call acts, so for an ObjectDelete it tells whether the handle was
            // live when the call came in.
            call_->live = state_.of(library).live.count(generator) > 0;
        } catch (...) {
            call_.reset();
        }
    }

    // The entry is stored at the end of the call, when the outputs have been handled too. A
    // scripted exception also passes through here while the stack unwinds, so a call that throws
    // is logged like the others. The lock is still held, being a member that is released after
    // this body.
    ~Reply() {
        if (!call_) {
            ++state_.lost;
            return;
        }
        // An exception leaving a destructor would end the process, so a failed push_back only
        // raises the lost count.
        try {
            state_.log.push_back(std::move(*call_));
        } catch (...) {
            ++state_.lost;
        }
    }

    Reply(const Reply&) = delete;
    Reply& operator=(const Reply&) = delete;

    // Fills the log entry; a fill that runs out of memory drops the entry.
    template <class Fill>
    void log(Fill fill) noexcept {
        // After one failed fill the later ones do nothing, so a half-filled entry never reaches
        // the log.
        if (!call_) return;
        try {
            fill(*call_);
        } catch (...) {
            call_.reset();
        }
    }
    // One flag serves all pointers of a call: it tells that one was null, not which.
    void note_null() noexcept {
        if (call_) call_->null_pointer = true;
    }

    // The answers are references into the shared script. They are to be used only while this Reply
    // lives, since its lock goes with it.
    const Answer& answer() const noexcept { return script().any; }
    const Answer& answer_for_text(std::u16string_view text) const noexcept {
        const auto found = script().by_text.find(text);
        return found == script().by_text.end() ? script().any : found->second;
    }
    // A null record and a device code without an answer of its own both get the general answer.
    const Answer& answer_for_device(const std::uint8_t* device_code) const noexcept {
        if (device_code == nullptr) return script().any;
        const auto found = script().by_device.find(*device_code);
        return found == script().by_device.end() ? script().any : found->second;
    }

    LibraryState& library() noexcept { return state_.of(library_); }

private:
    // The enumerator's number is the index, so the scripts must have a slot for whichever Entry is
    // passed here.
    const EntryScript& script() const noexcept {
        return state_.of(library_).scripts[static_cast<std::size_t>(entry_)];
    }

    // Members are initialised in the order of declaration, and lock_ takes its mutex from state_,
    // so state_ must stay first.
    State& state_;
    // Held from the first log line to the last output, so calls from several threads run one after
    // another, and a scripted hang holds up the others as well.
    std::lock_guard<std::mutex> lock_;
    Library library_;
    Entry entry_;
    // Empty once the entry has been given up for lack of memory.
    std::optional<Call> call_;
};

// The text of a 100-unit buffer up to its NUL.
std::u16string_view text_of(const char16_t* text) noexcept {
    // A null text reads as an empty one here, so callers that must tell them apart check the
    // pointer themselves.
    if (text == nullptr) return {};
    // The search stops at the first NUL and goes no further than the buffer. A view as long as the
    // whole buffer therefore means that there was no NUL.
    const char16_t* end = std::find(text, text + KX_GEN_TEXT_UNITS, u'\0');
    return {text, static_cast<std::size_t>(end - text)};
}

// One parameter item copied whole: its length (in 16-bit words, the length
// field included) says how far it reaches.
std::vector<std::uint16_t> copy_item(const void* item) {
    // A null item gives an empty copy, while any other gives at least the two words of its length
    // field.
    if (item == nullptr) return {};
    std::uint16_t length_words[2];
    std::memcpy(length_words, item, sizeof length_words);
    // The low word comes first: the words 0x0003 and 0x0001 make 0x10003.
    const std::uint32_t length = length_words[0] | std::uint32_t{length_words[1]} << 16;
    // A length of 0 or 1 is raised to 2, 6 copies 6 words (12 bytes), and 0x20000 is cut to
    // 0x10000. 0xFFFFFFFF is not taken as a size: only the length field is copied.
    const std::size_t words =
        length == 0xFFFFFFFFu ? 2 : std::clamp<std::size_t>(length, 2, kMaxItemWords);
    std::vector<std::uint16_t> copy(words);
    std::memcpy(copy.data(), item, words * sizeof(std::uint16_t));
    return copy;
}

// A null list counts as a null pointer only if the count promises items. Copies and addresses are
// added in pairs, so index i means the same item in both, even when that item is null.
void log_items(Reply& reply, const void* const* items, std::uint32_t count) {
    if (items == nullptr && count > 0) reply.note_null();
    reply.log([&](Call& c) {
        c.count = count;
        if (items == nullptr) return;
        for (std::uint32_t i = 0; i < count; ++i) {
            c.items.push_back(copy_item(items[i]));
            c.item_addresses.push_back(items[i]);
        }
    });
}

// The scripted misbehaviour, before the answer is given.
void play(const Answer& answer) {
    if (answer.crash) crash_like_a_wild_pointer();
    while (answer.hang) std::this_thread::sleep_for(std::chrono::hours(1));
    if (answer.throws) throw std::runtime_error("fakegen: the scripted exception");
}

// The misbehaviour of Script::spill: bytes of 0xA5 right behind an output of
// the given size.
void spill_behind(void* output, std::size_t size, const Answer& answer) noexcept {
    // The offset is in bytes, hence the cast: size 4 with a spill of 2 overwrites bytes 4 and 5. A
    // spill of 0 writes nothing.
    if (output != nullptr && answer.spill != 0)
        std::memset(static_cast<unsigned char*>(output) + size, 0xA5, answer.spill);
}

// Gives the address and not the value, so that a missing record differs from a record with device
// code 0.
template <class Record>
const std::uint8_t* device_code_of(const Record* record) noexcept {
    return record == nullptr ? nullptr : &record->DeviceCode;
}

// The overloads let answer_record log either record type into its own field of the entry.
void log_record(Call& c, const DevCode& record) { c.dev = record; }
void log_record(Call& c, const EDevCode& record) { c.edev = record; }

// Writes one output (and what the answer spills behind it).
template <class T, class V>
void write(Reply& reply, T* out, const V& value, const Answer& answer) noexcept {
    // A null output is noted and skipped; the call's other outputs and its result are still given.
    if (out == nullptr) {
        reply.note_null();
        return;
    }
    *out = static_cast<T>(value);
    spill_behind(out, sizeof *out, answer);
}

// The shape of every entry point that takes one record: log it, answer by its
// DeviceCode, let write_outputs fill the outputs.
template <class Record, class WriteOutputs>
std::uint32_t answer_record(Library library, Entry entry, kx_gen g, const Record* record,
                            WriteOutputs write_outputs) {
    // Lives until the function returns, so write_outputs can still add to the log entry and the
    // answer reference stays valid for the result.
    Reply reply(library, entry, g);
    if (record == nullptr) {
        reply.note_null();
    } else {
        reply.log([&](Call& c) { log_record(c, *record); });
    }
    const Answer& answer = reply.answer_for_device(device_code_of(record));
    play(answer);
    // Runs whatever the result is, so a scripted failure can come with filled outputs.
    write_outputs(reply, answer);
    return answer.result;
}

}  // namespace

// Load and Unload are logged like calls; the entry only names a script that
// they do not read.
void library_loaded(Library library) noexcept { Reply(library, Entry::ObjectNew, 0, "Load"); }
// The temporary Reply ends with the statement, which puts the entry into the log at once.
void library_unloaded(Library library) noexcept { Reply(library, Entry::ObjectNew, 0, "Unload"); }

// The generator is logged as 0 at first, because the handle is known only after the answer has
// been played. A scripted exception therefore makes no handle and leaves handles_made as it was.
kx_gen object_new(Library library) {
    Reply reply(library, Entry::ObjectNew, 0);
    LibraryState& state = reply.library();
    const Answer& answer = reply.answer();
    play(answer);
    // Made-up handles carry the library in the bits from 24 up and a running number below: the
    // library with value 0 starts at 0x1000001, the one with value 1 at 0x2000001. A scripted
    // handle does not advance the number.
    const kx_gen handle =
        answer.handle ? *answer.handle
                      : ((static_cast<std::uintptr_t>(library) + 1) << 24) + ++state.handles_made;
    try {
        // live is a multiset, so a scripted handle given out twice is live twice and needs two
        // deletes.
        state.live.insert(handle);
    } catch (...) {
        // Not counted as live: a later ObjectDelete shows it as not live.
    }
    // Replaces the 0 that the entry was started with.
    reply.log([&](Call& c) {
        c.generator = handle;
        c.live = true;
    });
    return handle;
}

void object_delete(Library library, kx_gen g) {
    Reply reply(library, Entry::ObjectDelete, g);
    // Deleted first: an ObjectDelete scripted to throw leaves no object alive.
    std::multiset<kx_gen>& live = reply.library().live;
    // Erasing by iterator removes one occurrence; erasing by value would drop all equal handles.
    // An unknown handle changes nothing here and shows in the log as not live.
    if (const auto found = live.find(g); found != live.end()) live.erase(found);
    play(reply.answer());
}

// The arguments are only logged: the answer depends neither on the CPU type nor on the items.
std::uint32_t open(Library library, kx_gen g, std::uint32_t cpu_type, const void* const* items,
                   std::uint32_t count) {
    Reply reply(library, Entry::Open, g);
    reply.log([&](Call& c) { c.cpu_type = cpu_type; });
    log_items(reply, items, count);
    play(reply.answer());
    return reply.answer().result;
}

// The set of live handles is left alone; only object_delete takes a handle out.
std::uint32_t close(Library library, kx_gen g) {
    Reply reply(library, Entry::Close, g);
    play(reply.answer());
    return reply.answer().result;
}

// Works like open without a CPU type, and does not ask whether open came before.
std::uint32_t set_parameter_block(Library library, kx_gen g, const void* const* items,
                                  std::uint32_t count) {
    Reply reply(library, Entry::SetParameterBlock, g);
    log_items(reply, items, count);
    play(reply.answer());
    return reply.answer().result;
}

std::uint32_t change_p_to_mcode(Library library, kx_gen g, std::uintptr_t* request,
                                std::uint32_t* value) {
    Reply reply(library, Entry::ChangePToMcode, g);
    if (value == nullptr) reply.note_null();
    if (request == nullptr) {
        reply.note_null();
    } else {
        reply.log([&](Call& c) {
            // The request words are copied before the answer changes request[0], so the log shows
            // what the caller passed in.
            std::copy(request, request + c.request.size(), c.request.begin());
            // request[2] is used as the address of the input and request[1] as its length in
            // bytes.
            const auto* input = reinterpret_cast<const std::uint8_t*>(request[2]);
            if (input != nullptr) {
                c.input.assign(input, input + std::min<std::size_t>(request[1], kMaxInputBytes));
            }
        });
    }
    // Logged before the answer is written, because value is both read and overwritten by this
    // call.
    if (value != nullptr) reply.log([&](Call& c) { c.value = *value; });

    const Answer& answer = reply.answer();
    play(answer);
    // Without a scripted size the caller's value stays as it is.
    if (answer.size && value != nullptr) write(reply, value, *answer.size, answer);
    if (answer.code && request != nullptr) {
        // If the allocation fails, request[0] keeps the caller's value and the scripted result is
        // returned all the same.
        if (void* memory = kx_task_alloc(4)) {
            const std::uint32_t word = *answer.code;
            // Lowest byte first, whatever the byte order of the machine: 0x11223344 is stored as
            // 44 33 22 11.
            const unsigned char bytes[4] = {
                static_cast<unsigned char>(word), static_cast<unsigned char>(word >> 8),
                static_cast<unsigned char>(word >> 16), static_cast<unsigned char>(word >> 24)};
            std::memcpy(memory, bytes, sizeof bytes);
            // The block is handed over here: no pointer to it is kept, and this function does not
            // free it.
            request[0] = reinterpret_cast<std::uintptr_t>(memory);
            spill_behind(request, sizeof(KXProgramRequest), answer);
        }
    }
    return answer.result;
}

namespace {

// Shared by both text conversions: pick chooses which of the answer's records goes out. The answer
// is looked up by the text up to its NUL, so units behind the NUL have no influence.
template <class Record, class Pick>
std::uint32_t convert_text(Library library, Entry entry, kx_gen g, const char16_t* text,
                           std::uint32_t option, Record* record, Pick pick) {
    Reply reply(library, entry, g);
    const std::u16string_view view = text_of(text);
    if (text == nullptr) reply.note_null();
    reply.log([&](Call& c) {
        c.option = option;
        c.text = view;
        // False for a null text and for a buffer filled to the last unit without a NUL.
        c.text_terminated = text != nullptr && view.size() < KX_GEN_TEXT_UNITS;
    });
    const Answer& answer = reply.answer_for_text(view);
    play(answer);
    // The record is written even when the scripted result reports a failure.
    write(reply, record, pick(answer), answer);
    return answer.result;
}

}  // namespace

std::uint32_t change_text_to_devcode(Library library, kx_gen g, const char16_t* text,
                                     std::uint32_t option, DevCode* record) {
    return convert_text(library, Entry::ChangeTextToDevcode, g, text, option, record,
                        [](const Answer& a) { return a.dev; });
}

std::uint32_t change_text_to_edevcode(Library library, kx_gen g, const char16_t* text,
                                      std::uint32_t option, EDevCode* record) {
    return convert_text(library, Entry::ChangeTextToEdevcode, g, text, option, record,
                        [](const Answer& a) { return a.edev; });
}

std::uint32_t change_edev_to_textcode(Library library, kx_gen g, const EDevCode* record,
                                      std::uint32_t option, char16_t* text) {
    return answer_record(library, Entry::ChangeEdevToTextcode, g, record,
                         [&](Reply& reply, const Answer& answer) {
                             reply.log([&](Call& c) { c.option = option; });
                             if (text == nullptr) {
                                 reply.note_null();
                                 return;
                             }
                             // A longer scripted text is cut to the size of the output buffer.
                             const std::size_t units = std::min<std::size_t>(
                                 answer.text.size(), KX_GEN_REVERSE_TEXT_UNITS);
                             std::copy_n(answer.text.begin(), units, text);
                             // A text that fills the buffer exactly gets no NUL, as there is no
                             // room left for one.
                             if (units < KX_GEN_REVERSE_TEXT_UNITS) text[units] = u'\0';
                             // The spill starts behind the whole buffer, not behind the text, so a
                             // short text does not move it.
                             spill_behind(text, KX_GEN_REVERSE_TEXT_UNITS * sizeof *text, answer);
                         });
}

std::uint32_t change_edev_list_to_monitor_sequence(Library library, kx_gen g, std::uint32_t value,
                                                   EDevCode* list, std::uint32_t count,
                                                   std::uint32_t value2,
                                                   std::uint32_t value3) {
    Reply reply(library, Entry::ChangeEDevListToMonitorSequence, g);
    if (list == nullptr && count > 0) reply.note_null();
    // With a null list this is 0, which turns the copies below into no-ops whatever count says.
    const std::size_t entries = list == nullptr ? 0 : count;
    reply.log([&](Call& c) {
        c.value = value;
        c.value2 = value2;
        c.value3 = value3;
        c.count = count;
        // Taken before the rewrite, so the log holds the list as the caller sent it.
        c.list.assign(list, list + std::min(entries, kMaxListEntries));
    });
    // The first record alone picks the answer for the whole list; an empty list gets the general
    // one.
    const Answer& answer = reply.answer_for_device(entries > 0 ? &list[0].DeviceCode : nullptr);
    play(answer);
    // The shorter of the two lengths decides: with three records and two scripted ones the third
    // stays unchanged, and surplus scripted records are ignored.
    std::copy_n(answer.rewrite.begin(), std::min(entries, answer.rewrite.size()), list);
    spill_behind(list, entries * sizeof *list, answer);
    return answer.result;
}

std::uint32_t check_device_kind(Library library, kx_gen g, const DevCode* record,
                                std::uint32_t* flag) {
    return answer_record(library, Entry::CheckDeviceKind, g, record,
                         [&](Reply& reply, const Answer& answer) {
                             // The same scripted flag also serves check_edevice_range; write casts
                             // it to the width of the output, 32 bits here and 16 there.
                             write(reply, flag, answer.flag, answer);
                         });
}

std::uint32_t check_edevice_kind(Library library, kx_gen g, const EDevCode* record,
                                 std::int16_t* kind) {
    return answer_record(library, Entry::CheckEDeviceKind, g, record,
                         [&](Reply& reply, const Answer& answer) {
                             write(reply, kind, answer.kind, answer);
                         });
}

std::uint32_t check_edevice_kind_detail(Library library, kx_gen g, const EDevCode* record,
                                        std::int16_t* kind, std::int16_t* detail) {
    return answer_record(library, Entry::CheckEDeviceKindDetail, g, record,
                         [&](Reply& reply, const Answer& answer) {
                             // Written before detail, so if detail lies right behind kind in
                             // memory, its value replaces what kind's spill left there.
                             write(reply, kind, answer.kind, answer);
                             write(reply, detail, answer.detail, answer);
                         });
}

std::uint32_t check_edevice_range(Library library, kx_gen g, const EDevCode* record,
                                  std::uint16_t* flag) {
    return answer_record(library, Entry::CheckEDeviceRange, g, record,
                         [&](Reply& reply, const Answer& answer) {
                             write(reply, flag, answer.flag, answer);
                         });
}

std::uint32_t read_edevice_range(Library library, kx_gen g, const EDevCode* record,
                                 std::int64_t* bound, std::int64_t* extension) {
    return answer_record(library, Entry::ReadEDeviceRange, g, record,
                         [&](Reply& reply, const Answer& answer) {
                             // A null bound is noted and does not keep extension from being
                             // written.
                             write(reply, bound, answer.bound, answer);
                             write(reply, extension, answer.extension, answer);
                         });
}

}  // namespace fakegen::detail
