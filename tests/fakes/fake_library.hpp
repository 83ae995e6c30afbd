// The fake code generator libraries built from fake_entry_points.cpp.
#ifndef KX_TESTS_FAKES_FAKE_LIBRARY_HPP
#define KX_TESTS_FAKES_FAKE_LIBRARY_HPP

#include <cstddef>

namespace fakegen {

enum class Library {
    Main,            // libfakegen_main.so: every entry point
    Pkt,             // libfakegen_pkt.so: every entry point
    Tl,              // libfakegen_tl.so: every entry point
    NoObjectNew,     // libfakegen_no_object_new.so: lacks ObjectNew
    NoObjectDelete,  // libfakegen_no_object_delete.so: lacks ObjectDelete
    Bare,            // libfakegen_bare.so: ObjectNew and ObjectDelete only
};

inline constexpr std::size_t kLibraryCount = 6;

}  // namespace fakegen

#endif  // KX_TESTS_FAKES_FAKE_LIBRARY_HPP
