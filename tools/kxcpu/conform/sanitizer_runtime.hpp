// Whether this kxcpu carries the sanitizer runtime (a build with
// -DKX_SANITIZE=ON), and how its probes tell a sanitizer's report apart.
#ifndef KXCPU_CONFORM_SANITIZER_RUNTIME_HPP
#define KXCPU_CONFORM_SANITIZER_RUNTIME_HPP

namespace kxcli::conform {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitizerRuntime = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kSanitizerRuntime = true;
#else
inline constexpr bool kSanitizerRuntime = false;
#endif
#else
inline constexpr bool kSanitizerRuntime = false;
#endif

// The exit statuses a probe's sanitizers end it with.
inline constexpr int kAddressSanitizerExit = 86;
inline constexpr int kUndefinedSanitizerExit = 87;

inline constexpr const char* kSanitizerCheck = "robustness.sanitizer";
inline constexpr const char* kSanitizerUnavailable =
    "unavailable: this kxcpu was built without the sanitizer runtime (configure with -DKX_SANITIZE=ON and run "
    "that build's kxcpu)";

}  // namespace kxcli::conform

#endif  // KXCPU_CONFORM_SANITIZER_RUNTIME_HPP
