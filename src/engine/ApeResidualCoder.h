#pragma once

#include "engine/ApeRangeEncoder.h"

#include <cstdint>

// Codes one channel's residuals with the adaptive model of file version 3990:
// a running magnitude (ksum) picks a pivot, the quotient goes through a fixed
// frequency table and the remainder is coded uniformly below the pivot.
class ApeResidualCoder {
public:
    explicit ApeResidualCoder(ApeRangeEncoder& coder)
        : m_coder(coder)
    {
    }

    void encode(std::int32_t residual);

private:
    void encodeOverflow(std::uint32_t overflow);
    void encodeBase(std::uint32_t base, std::uint32_t pivot);

    ApeRangeEncoder& m_coder;
    std::uint32_t m_ksum = 16384;
};
