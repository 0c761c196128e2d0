#include "engine/TranscodeJob.h"

#include "engine/AudioErrors.h"
#include "engine/EncoderFactory.h"
#include "engine/FfmpegDecoder.h"
#include "engine/SafeOutputFile.h"

TranscodeJob::TranscodeJob(QString source, QString target, EncoderSettings settings)
    : m_source(std::move(source))
    , m_target(std::move(target))
    , m_settings(std::move(settings))
{
}

TranscodeJob::Outcome TranscodeJob::fail(ComponentError error)
{
    m_error = std::move(error);
    return Outcome::Failed;
}

TranscodeJob::Outcome TranscodeJob::run(const std::atomic<bool>& abort, const std::function<void(int)>& progress)
{
    if (m_source.isEmpty())
        return fail({kErrBadSettings, QStringLiteral("No source file is given")});
    if (m_target.isEmpty())
        return fail({kErrBadSettings, QStringLiteral("No target file is given")});
    FfmpegDecoder decoder;
    if (auto error = decoder.open(m_source); error.failed())
        return fail(error);
    ComponentError error;
    std::unique_ptr<AudioEncoder> encoder = EncoderFactory::create(m_settings, &error);
    if (!encoder)
        return fail(error);
    SafeOutputFile output(m_target);
    if (error = output.create(); error.failed())
        return fail(error);
    if (error = encoder->open(output.tempPath(), decoder.format(), decoder.tags()); error.failed())
        return fail(output.describe(error));

    int reported = -1;
    for (;;) {
        if (abort.load(std::memory_order_relaxed))
            return Outcome::Canceled;
        const std::uint8_t* data = nullptr;
        std::size_t frames = 0;
        if (error = decoder.read(&data, &frames); error.failed())
            return fail(error);
        if (frames == 0)
            break;
        if (error = encoder->write(data, frames); error.failed())
            return fail(output.describe(error));
        const int percent = std::min(99, static_cast<int>(decoder.progress() * 100.0));
        if (percent > reported) {
            reported = percent;
            progress(percent);
        }
    }
    if (error = encoder->finish(); error.failed())
        return fail(output.describe(error));
    encoder.reset();
    if (abort.load())
        return Outcome::Canceled;
    if (error = output.commit(); error.failed())
        return fail(error);
    progress(100);
    return Outcome::Done;
}
