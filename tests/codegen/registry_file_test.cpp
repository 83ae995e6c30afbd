// The default registry file names libkxcodegen.so under all three generator
// keys, and the path the plug-in builds from it loads the library.
#include <gtest/gtest.h>

#include <string>

#include "kxplatform.h"

namespace {

// Reads one string value from the local machine hive. Failures come back as bracketed marker
// texts, which match no expected file name and do not end in a backslash, so the caller's checks
// catch them.
std::u16string query(const char16_t* subkey, const char16_t* name) {
    kx_reg_key key = nullptr;
    if (kx_reg_open_key(KX_HKEY_LOCAL_MACHINE, subkey, &key) != KX_REG_OK) return u"<no key>";
    char16_t data[512] = {};
    // The size is in bytes, not units, and the query takes it by address.
    std::uint32_t bytes = sizeof data;
    std::uint32_t type = 0;
    const long result = kx_reg_query_value(key, name, &type, data, &bytes);
    // The key is closed before the result is examined, so both returns below leave no open handle.
    kx_reg_close_key(key);
    if (result != KX_REG_OK || type != KX_REG_SZ) return u"<no value>";
    return data;
}

TEST(CodegenRegistryFile, EveryGeneratorKeyLoadsTheReferenceLibrary) {
    const std::u16string install_path =
        query(u"SOFTWARE\\ZANDOVER\\Quillon\\CurrentVersion", u"InstallPath");
    // back() is undefined on an empty string, so this must stop the test first. The closing
    // backslash matters because the path below is joined without a separator.
    ASSERT_FALSE(install_path.empty());
    ASSERT_EQ(install_path.back(), u'\\');

    for (const char16_t* key : {u"SOFTWARE\\ZANDOVER\\Quillon\\CodeGeneratorW",
                                u"SOFTWARE\\ZANDOVER\\Quillon\\CodeGeneratorWPKT",
                                u"SOFTWARE\\ZANDOVER\\Quillon\\CodeGeneratorWTL"}) {
        const std::u16string name = query(key, u"CodeGeneratorName");
        // The empty u literal joins with the macro's literal and makes the whole a UTF-16 string.
        EXPECT_EQ(name, u"" KX_GENERATOR_FILE_NAME);
        const std::u16string path = install_path + u"CodeGenerator\\" + name;
        kx_module module = kx_module_load(path.c_str());
        // A null module ends the test here, before any symbol is looked up in it.
        ASSERT_NE(module, nullptr);
        for (const char* symbol :
             {"ObjectNew", "ObjectDelete", "Open", "Close", "SetParameterBlock", "ChangePToMcode",
              "ChangeTextToDevcode", "ChangeTextToEdevcode", "ChangeEdevToTextcode",
              "ChangeEDevListToMonitorSequence", "CheckDeviceKind", "CheckEDeviceKind",
              "CheckEDeviceKindDetail", "CheckEDeviceRange", "ReadEDeviceRange"})
            EXPECT_NE(kx_module_symbol(module, symbol), nullptr) << symbol;
        // Each round frees its own load, after the last symbol lookup that needs the module.
        kx_module_free(module);
    }
}

}  // namespace
