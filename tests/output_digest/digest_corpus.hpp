// The inputs of the output digest: device texts and records made from a fixed
// list of pieces and a fixed seed, the same on every platform. The texts are
// every device name with numbers at the edges of their ranges, in upper, lower
// and mixed case, behind number prefixes, qualifiers and extended file
// register addresses, with bit and index suffixes, at the lengths around the
// generator's buffer; then seeded mutations of each (junk inserted, units
// dropped, doubled, swapped, recased, the text cut). The records are every
// device code, and seeded mixtures of the fields' telling values.
#ifndef KX_TESTS_OUTPUT_DIGEST_DIGEST_CORPUS_HPP
#define KX_TESTS_OUTPUT_DIGEST_DIGEST_CORPUS_HPP

#include <cstdint>
#include <string>
#include <vector>

#include "kxdevcode.h"

namespace kx::output_digest::test {

struct DigestCorpus {
    std::vector<std::u16string> texts;
    std::vector<EDevCode> records;
};

// Built once; the same texts and records in the same order on every platform.
const DigestCorpus& digest_corpus();

// A point count for the text at index: none for half of them, else one of the
// counts at a range's edges.
std::int32_t point_count_for(std::size_t index);

}  // namespace kx::output_digest::test

#endif  // KX_TESTS_OUTPUT_DIGEST_DIGEST_CORPUS_HPP
