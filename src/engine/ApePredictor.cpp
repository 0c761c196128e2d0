#include "engine/ApePredictor.h"

namespace {

inline std::int32_t wrapAdd(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

inline std::int32_t wrapSub(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

inline std::int32_t wrapMul(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

inline std::int32_t sign(std::int32_t v)
{
    return (v > 0) - (v < 0);
}

// x[n] - 31/32 x[n-1], the fixed first stage.
class FirstStage {
public:
    std::int32_t apply(std::int32_t sample)
    {
        const std::int32_t out = wrapSub(sample, wrapMul(m_previous, 31) >> 5);
        m_previous = sample;
        return out;
    }

private:
    std::int32_t m_previous = 0;
};

// A value and its last differences, each with its adapted weight.
template <int Taps> class TapSet {
public:
    explicit TapSet(const std::int32_t (&initial)[Taps])
    {
        for (int i = 0; i < Taps; ++i)
            m_weight[i] = initial[i];
    }

    // Makes v the newest value: taps become v, v - previous v, then the older differences.
    void push(std::int32_t v)
    {
        for (int i = Taps - 1; i > 1; --i)
            m_tap[i] = m_tap[i - 1];
        m_tap[1] = wrapSub(v, m_tap[0]);
        m_tap[0] = v;
    }

    std::int32_t predict() const
    {
        std::int32_t sum = 0;
        for (int i = 0; i < Taps; ++i)
            sum = wrapAdd(sum, wrapMul(m_tap[i], m_weight[i]));
        return sum;
    }

    void adapt(std::int32_t errorSign)
    {
        for (int i = 0; i < Taps; ++i)
            m_weight[i] += errorSign * sign(m_tap[i]);
    }

private:
    std::int32_t m_tap[Taps] = {};
    std::int32_t m_weight[Taps] = {};
};

constexpr std::int32_t kOwnWeights[4] = {360, 317, -109, 98};
constexpr std::int32_t kCrossWeights[5] = {0, 0, 0, 0, 0};

// One channel's state: its first stage, its own taps (fed with its previous
// first-stage value) and its cross taps (fed from the other channel).
struct ChannelPredictor {
    FirstStage stage;
    TapSet<4> own {kOwnWeights};
    TapSet<5> cross {kCrossWeights};
    std::int32_t lastStaged = 0;

    std::int32_t residualStereo(std::int32_t staged, std::int32_t crossValue)
    {
        own.push(lastStaged);
        cross.push(crossValue);
        const std::int32_t prediction = wrapAdd(own.predict(), cross.predict() >> 1) >> 10;
        const std::int32_t residual = wrapSub(staged, prediction);
        const std::int32_t s = sign(residual);
        own.adapt(s);
        cross.adapt(s);
        lastStaged = staged;
        return residual;
    }

    std::int32_t residualMono(std::int32_t staged)
    {
        own.push(lastStaged);
        const std::int32_t residual = wrapSub(staged, own.predict() >> 10);
        own.adapt(sign(residual));
        lastStaged = staged;
        return residual;
    }
};

} // namespace

void ApePredictor::encodeStereo(
    const std::int32_t* x, const std::int32_t* y, std::int32_t* outX, std::int32_t* outY, std::size_t count)
{
    ChannelPredictor py;
    ChannelPredictor px;
    std::int32_t lastStagedX = 0;
    for (std::size_t n = 0; n < count; ++n) {
        // y is predicted first, with x's value of the previous sample; x then
        // uses y's value of this sample.
        const std::int32_t stagedY = py.stage.apply(y[n]);
        outY[n] = py.residualStereo(stagedY, lastStagedX);
        const std::int32_t stagedX = px.stage.apply(x[n]);
        outX[n] = px.residualStereo(stagedX, stagedY);
        lastStagedX = stagedX;
    }
}

void ApePredictor::encodeMono(const std::int32_t* samples, std::int32_t* out, std::size_t count)
{
    ChannelPredictor p;
    for (std::size_t n = 0; n < count; ++n)
        out[n] = p.residualMono(p.stage.apply(samples[n]));
}
