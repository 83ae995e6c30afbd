// The model classes: the series object with the limits of one controller
// model. They add no field and no operation; slot 0 is their own destructor.
#ifndef KX_SERIES_MODELS_HPP
#define KX_SERIES_MODELS_HPP

#include <cstdint>

#include "series/communication_cpu_va.hpp"
#include "series/operation_table.hpp"

namespace kx::series {

// Self must be the deriving class itself, since it selects the operation table the object is built
// with.
template <class Self, std::int32_t BlockLimit, std::int32_t PointLimit>
class Model : public KXCommunicationCPUVA {
public:
    static constexpr std::int32_t kExtFileRegisterBlockLimit = BlockLimit;
    static constexpr std::int32_t kFileRegisterPointLimit = PointLimit;

protected:
    // The limits are stored in the base object's fields because the conversions read them through
    // a KXCommunicationCPUVA reference, without knowing the model.
    Model() : KXCommunicationCPUVA(&kOperations<Self>) {
        ExtFileRegisterBlockLimit = BlockLimit;
        FileRegisterPointLimit = PointLimit;
    }
};

inline constexpr std::int32_t kSeriesBlockLimit = 65535;
// As a point limit this admits joined file register numbers up to 0x7FFFFFFE. The comparison is
// unsigned, so 0x80000000 and above fail too instead of passing as negative.
inline constexpr std::int32_t kSeriesPointLimit = 0x7FFFFFFF;

}  // namespace kx::series

// clang-format off
class KXCommunicationCPUVA10 final : public kx::series::Model<KXCommunicationCPUVA10, 65535, 0x7FFFFFFF> {};
class KXCommunicationCPUVA20 final : public kx::series::Model<KXCommunicationCPUVA20, 65535, 0x7FFFFFFF> {};
class KXCommunicationCPUVA30 final : public kx::series::Model<KXCommunicationCPUVA30, 65535, 0x7FFFFFFF> {};
class KXCommunicationCPUVA40 final : public kx::series::Model<KXCommunicationCPUVA40, 65535, 0x7FFFFFFF> {};
class KXCommunicationCPUVA50 final : public kx::series::Model<KXCommunicationCPUVA50, 65535, 0x7FFFFFFF> {};
class KXCommunicationCPUVK60 final : public kx::series::Model<KXCommunicationCPUVK60, 65535, 0x7FFFFFFF> {};
// With a point limit of 0 the range check rejects every ZR number, as even 0 < 0 is false;
// conversions without range checks skip that test.
class KXCommunicationCPUVN70 final : public kx::series::Model<KXCommunicationCPUVN70, 0, 0> {};
class KXCommunicationCPUVP81 final : public kx::series::Model<KXCommunicationCPUVP81, 65535, 0x7FFFFFFF> {};
class KXCommunicationCPUVP82 final : public kx::series::Model<KXCommunicationCPUVP82, 65535, 0x7FFFFFFF> {};
// clang-format on

#endif  // KX_SERIES_MODELS_HPP
