// A one-pointer owner that stays standard-layout with every compiler, for
// objects whose field offsets are part of a binary layout (std::unique_ptr is
// not standard-layout under clang).
#ifndef KX_SERIES_OWNED_PTR_HPP
#define KX_SERIES_OWNED_PTR_HPP

#include <cstddef>
#include <type_traits>
#include <utility>

namespace kx::series {

template <class T>
class OwnedPtr {
    using Element = std::remove_extent_t<T>;
    static constexpr bool kArray = std::is_array_v<T>;

public:
    OwnedPtr() noexcept = default;
    explicit OwnedPtr(Element* p) noexcept : p_(p) {}
    OwnedPtr(OwnedPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    OwnedPtr& operator=(OwnedPtr&& other) noexcept {
        reset(std::exchange(other.p_, nullptr));
        return *this;
    }
    ~OwnedPtr() { reset(); }

    void reset(Element* p = nullptr) noexcept {
        Element* old = std::exchange(p_, p);
        if constexpr (kArray) {
            delete[] old;
        } else {
            delete old;
        }
    }
    Element* get() const noexcept { return p_; }
    Element* operator->() const noexcept { return p_; }
    Element& operator*() const noexcept { return *p_; }
    explicit operator bool() const noexcept { return p_ != nullptr; }

private:
    Element* p_ = nullptr;
};

}  // namespace kx::series

#endif  // KX_SERIES_OWNED_PTR_HPP
