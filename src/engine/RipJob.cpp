#include "engine/RipJob.h"

#include "engine/CdDisc.h"
#include "engine/CdTrackSource.h"
#include "engine/EncoderFactory.h"
#include "engine/SafeOutputFile.h"

#include <vector>

namespace {

// Four sectors (about 50 ms of audio) a step keeps an abort prompt.
constexpr std::int64_t kChunkFrames = 588 * 4;

// Tags from CD-Text: the disc's title is the album, its performer the
// artist unless the track names its own.
AudioTags tagsOf(const CdTrackSource& source)
{
    const CdDisc& disc = source.disc();
    AudioTags tags;
    tags.title = disc.cdText(CDTEXT_FIELD_TITLE, source.track());
    tags.album = disc.cdText(CDTEXT_FIELD_TITLE, 0);
    tags.artist = disc.cdText(CDTEXT_FIELD_PERFORMER, source.track());
    if (tags.artist.isEmpty())
        tags.artist = disc.cdText(CDTEXT_FIELD_PERFORMER, 0);
    tags.trackNumber = source.track();
    return tags;
}

} // namespace

RipJob::RipJob(DriveInfo drive, int track, EncoderSettings settings, Callbacks callbacks)
    : m_drive(std::move(drive))
    , m_track(track)
    , m_settings(std::move(settings))
    , m_callbacks(std::move(callbacks))
{
}

RipJob::~RipJob()
{
    abort();
    wait();
}

void RipJob::start()
{
    m_thread = std::thread([this] { run(); });
}

void RipJob::wait()
{
    if (m_thread.joinable())
        m_thread.join();
}

void RipJob::run()
{
    bool canceled = false;
    const ComponentError error = rip(canceled);
    // A rip that completed stays done even when an abort came too late.
    const Outcome outcome = canceled ? Outcome::Canceled : error.failed() ? Outcome::Failed : Outcome::Done;
    m_callbacks.finished(outcome, error);
}

ComponentError RipJob::rip(bool& canceled)
{
    ComponentError error;
    const auto source = CdTrackSource::open(m_drive, m_track, &error);
    if (!source)
        return error;
    auto encoder = EncoderFactory::create(m_settings, &error);
    if (!encoder)
        return error;
    SafeOutputFile output(m_settings.OutputFile);
    if ((error = output.create()).failed())
        return error;
    if ((error = encoder->open(output.tempPath(), PcmFormat {44100, 2, 16}, tagsOf(*source))).failed())
        return output.describe(error);

    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(kChunkFrames) * CdTrackSource::kBytesPerFrame);
    const std::int64_t total = std::max<std::int64_t>(1, source->totalFrames());
    int reported = -1;
    while (!m_abort) {
        const std::int64_t got = source->readFrames(buffer.data(), kChunkFrames);
        if (got < 0)
            return source->error();
        if (got == 0)
            break;
        if ((error = encoder->write(buffer.data(), static_cast<std::size_t>(got))).failed())
            return output.describe(error);
        const int percent = static_cast<int>(source->framesRead() * 100 / total);
        if (percent > reported) {
            reported = percent;
            m_callbacks.progress(percent);
        }
    }
    if (m_abort) {
        canceled = true;
        return {};
    }
    if ((error = encoder->finish()).failed())
        return output.describe(error);
    encoder.reset();
    return output.commit();
}
