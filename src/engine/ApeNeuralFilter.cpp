#include "engine/ApeNeuralFilter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr std::size_t kWindowSlack = 4096;

inline std::int16_t saturate16(std::int32_t v)
{
    return static_cast<std::int16_t>(std::clamp<std::int32_t>(v, -32768, 32767));
}

std::int32_t dotProduct(const std::int16_t* a, const std::int16_t* b, int count)
{
#if defined(__SSE2__)
    __m128i sum = _mm_setzero_si128();
    for (int i = 0; i < count; i += 8) {
        const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
        const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        sum = _mm_add_epi32(sum, _mm_madd_epi16(va, vb));
    }
    sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, _MM_SHUFFLE(1, 0, 3, 2)));
    sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_cvtsi128_si32(sum);
#else
    std::uint32_t sum = 0;
    for (int i = 0; i < count; ++i)
        sum += static_cast<std::uint32_t>(a[i] * b[i]);
    return static_cast<std::int32_t>(sum);
#endif
}

// weights += direction * steps, 16-bit wrapping; direction is -1 or +1.
void adaptWeights(std::int16_t* weights, const std::int16_t* steps, int count, bool add)
{
#if defined(__SSE2__)
    for (int i = 0; i < count; i += 8) {
        __m128i* w = reinterpret_cast<__m128i*>(weights + i);
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(steps + i));
        const __m128i v = _mm_loadu_si128(w);
        _mm_storeu_si128(w, add ? _mm_add_epi16(v, s) : _mm_sub_epi16(v, s));
    }
#else
    for (int i = 0; i < count; ++i)
        weights[i] = static_cast<std::int16_t>(add ? weights[i] + steps[i] : weights[i] - steps[i]);
#endif
}

} // namespace

ApeNeuralFilter::ApeNeuralFilter(int order, int fractionBits)
    : m_order(order)
    , m_fractionBits(fractionBits)
    , m_weights(order, 0)
    , m_history(order + kWindowSlack, 0)
    , m_steps(order + kWindowSlack, 0)
    , m_position(order)
{
}

void ApeNeuralFilter::slideWindow()
{
    std::memmove(m_history.data(), m_history.data() + m_position - m_order, m_order * sizeof(std::int16_t));
    std::memmove(m_steps.data(), m_steps.data() + m_position - m_order, m_order * sizeof(std::int16_t));
    m_position = m_order;
}

std::int32_t ApeNeuralFilter::step(std::int32_t input)
{
    const std::int16_t* window = m_history.data() + m_position - m_order;
    const std::int16_t* steps = m_steps.data() + m_position - m_order;
    const std::int32_t dot = dotProduct(m_weights.data(), window, m_order);
    const std::int32_t rounded
        = static_cast<std::int32_t>(static_cast<std::uint32_t>(dot) + (1u << (m_fractionBits - 1)));
    const std::int32_t output = static_cast<std::int32_t>(
        static_cast<std::uint32_t>(input) - static_cast<std::uint32_t>(rounded >> m_fractionBits));

    // Weights move towards reducing the error: along the sign of each history value.
    if (output != 0)
        adaptWeights(m_weights.data(), steps, m_order, output > 0);

    // Bigger steps for values that stand out from the recent average level.
    const std::int32_t magnitude = std::abs(input);
    std::int16_t stepSize = 0;
    if (magnitude != 0) {
        stepSize = magnitude > m_average * 3 ? 32 : magnitude > (m_average * 4) / 3 ? 16 : 8;
        if (input < 0)
            stepSize = static_cast<std::int16_t>(-stepSize);
    }
    m_average += (magnitude - m_average) / 16;

    if (m_position == m_history.size())
        slideWindow();
    m_history[m_position] = saturate16(input);
    m_steps[m_position] = stepSize;
    // Steps shrink as the value ages: halved at ages 1, 2 and 8.
    m_steps[m_position - 1] = static_cast<std::int16_t>(m_steps[m_position - 1] >> 1);
    m_steps[m_position - 2] = static_cast<std::int16_t>(m_steps[m_position - 2] >> 1);
    m_steps[m_position - 8] = static_cast<std::int16_t>(m_steps[m_position - 8] >> 1);
    ++m_position;
    return output;
}

void ApeNeuralFilter::encode(std::int32_t* data, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        data[i] = step(data[i]);
}
