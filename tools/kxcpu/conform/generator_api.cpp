#include "conform/generator_api.hpp"

#include "kxcpu_plc_va.h"

namespace kxcli::conform {
namespace {

CallAnnouncer g_announcer = nullptr;
void* g_announcer_context = nullptr;

}  // namespace

void announce_calls(CallAnnouncer announcer, void* context) noexcept {
    g_announcer = announcer;
    g_announcer_context = context;
}

void announce(Entry entry) noexcept {
    if (g_announcer != nullptr) g_announcer(entry, g_announcer_context);
}

bool GeneratorApi::has(Entry entry) const noexcept {
    switch (entry) {
#define KXCONFORM_ENTRY_HAS_(name) \
    case Entry::name: return name != nullptr;
        KX_GEN_EXPORTS(KXCONFORM_ENTRY_HAS_)
#undef KXCONFORM_ENTRY_HAS_
    }
    return false;
}

std::unique_ptr<LoadedLibrary> LoadedLibrary::load(const std::string& path, std::string& why) {
    const std::u16string units(kx::WString::from_utf8(path.c_str()).view());
    std::unique_ptr<LoadedLibrary> library(new LoadedLibrary);
    library->module_.reset(kx_module_load(units.c_str()));
    if (!library->module_) {
        why = kx_module_last_error();
        return nullptr;
    }
#define KXCONFORM_ENTRY_BIND_(name) \
    library->api_.name = reinterpret_cast<kx_gen_##name##_fn>(kx_module_symbol(library->module_.get(), #name));
    KX_GEN_EXPORTS(KXCONFORM_ENTRY_BIND_)
#undef KXCONFORM_ENTRY_BIND_
    return library;
}

GeneratorObject::GeneratorObject(const GeneratorApi& api) : api_(&api) {
    if (api.ObjectNew == nullptr) return;
    announce(Entry::ObjectNew);
    handle_ = api.ObjectNew();
}

std::uint32_t GeneratorObject::open(const OpenItems& items) {
    if (api_->Open == nullptr) return KXCPU_NO_ENTRY_POINT;
    announce(Entry::Open);
    return api_->Open(handle_, items.cpu_type, items.items.empty() ? nullptr : items.items.data(),
                      static_cast<std::uint32_t>(items.items.size()));
}

void GeneratorObject::end() {
    if (ended_) return;
    ended_ = true;
    if (api_->Close != nullptr) {
        announce(Entry::Close);
        api_->Close(handle_);
        api_->Close(handle_);
    }
    if (api_->ObjectDelete == nullptr) return;
    announce(Entry::ObjectDelete);
    api_->ObjectDelete(handle_);
}

}  // namespace kxcli::conform
