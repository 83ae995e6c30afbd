// Process-wide state that outlives every static destructor: a plug-in's own
// unload handler may still call into this library while the process exits.
#ifndef KXPLATFORM_NEVER_DESTROYED_HPP
#define KXPLATFORM_NEVER_DESTROYED_HPP

#include <new>

namespace kx::platform {

template <class T>
class NeverDestroyed {
public:
    NeverDestroyed() noexcept { ::new (static_cast<void*>(storage_)) T(); }
    NeverDestroyed(const NeverDestroyed&) = delete;
    NeverDestroyed& operator=(const NeverDestroyed&) = delete;

    T& get() noexcept { return *std::launder(reinterpret_cast<T*>(storage_)); }

private:
    alignas(T) unsigned char storage_[sizeof(T)];
};

}  // namespace kx::platform

#endif  // KXPLATFORM_NEVER_DESTROYED_HPP
