// Turns a member function into an operation table slot: a function that takes
// the CPU object as void* first, in the slot convention (KX_SLOTCALL), as
// hosts call it.
#ifndef KX_PLUGIN_OPERATION_SLOT_HPP
#define KX_PLUGIN_OPERATION_SLOT_HPP

#include "kxabi.h"

namespace kx::plugin {

// Slot<Object, &Class::Member>::call is the operation that calls Member on an
// Object. (A class member rather than a variable template: clang does not
// emit functions whose address only a variable template's initializer takes.)
template <class Object, auto Member>
struct Slot;

template <class Object, class R, class Class, class... Args, R (Class::*Member)(Args...) noexcept>
struct Slot<Object, Member> {
    static R KX_SLOTCALL call(void* cpu, Args... args) noexcept {
        return (static_cast<Object*>(cpu)->*Member)(args...);
    }
};

}  // namespace kx::plugin

#endif  // KX_PLUGIN_OPERATION_SLOT_HPP
