// The model classes: the series object with the limits of one controller
// model. They add no field and no operation; slot 0 is their own destructor.
#ifndef KX_SERIES_MODELS_HPP
#define KX_SERIES_MODELS_HPP

#include <cstdint>

#include "series/communication_cpu_va.hpp"
#include "series/model_limits.hpp"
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

}  // namespace kx::series

// KXCommunicationCPUVA10 and the others of KX_SERIES_MODELS.
#define KX_SERIES_MODEL_CLASS_(name, limits)                                       \
    class KXCommunicationCPU##name final                                           \
        : public kx::series::Model<KXCommunicationCPU##name,                       \
                                   kx::series::limits.block_limit,                 \
                                   kx::series::limits.point_limit> {};
KX_SERIES_MODELS(KX_SERIES_MODEL_CLASS_)
#undef KX_SERIES_MODEL_CLASS_

#endif  // KX_SERIES_MODELS_HPP
