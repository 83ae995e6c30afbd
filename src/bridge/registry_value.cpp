#include "bridge/registry_value.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "kxplatform.h"

namespace kx::bridge {
namespace {

// A key opened for one read, closed when it goes out of scope.
class OpenKey {
public:
    explicit OpenKey(const char16_t* subkey) noexcept
        : status_(kx_reg_open_key(KX_HKEY_LOCAL_MACHINE, subkey, &key_)) {}
    ~OpenKey() {
        if (is_open()) kx_reg_close_key(key_);
    }
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;

    bool is_open() const noexcept { return status_ == KX_REG_OK; }
    long status() const noexcept { return status_; }
    kx_reg_key get() const noexcept { return key_; }

private:
    kx_reg_key key_ = nullptr;
    long status_;
};

ValueReading failed(ValueProblem problem) { return {problem, {}}; }

// Why the registry refused, other than a missing key or value.
ValueProblem registry_failure(long status) {
    return status == KX_REG_OUT_OF_MEMORY ? ValueProblem::OutOfMemory : ValueProblem::Unreadable;
}

ValueReading failed_read(long status) {
    return failed(status == KX_REG_NOT_FOUND ? ValueProblem::MissingValue : registry_failure(status));
}

// The text of a value the registry wrote into units[0, capacity): up to its
// first NUL, and never past the bytes written nor past the buffer.
std::u16string text_of(const char16_t* units, std::size_t capacity, std::uint32_t bytes_written) {
    const std::size_t written = std::min<std::size_t>(bytes_written / sizeof(char16_t), capacity);
    const char16_t* end = std::find(units, units + written, u'\0');
    return std::u16string(units, end);
}

ValueReading read_fixed(kx_reg_key key, const char16_t* name) {
    std::array<char16_t, 256> buffer{};
    std::uint32_t type = 0;
    // The registry is told 256 bytes although the buffer holds 256 units:
    // longer values fail the read, and discovery relies on that.
    std::uint32_t bytes = 256;
    static_assert(256 == (kFixedBufferCharacters + 1) * sizeof(char16_t));
    const long status = kx_reg_query_value(key, name, &type, buffer.data(), &bytes);
    if (status == KX_REG_MORE_DATA) return failed(ValueProblem::TooLong);
    if (status != KX_REG_OK) return failed_read(status);
    return {ValueProblem::None, text_of(buffer.data(), buffer.size(), bytes), type};
}

// 256 doubled until it is at least `bytes`; the unit of the result is UTF-16
// units, so the buffer has twice the room the value needs.
std::size_t sized_buffer_units(std::uint32_t bytes) {
    std::uint64_t units = 256;
    while (units < bytes) units *= 2;
    if (units > std::vector<char16_t>().max_size()) throw std::bad_alloc();
    return static_cast<std::size_t>(units);
}

ValueReading read_sized(kx_reg_key key, const char16_t* name) {
    std::uint32_t type = 0;
    std::uint32_t size = 0;
    if (const long status = kx_reg_query_value(key, name, &type, nullptr, &size);
        status != KX_REG_OK) {
        return failed_read(status);
    }
    std::vector<char16_t> buffer(sized_buffer_units(size));
    std::uint32_t bytes = size;
    if (const long status = kx_reg_query_value(key, name, &type, buffer.data(), &bytes);
        status != KX_REG_OK) {
        return failed_read(status);
    }
    return {ValueProblem::None, text_of(buffer.data(), buffer.size(), bytes), type};
}

}  // namespace

ValueReading read_machine_value(const char16_t* subkey, const char16_t* name, ValueRead how) {
    const OpenKey key(subkey);
    if (!key.is_open()) {
        return failed(key.status() == KX_REG_NOT_FOUND ? ValueProblem::MissingKey
                                                       : registry_failure(key.status()));
    }
    return how == ValueRead::FixedBuffer ? read_fixed(key.get(), name) : read_sized(key.get(), name);
}

std::u16string LibraryLocation::path() const {
    return install_path.text + std::u16string(kLibraryFolder) + name->text;
}

LibraryLocation locate_library(GeneratorKind kind) {
    const ValueRead how = value_read_of(kind);
    LibraryLocation location;
    location.install_path =
        read_machine_value(kCurrentVersionKey.data(), kInstallPathValue.data(), how);
    if (!location.install_path.read()) return location;
    location.name =
        read_machine_value(generator_key(kind).key.data(), kGeneratorNameValue.data(), how);
    return location;
}

}  // namespace kx::bridge
