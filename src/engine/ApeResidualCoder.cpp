#include "engine/ApeResidualCoder.h"

#include <bit>

namespace {

// Cumulative frequencies (of 65536) of quotients 0..20.
constexpr std::uint32_t kCumulative[22] = {0, 19578, 36160, 48417, 56323, 60899, 63265, 64435, 64971, 65232, 65351,
    65416, 65447, 65466, 65476, 65482, 65485, 65488, 65490, 65491, 65492, 65493};
constexpr std::uint32_t kTableSymbols = 21;
// Quotients 21..62 each get one slot above the table; 63 escapes to a raw value.
constexpr std::uint32_t kEscape = 63;
constexpr std::uint32_t kSlotBase = 65535 - kEscape;

} // namespace

void ApeResidualCoder::encodeOverflow(std::uint32_t overflow)
{
    if (overflow < kTableSymbols) {
        m_coder.encodeShift(kCumulative[overflow], kCumulative[overflow + 1] - kCumulative[overflow], 16);
    } else if (overflow < kEscape) {
        m_coder.encodeShift(kSlotBase + overflow, 1, 16);
    } else {
        m_coder.encodeShift(kSlotBase + kEscape, 1, 16);
        m_coder.encodeShift(overflow >> 16, 1, 16);
        m_coder.encodeShift(overflow & 0xFFFF, 1, 16);
    }
}

void ApeResidualCoder::encodeBase(std::uint32_t base, std::uint32_t pivot)
{
    if (pivot < 0x10000) {
        m_coder.encodeUniform(base, pivot);
        return;
    }
    // Wide pivots are split so that no uniform total exceeds 16 bits.
    const int lowBits = std::bit_width(pivot) - 16;
    m_coder.encodeUniform(base >> lowBits, (pivot >> lowBits) + 1);
    m_coder.encodeUniform(base & ((1u << lowBits) - 1), 1u << lowBits);
}

void ApeResidualCoder::encode(std::int32_t residual)
{
    const std::uint32_t n = static_cast<std::uint32_t>(residual);
    const std::uint32_t x = residual > 0 ? 2 * n - 1 : 0u - 2 * n;

    std::uint32_t pivot = m_ksum >> 5;
    if (pivot == 0)
        pivot = 1;
    encodeOverflow(x / pivot);
    encodeBase(x % pivot, pivot);

    m_ksum += (x + 1) / 2 - ((m_ksum + 16) >> 5);
}
