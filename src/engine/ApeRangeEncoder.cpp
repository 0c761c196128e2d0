#include "engine/ApeRangeEncoder.h"

ApeRangeEncoder::ApeRangeEncoder(std::vector<std::uint8_t>& out)
    : m_out(out)
{
}

// The cached byte can still change by one when a later addition carries into
// it; bytes of 0xFF after it are held back as a count for the same reason.
void ApeRangeEncoder::emitCarry(bool carry)
{
    m_out.push_back(static_cast<std::uint8_t>(m_cache + (carry ? 1 : 0)));
    if (m_pending > 0) {
        m_out.insert(m_out.end(), m_pending, carry ? 0x00 : 0xFF);
        m_pending = 0;
    }
}

void ApeRangeEncoder::shiftByte()
{
    if (m_low < (0xFFu << kShift)) {
        emitCarry(false);
        m_cache = m_low >> kShift;
    } else if (m_low & kTop) {
        emitCarry(true);
        m_cache = (m_low >> kShift) & 0xFF;
    } else {
        ++m_pending;
    }
    m_range <<= 8;
    m_low = (m_low << 8) & (kTop - 1);
}

void ApeRangeEncoder::finish()
{
    normalise();
    const std::uint32_t last = (m_low >> kShift) + 1;
    emitCarry(last > 0xFF);
    m_out.push_back(static_cast<std::uint8_t>(last & 0xFF));
    m_out.insert(m_out.end(), 3, 0x00);
}
