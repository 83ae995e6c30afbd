// Open key handles and value queries, with the result codes of the Windows
// registry functions they stand for. A handle reads either a .reg store or
// the machine's registry, whichever was current when it was opened.
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "c_boundary.hpp"
#include "kxplatform.h"
#include "machine_registry.hpp"
#include "never_destroyed.hpp"
#include "registry_selection.hpp"
#include "registry_store.hpp"

// An open key. A key of a .reg store holds its store, so it stays valid
// whatever store the host chooses later; a key of the machine's registry has
// no store.
struct kx_reg_key_ {
    std::shared_ptr<const kx::platform::RegistryStore> store;
    const kx::platform::RegistryKey* key = nullptr;
    std::u16string path;  // canonical, for keys opened below this one
    kx::platform::machine_registry::Key machine = nullptr;  // null: HKEY_LOCAL_MACHINE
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
        const RegistryKey* root = store ? store->find_key(u"") : nullptr;
        return std::make_shared<const kx_reg_key_>(kx_reg_key_{std::move(store), root, {}, nullptr});
    }
    OpenKeys& keys = open_keys();
    const std::lock_guard lock(keys.mutex);
    const auto found = keys.live.find(handle);
    return found == keys.live.end() ? nullptr : found->second;
}

long add_live(std::shared_ptr<kx_reg_key_> opened, kx_reg_key* key) {
    OpenKeys& keys = open_keys();
    const std::lock_guard lock(keys.mutex);
    keys.live.emplace(opened.get(), opened);
    *key = opened.get();
    return KX_REG_OK;
}

long open_machine_key(const kx_reg_key_& base, const char16_t* subkey, kx_reg_key* key) {
    machine_registry::Key opened = nullptr;
    const long result = machine_registry::open(base.machine, subkey == nullptr ? u"" : subkey, &opened);
    if (result != KX_REG_OK) return result;
    try {
        return add_live(std::make_shared<kx_reg_key_>(kx_reg_key_{nullptr, nullptr, {}, opened}), key);
    } catch (...) {
        machine_registry::close(opened);
        throw;
    }
}

long open_key(kx_reg_key root, const char16_t* subkey, kx_reg_key* key) {
    const KeyView base = resolve(root);
    if (!base) return KX_REG_INVALID_HANDLE;
    // As the Windows registry: a path relative to an open key cannot start at
    // a root of its own.
    if (subkey != nullptr && *subkey == u'\\') return KX_REG_BAD_PATHNAME;
    if (!base->store) return open_machine_key(*base, subkey, key);

    std::u16string path = join_key_path(base->path, subkey == nullptr ? u"" : subkey);
    const RegistryKey* found = base->store->find_key(path);
    if (found == nullptr) return KX_REG_NOT_FOUND;
    return add_live(std::make_shared<kx_reg_key_>(kx_reg_key_{base->store, found, std::move(path), nullptr}), key);
}

long query_store_value(const RegistryKey& key, const char16_t* name, std::uint32_t* type, void* data,
                       std::uint32_t* bytes) {
    const RegistryValue* value = key.find_value(name == nullptr ? u"" : name);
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

long query_value(kx_reg_key handle, const char16_t* name, std::uint32_t* type, void* data, std::uint32_t* bytes) {
    const KeyView view = resolve(handle);
    if (!view) return KX_REG_INVALID_HANDLE;
    if (!view->store) return machine_registry::query(view->machine, name, type, data, bytes);
    return query_store_value(*view->key, name, type, data, bytes);
}

long close_key(kx_reg_key handle) {
    if (handle == KX_HKEY_LOCAL_MACHINE) return KX_REG_OK;
    KeyView closed;  // released after the lock
    {
        OpenKeys& keys = open_keys();
        const std::lock_guard lock(keys.mutex);
        const auto found = keys.live.find(handle);
        if (found == keys.live.end()) return KX_REG_INVALID_HANDLE;
        closed = std::move(found->second);
        keys.live.erase(found);
    }
    return closed->store ? KX_REG_OK : machine_registry::close(closed->machine);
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

const char* kx_reg_value_file(kx_reg_key key, const char16_t* name) {
    return kx::platform::guarded(static_cast<const char*>(nullptr), [&]() -> const char* {
        const kx::platform::KeyView view = kx::platform::resolve(key);
        if (!view || !view->store || view->key == nullptr) return nullptr;
        const kx::platform::RegistryValue* value = view->key->find_value(name == nullptr ? u"" : name);
        return value == nullptr ? nullptr : view->store->file_name(value->file);
    });
}

}  // extern "C"
