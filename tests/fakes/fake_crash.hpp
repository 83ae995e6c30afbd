// The scripted crash of a fake library: the process ends as the system ends
// it after a wild pointer, with no exit handlers run (one may wait for a lock
// the crashing thread holds).
#ifndef KX_FAKES_FAKE_CRASH_HPP
#define KX_FAKES_FAKE_CRASH_HPP

namespace fakegen::detail {

[[noreturn]] void crash_like_a_wild_pointer();

}  // namespace fakegen::detail

#endif  // KX_FAKES_FAKE_CRASH_HPP
