// Generator objects made, opened and ended as the plug-in does it: ObjectNew
// when a CPU object is created, Open from DeviceCheckTableMake2, then Close
// twice (the CPU object's, then the bridge's) and ObjectDelete.
#include <array>
#include <memory>

#include "conform/calls.hpp"
#include "conform/evidence.hpp"
#include "conform/groups.hpp"

namespace kxcli::conform {
namespace {

constexpr std::string_view kObjectNew = "lifecycle.object_new";
constexpr std::string_view kOpen = "lifecycle.open";
constexpr std::string_view kCloseTwice = "lifecycle.close_twice";
constexpr std::string_view kSeveral = "lifecycle.several_objects";

void object_new(Probe& probe) {
    if (!probe.has(kObjectNew, {Entry::ObjectNew})) return;
    probe.begin(0, kObjectNew, "ObjectNew()");
    // The object ends when it leaves scope, after the row is written, so this case also runs Close
    // and ObjectDelete where the library has them.
    GeneratorObject object(probe.api());
    if (object.handle() != 0) {
        probe.observe(Verdict::Pass, kObjectNew, {"ObjectNew()", "handle " + shown_hex(object.handle()), "", ""});
        return;
    }
    probe.fail(kObjectNew, {"ObjectNew()", "handle 0", "a handle other than 0",
                            "the plug-in keeps the library and hands 0 to every entry point"});
}

void open(Probe& probe) {
    if (!probe.has(kOpen, {Entry::ObjectNew, Entry::Open})) return;
    const std::string input = open_input(probe.settings());
    // The number given to begin is the position of this function in kCases; moving a case there
    // means changing it here too.
    probe.begin(1, kOpen, input);
    GeneratorObject object(probe.api());
    const std::uint32_t result = object.open(probe.settings().open_items());
    if (result == 0) {
        probe.observe(Verdict::Pass, kOpen, {input, shown_code(result), "", ""});
        return;
    }
    // Any answer other than 0 fails, and the evidence shows the code as the library gave it.
    probe.fail(kOpen, {input, shown_code(result), "0",
                       "DeviceCheckTableMake2 does not report it; the conversions then call an object that "
                       "did not open"});
}

// Close twice, then ObjectDelete: what every CPU object's deletion does.
void close_twice(Probe& probe) {
    if (!probe.has(kCloseTwice, {Entry::ObjectNew, Entry::Close, Entry::ObjectDelete})) return;
    const GeneratorApi& api = probe.api();
    probe.begin(2, kCloseTwice, open_input(probe.settings()));
    GeneratorObject object(api);
    object.open(probe.settings().open_items());
    const kx_gen g = object.release();
    probe.begin(2, kCloseTwice, "Close()");
    announce(Entry::Close);
    const std::uint32_t first = api.Close(g);
    probe.begin(2, kCloseTwice, "Close() again");
    announce(Entry::Close);
    const std::uint32_t second = api.Close(g);
    probe.begin(2, kCloseTwice, "ObjectDelete()");
    announce(Entry::ObjectDelete);
    api.ObjectDelete(g);
    probe.observe(Verdict::Pass, kCloseTwice,
                  {"Close, Close, ObjectDelete", "Close answered " + shown_code(first) + ", then " + shown_code(second),
                   "", "the plug-in does not examine what Close answers"});
}

// The first corpus text the object accepts, to compare objects by.
const CorpusEntry* accepted_text(const GeneratorApi& api, kx_gen g, const Corpus& corpus) {
    // Stops at the first accepted text, so the corpus order decides which one is used. The pointer
    // refers into the corpus and is null when each text is refused.
    for (const CorpusEntry& entry : corpus.entries)
        if (text_to_edevcode(api, g, entry.text).result == 0) return &entry;
    return nullptr;
}

// Objects at once, as CPU objects make them: distinct handles, the same
// answers, and deleting one leaves the others working.
void several_objects(Probe& probe) {
    if (!probe.has(kSeveral, {Entry::ObjectNew, Entry::ObjectDelete, Entry::ChangeTextToEdevcode})) return;
    const GeneratorApi& api = probe.api();
    probe.begin(3, kSeveral, "three objects from ObjectNew");
    // Held by pointer because a GeneratorObject cannot be copied, and because each must stay alive
    // while the others are compared.
    std::array<std::unique_ptr<GeneratorObject>, 3> objects;
    for (auto& object : objects) {
        object = std::make_unique<GeneratorObject>(api);
        object->open(probe.settings().open_items());
    }
    for (std::size_t i = 0; i < objects.size(); ++i) {
        // Compares each object with those made before it: 2 with 1, then 3 with 1 and 2.
        for (std::size_t k = 0; k < i; ++k) {
            if (objects[i]->handle() != objects[k]->handle()) continue;
            probe.fail(kSeveral, {"three objects from ObjectNew", "the same handle " + shown_hex(objects[i]->handle()) + " twice",
                                  "a handle of its own for each", "CPU objects would share one generator object"});
            return;
        }
    }
    const CorpusEntry* entry = accepted_text(api, objects[0]->handle(), probe.settings().corpus());
    if (entry == nullptr) {
        // Without an accepted text only the handles can be compared, so the row passes on these
        // alone and says so.
        probe.observe(Verdict::Pass, kSeveral, {"three objects from ObjectNew", "three handles", "",
                                                "no corpus text is accepted to compare their answers"});
        return;
    }
    // Taken while all three objects are alive; the comparison after the deletion uses this stored
    // answer, as object 1 can no longer be asked.
    const EDevAnswer reference = text_to_edevcode(api, objects[0]->handle(), entry->text);
    // Reports the first difference and returns false, which ends the case with a single row.
    // Result code and record must both match. Both calls start at index 1: object 1 is the
    // reference at first, and later its handle is gone.
    const auto compare = [&](std::size_t first, std::string_view when) {
        for (std::size_t i = first; i < objects.size(); ++i) {
            probe.begin(3, kSeveral, entry->shown);
            const EDevAnswer answer = text_to_edevcode(api, objects[i]->handle(), entry->text);
            if (answer.result == reference.result && same_record(answer.record, reference.record)) continue;
            probe.fail(kSeveral, {entry->shown + " on object " + std::to_string(i + 1) + std::string(when),
                                  shown_code(answer.result) + " " + shown_record(answer.record),
                                  shown_code(reference.result) + " " + shown_record(reference.record) +
                                      ", as on object 1",
                                  "one CPU object's conversions would depend on another's"});
            return false;
        }
        return true;
    };
    if (!compare(1, "")) return;
    probe.begin(3, kSeveral, "Close, Close, ObjectDelete of object 1");
    // Ends object 1 alone. Its destructor later finds it already ended, while the other two are
    // ended when the array goes out of scope.
    objects[0]->end();
    if (!compare(1, ", after object 1 was deleted")) return;
    probe.observe(Verdict::Pass, kSeveral,
                  {"three objects from ObjectNew", "three handles; " + entry->shown + " gives " +
                                                       shown_record(reference.record) + " on each",
                   "", "also after the first one was deleted"});
}

std::vector<std::string> checks() {
    return {std::string(kObjectNew), std::string(kOpen), std::string(kCloseTwice), std::string(kSeveral)};
}

// Must equal the number of functions in kCases, because run_case indexes that array without a
// check.
std::size_t case_count(const ConformSettings&) { return 4; }

void run_case(Probe& probe, std::size_t case_index) {
    constexpr void (*kCases[])(Probe&) = {object_new, open, close_twice, several_objects};
    kCases[case_index](probe);
}

}  // namespace

ProbeGroup lifecycle_group() { return {"lifecycle", checks, case_count, run_case}; }

}  // namespace kxcli::conform
