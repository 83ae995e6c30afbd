// The controller models and the file register limits each sets: the one
// list, shared with kxcpu (its --model and `kxcpu models`). Each model is the
// class KXCommunicationCPU<name>, made by the export of that name.
#ifndef KX_SERIES_MODEL_LIMITS_HPP
#define KX_SERIES_MODEL_LIMITS_HPP

#include <cstdint>

namespace kx::series {

// What an extended file register address (ER<block>\R<number>) and the
// file register address it becomes must stay below.
struct FileRegisterLimits {
    std::int32_t block_limit;  // block numbers must be below it
    std::int32_t point_limit;  // addresses must be below it
};

// The series object's, and most models'.
inline constexpr FileRegisterLimits kSeriesLimits{65535, 0x7FFFFFFF};
// A model without extended file registers: no block, no address is below 0.
inline constexpr FileRegisterLimits kNoFileRegisters{0, 0};

}  // namespace kx::series

// X(name, limits) for each model, in the order of the exports; limits names
// one of the constants above (in kx::series).
#define KX_SERIES_MODELS(X)                                                             \
    X(VA10, kSeriesLimits) X(VA20, kSeriesLimits) X(VA30, kSeriesLimits)                  \
    X(VA40, kSeriesLimits) X(VA50, kSeriesLimits) X(VK60, kSeriesLimits)                  \
    X(VN70, kNoFileRegisters) X(VP81, kSeriesLimits) X(VP82, kSeriesLimits)

#endif  // KX_SERIES_MODEL_LIMITS_HPP
