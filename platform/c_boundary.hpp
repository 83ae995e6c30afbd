// The edge between the C API and the C++ inside: no exception crosses it.
#ifndef KXPLATFORM_C_BOUNDARY_HPP
#define KXPLATFORM_C_BOUNDARY_HPP

namespace kx::platform {

// Runs body and answers its result, or on_failure if it throws (in practice
// std::bad_alloc).
template <class R, class Body>
R guarded(R on_failure, Body&& body) noexcept {
    try {
        return body();
    } catch (...) {
        return on_failure;
    }
}

}  // namespace kx::platform

#endif  // KXPLATFORM_C_BOUNDARY_HPP
