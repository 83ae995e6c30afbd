// What the fake libraries' entry points forward to: the shared scripting
// state lives in libfakegen_control.so, so that a test and the libraries it
// has loaded (directly or through the plug-in) see one script and one log.
#ifndef KX_TESTS_FAKES_FAKE_DISPATCH_HPP
#define KX_TESTS_FAKES_FAKE_DISPATCH_HPP

#include <cstdint>

#include "fake_library.hpp"
#include "kxcodegen.h"

namespace fakegen::detail {

// A call whose logging runs out of memory is answered all the same and
// counted by lost_calls(). The entry points throw only when a script says so
// (Script::throw_exception).
void library_loaded(Library library) noexcept;
// Applies the script file named by FAKEGEN_SCRIPT, if any, to the library;
// a script that cannot be applied stops the process with a message.
void apply_environment_script(Library library) noexcept;
void library_unloaded(Library library) noexcept;

kx_gen object_new(Library library);
void object_delete(Library library, kx_gen g);
std::uint32_t open(Library library, kx_gen g, std::uint32_t cpu_type, const void* const* items,
                   std::uint32_t count);
std::uint32_t close(Library library, kx_gen g);
std::uint32_t set_parameter_block(Library library, kx_gen g, const void* const* items,
                                  std::uint32_t count);
std::uint32_t change_p_to_mcode(Library library, kx_gen g, std::uintptr_t* request,
                                std::uint32_t* value);
std::uint32_t change_text_to_devcode(Library library, kx_gen g, const char16_t* text,
                                     std::uint32_t option, DevCode* record);
std::uint32_t change_text_to_edevcode(Library library, kx_gen g, const char16_t* text,
                                      std::uint32_t option, EDevCode* record);
std::uint32_t change_edev_to_textcode(Library library, kx_gen g, const EDevCode* record,
                                      std::uint32_t option, char16_t* text);
std::uint32_t change_edev_list_to_monitor_sequence(Library library, kx_gen g, std::uint32_t value,
                                                   EDevCode* list, std::uint32_t count,
                                                   std::uint32_t value2,
                                                   std::uint32_t value3);
std::uint32_t check_device_kind(Library library, kx_gen g, const DevCode* record,
                                std::uint32_t* flag);
std::uint32_t check_edevice_kind(Library library, kx_gen g, const EDevCode* record,
                                 std::int16_t* kind);
std::uint32_t check_edevice_kind_detail(Library library, kx_gen g, const EDevCode* record,
                                        std::int16_t* kind, std::int16_t* detail);
std::uint32_t check_edevice_range(Library library, kx_gen g, const EDevCode* record,
                                  std::uint16_t* flag);
std::uint32_t read_edevice_range(Library library, kx_gen g, const EDevCode* record,
                                 std::int64_t* bound, std::int64_t* extension);

}  // namespace fakegen::detail

#endif  // KX_TESTS_FAKES_FAKE_DISPATCH_HPP
