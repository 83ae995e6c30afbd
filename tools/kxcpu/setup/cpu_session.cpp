#include "setup/cpu_session.hpp"

#include <cstdio>
#include <cstring>
#include <string>

#include "exit_status.hpp"
#include "kxcodegen_reference.h"

namespace kxcli {
namespace {

constexpr std::uint8_t kFill = 0xC3; // what the record holds before the call

// Bytes of the record that the answer to key writes.
std::array<bool, KXCPU_HANDSHAKE_RECORD_BYTES> answered_bytes(std::uint32_t key) {
    std::array<bool, KXCPU_HANDSHAKE_RECORD_BYTES> written{};
    for (const KXHandshakeAnswer& answer : kxcpu_handshake_answers) {
        if (answer.Key != key) continue;
        for (std::uint32_t f = 0; f < answer.FieldCount; ++f)
            for (unsigned b = 0; b < answer.Fields[f].Width; ++b) written[answer.Fields[f].Offset + b] = true;
    }
    return written;
}

std::string hex(std::uint32_t value) {
    char text[11];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

}  // namespace

CpuSession::CpuSession(const PluginApi& api, const Model& model)
    : api_(&api), model_(&model), cpu_((api.*model.factory)(), Delete{&api}) {
    if (!cpu_)
        throw SetupError("the plug-in's factory " + std::string(model.factory_name) +
                         " returned no CPU object (out of memory?)");
}

std::array<HandshakeCheck, 4> CpuSession::handshake() const {
    std::array<HandshakeCheck, 4> checks{{{KXCPU_HANDSHAKE_KEY_IDENTIFY, false},
                                          {KXCPU_HANDSHAKE_KEY_INTERFACE, false},
                                          {KXCPU_HANDSHAKE_KEY_RECORDS, false},
                                          {kUnknownHandshakeKey, false}}};
    for (HandshakeCheck& check : checks) {
        std::array<std::uint8_t, KXCPU_HANDSHAKE_RECORD_BYTES> record;
        record.fill(kFill);
        const std::uint32_t result = api_->SetCpuData(cpu(), check.key, record.data());
        const bool known = check.key != kUnknownHandshakeKey;
        bool answered = result == 0 && (!known || kxcpu_handshake_matches(check.key, record.data()));
        const auto written = answered_bytes(check.key);
        for (std::size_t i = 0; i < record.size(); ++i)
            if (!written[i] && record[i] != kFill) answered = false;
        check.answered = answered;
    }
    return checks;
}

void CpuSession::require_handshake(const std::array<HandshakeCheck, 4>& checks) {
    for (const HandshakeCheck& check : checks) {
        if (check.answered) continue;
        throw SetupError("the plug-in failed the SetCpuData handshake for key " + hex(check.key) +
                         (check.key == kUnknownHandshakeKey ? " (an unknown key must leave the record alone)"
                                                            : " (its answer is not the agreed one)") +
                         "; it is not a KXCPU_PLC_VA plug-in this host can use");
    }
}

void CpuSession::make_device_check_table(const ParameterBlock& block, std::uint32_t cpu_type) const {
    api_->DeviceCheckTableMake2(cpu(), block.data(), cpu_type);
}

ObjectGenerator CpuSession::object_generator() const {
    // A record back to text: the one conversion that goes straight to the
    // generator. The bridge answers 0x4000004 only when the object has no
    // library; with valid arguments only a null generator handle gets the
    // reference library's KX_CG_NULL_ARGUMENT.
    EDevCode record{};
    kx_wstr text = nullptr;
    std::uintptr_t arguments[KXCPU_ARGUMENT_WORDS] = {0, reinterpret_cast<std::uintptr_t>(&text),
                                                      reinterpret_cast<std::uintptr_t>(&record)};
    DeviceConvertRequest request{KXCPU_KIND_TEXT, arguments};
    const std::uint32_t result = api_->DeviceConvert(cpu(), &request);
    kx_wstr_release(text);
    if (result == KXCPU_NO_GENERATOR) return ObjectGenerator::None;
    if (result == KX_CG_NULL_ARGUMENT) return ObjectGenerator::NoObject;
    return ObjectGenerator::InUse;
}

}  // namespace kxcli
