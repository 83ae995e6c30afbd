// A child that ends with the parent that started it, where the system can
// tie the two: on Linux the kernel kills it when the parent dies, however
// the parent ends. Elsewhere the parent's kill of the child's process group
// is all there is.
#ifndef KX_TOOLS_CHILD_PROCESS_PARENT_DEATH_HPP
#define KX_TOOLS_CHILD_PROCESS_PARENT_DEATH_HPP

#include <sys/types.h>

namespace kx::process {

// Called in the child, with the id of the parent that started it: a parent
// that has died already ends the child at once.
void follow_parent(pid_t parent) noexcept;

}  // namespace kx::process

#endif  // KX_TOOLS_CHILD_PROCESS_PARENT_DEATH_HPP
