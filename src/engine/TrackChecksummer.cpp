// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/TrackChecksummer.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace {

constexpr std::int64_t kEdgeFrames = 5 * TrackChecksummer::kFramesPerSector;

} // namespace

TrackChecksummer::TrackChecksummer(std::int64_t totalFrames, bool firstTrack, bool lastTrack)
    : m_first(firstTrack ? kEdgeFrames : 1)
    , m_last(lastTrack ? totalFrames - kEdgeFrames : totalFrames)
{
}

// zlib's CRC-32 is the same sum, several times faster than a byte table;
// the reader pays for it on every sector of a rip.
std::uint32_t TrackChecksummer::crc32(std::uint32_t crc, const std::uint8_t* bytes, std::size_t size)
{
    uLong sum = crc;
    while (size > 0) {
        const std::size_t part = std::min<std::size_t>(size, std::numeric_limits<uInt>::max());
        sum = ::crc32(sum, bytes, static_cast<uInt>(part));
        bytes += part;
        size -= part;
    }
    return static_cast<std::uint32_t>(sum);
}

void TrackChecksummer::add(const std::uint8_t* pcm, std::size_t frames)
{
    m_crc = crc32(m_crc, pcm, frames * 4);
    // Positions are 1-based; only those from m_first to m_last count.
    const std::int64_t begin = m_position + 1;
    const std::int64_t end = m_position + static_cast<std::int64_t>(frames);
    m_position = end;
    std::uint32_t v1 = m_v1;
    std::uint32_t v2 = m_v2;
    for (std::int64_t position = std::max(begin, m_first); position <= std::min(end, m_last); ++position) {
        const std::uint8_t* p = pcm + (position - begin) * 4;
        const std::uint64_t value
            = std::uint64_t(p[0]) | std::uint64_t(p[1]) << 8 | std::uint64_t(p[2]) << 16 | std::uint64_t(p[3]) << 24;
        const std::uint64_t product = value * static_cast<std::uint64_t>(position);
        v1 += static_cast<std::uint32_t>(product);
        v2 += static_cast<std::uint32_t>(product) + static_cast<std::uint32_t>(product >> 32);
    }
    m_v1 = v1;
    m_v2 = v2;
}

TrackChecksums TrackChecksummer::result() const
{
    TrackChecksums sums;
    sums.valid = true;
    sums.frames = m_position;
    sums.crc32 = m_crc;
    sums.accurateRipV1 = m_v1;
    sums.accurateRipV2 = m_v2;
    return sums;
}
