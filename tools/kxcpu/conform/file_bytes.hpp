// Bounded reads of a library file's bytes, for the readers of its formats
// (elf_symbols.cpp, pe_symbols.cpp). Every offset and size comes from the
// file itself, so each read checks that it lies inside the file and answers
// nullopt when it does not.
#ifndef KXCPU_CONFORM_FILE_BYTES_HPP
#define KXCPU_CONFORM_FILE_BYTES_HPP

#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>

namespace kxcli::conform {

class FileBytes {
public:
    enum class Order { Little, Big };

    explicit FileBytes(std::span<const std::uint8_t> file, Order order = Order::Little) noexcept
        : file_(file), big_(order == Order::Big) {}

    // The unsigned field of `bytes` (1 to 8) bytes at offset, in the file's
    // byte order.
    std::optional<std::uint64_t> unsigned_at(std::uint64_t offset, unsigned bytes) const noexcept {
        if (!inside(offset, bytes)) return std::nullopt;
        std::uint64_t value = 0;
        for (unsigned i = 0; i < bytes; ++i) value = value << 8 | file_[offset + (big_ ? i : bytes - 1 - i)];
        return value;
    }
    // The same of a field of at most 4 bytes.
    std::optional<std::uint32_t> unsigned32_at(std::uint64_t offset, unsigned bytes) const noexcept {
        if (bytes > 4) return std::nullopt;
        const std::optional<std::uint64_t> value = unsigned_at(offset, bytes);
        if (!value) return std::nullopt;
        return static_cast<std::uint32_t>(*value);
    }

    // The NUL-terminated string at offset inside the area [start, start +
    // size); nullopt when the area is not inside the file or the NUL not
    // inside the area.
    std::optional<std::string> string_in(std::uint64_t start, std::uint64_t size, std::uint64_t offset) const {
        if (!inside(start, size) || offset >= size) return std::nullopt;
        const auto* begin = reinterpret_cast<const char*>(file_.data() + start + offset);
        const auto* end = static_cast<const char*>(std::memchr(begin, '\0', static_cast<std::size_t>(size - offset)));
        if (end == nullptr) return std::nullopt;
        return std::string(begin, end);
    }
    // The NUL-terminated string at offset, which may reach to the file's end.
    std::optional<std::string> string_at(std::uint64_t offset) const {
        if (offset >= file_.size()) return std::nullopt;
        return string_in(offset, file_.size() - offset, 0);
    }

private:
    bool inside(std::uint64_t offset, std::uint64_t bytes) const noexcept {
        return offset <= file_.size() && bytes <= file_.size() - offset;
    }

    std::span<const std::uint8_t> file_;
    bool big_;
};

}  // namespace kxcli::conform

#endif  // KXCPU_CONFORM_FILE_BYTES_HPP
