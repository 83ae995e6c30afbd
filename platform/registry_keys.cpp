// Open key handles and value queries, with the result codes of the Windows
// registry functions they stand in for.
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "c_boundary.hpp"
#include "kxplatform.h"
#include "never_destroyed.hpp"
#include "registry_selection.hpp"
#include "registry_store.hpp"

// An open key: it holds its store, so it stays valid whatever store the host
// chooses later.
struct kx_reg_key_ {
    std::shared_ptr<const kx::platform::RegistryStore> store;
    const kx::platform::RegistryKey* key;
    std::u16string path;  // canonical, for keys opened below this one
};

namespace kx::platform {
namespace {

using KeyView = std::shared_ptr<const kx_reg_key_>;

// Handles are checked against the live ones, so that a closed, foreign or
// twice-closed handle is answered with KX_REG_INVALID_HANDLE.
struct OpenKeys {
    std::mutex mutex;
    std::map<const kx_reg_key_*, KeyView> live;
};

OpenKeys& open_keys() noexcept {
    static NeverDestroyed<OpenKeys> instance;
    return instance.get();
}

// The key a handle stands for; null for a handle that is not open.
KeyView resolve(kx_reg_key handle) {
    if (handle == KX_HKEY_LOCAL_MACHINE) {
        auto store = current_registry();
        const RegistryKey* root = store->find_key(u"");
        return std::make_shared<const kx_reg_key_>(kx_reg_key_{std::move(store), root, {}});
    }
    OpenKeys& keys = open_keys();
    const std::lock_guard lock(keys.mutex);
    const auto found = keys.live.find(handle);
    return found == keys.live.end() ? nullptr : found->second;
}

long open_key(kx_reg_key root, const char16_t* subkey, kx_reg_key* key) {
    const KeyView base = resolve(root);
    if (!base) return KX_REG_INVALID_HANDLE;
    std::u16string path = join_key_path(base->path, subkey == nullptr ? u"" : subkey);
    const RegistryKey* found = base->store->find_key(path);
    if (found == nullptr) return KX_REG_NOT_FOUND;

    auto opened = std::make_shared<kx_reg_key_>(kx_reg_key_{base->store, found, std::move(path)});
    OpenKeys& keys = open_keys();
    const std::lock_guard lock(keys.mutex);
    keys.live.emplace(opened.get(), opened);
    *key = opened.get();
    return KX_REG_OK;
}

long query_value(kx_reg_key handle, const char16_t* name, std::uint32_t* type, void* data, std::uint32_t* bytes) {
    const KeyView view = resolve(handle);
    if (!view) return KX_REG_INVALID_HANDLE;
    const RegistryValue* value = view->key->find_value(name == nullptr ? u"" : name);
    if (value == nullptr) return KX_REG_NOT_FOUND;

    if (type != nullptr) *type = value->type;
    const auto size = static_cast<std::uint32_t>(value->data.size());  // the parser keeps sizes in range
    if (data == nullptr) {
        if (bytes != nullptr) *bytes = size;
        return KX_REG_OK;
    }
    if (bytes == nullptr) return KX_REG_INVALID_PARAMETER;
    if (*bytes < size) {
        *bytes = size;
        return KX_REG_MORE_DATA;
    }
    if (size > 0) std::memcpy(data, value->data.data(), size);
    *bytes = size;
    return KX_REG_OK;
}

long close_key(kx_reg_key handle) {
    if (handle == KX_HKEY_LOCAL_MACHINE) return KX_REG_OK;
    KeyView closed;  // released after the lock
    OpenKeys& keys = open_keys();
    const std::lock_guard lock(keys.mutex);
    const auto found = keys.live.find(handle);
    if (found == keys.live.end()) return KX_REG_INVALID_HANDLE;
    closed = std::move(found->second);
    keys.live.erase(found);
    return KX_REG_OK;
}

}  // namespace
}  // namespace kx::platform

extern "C" {

long kx_reg_open_key(kx_reg_key root, const char16_t* subkey, kx_reg_key* key) {
    if (key == nullptr) return KX_REG_INVALID_PARAMETER;
    *key = nullptr;
    return kx::platform::guarded(KX_REG_OUT_OF_MEMORY, [&] { return kx::platform::open_key(root, subkey, key); });
}

long kx_reg_query_value(kx_reg_key key, const char16_t* name, uint32_t* type, void* data, uint32_t* bytes) {
    return kx::platform::guarded(KX_REG_OUT_OF_MEMORY,
                                 [&] { return kx::platform::query_value(key, name, type, data, bytes); });
}

long kx_reg_close_key(kx_reg_key key) {
    return kx::platform::close_key(key);
}

}  // extern "C"
