// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/ParallelRip.h"

#include "engine/DiscListing.h"
#include "engine/EncoderFactory.h"
#include "engine/PcmSpool.h"
#include "engine/SafeOutputFile.h"
#include "engine/TrackAudioSource.h"
#include "engine/TrackChecksummer.h"

#include <algorithm>

namespace {
// Eight sectors (0.1 s of audio) a block keep an abort prompt.
constexpr std::int64_t kBlockFrames = 588 * 8;
constexpr std::size_t kBlockBytes = kBlockFrames * TrackAudioSource::kBytesPerFrame;
} // namespace

struct ParallelRip::Slot {
    Track track;
    std::unique_ptr<PcmSpool> spool;
    AudioTags tags;
    TrackChecksums checksums;
    std::int64_t sectors = 0;
    bool taken = false;
};

ParallelRip::ParallelRip(
    DriveInfo drive, QList<Track> tracks, EncoderSettings settings, int jobs, QString spoolFolder, Callbacks callbacks)
    : m_drive(std::move(drive))
    , m_settings(std::move(settings))
    , m_jobs(std::max(1, jobs))
    , m_spoolFolder(std::move(spoolFolder))
    , m_callbacks(std::move(callbacks))
{
    for (const Track& track : tracks) {
        m_slots.push_back(std::make_unique<Slot>());
        m_slots.back()->track = track;
    }
}

ParallelRip::~ParallelRip()
{
    abort();
    wait();
}

void ParallelRip::start()
{
    m_thread = std::thread([this] { run(); });
}

void ParallelRip::wait()
{
    if (m_thread.joinable())
        m_thread.join();
}

void ParallelRip::abort()
{
    stop(Outcome::Canceled, 0, {});
}

void ParallelRip::stop(Outcome outcome, int track, const ComponentError& error)
{
    std::lock_guard lock(m_mutex);
    if (m_stopped)
        return;
    // The first reason to stop is the one reported.
    m_stopped = true;
    m_outcome = outcome;
    m_failedTrack = track;
    m_error = error;
    for (const auto& slot : m_slots) {
        if (slot->spool)
            slot->spool->cancel();
    }
    m_changed.notify_all();
}

bool ParallelRip::stopped()
{
    std::lock_guard lock(m_mutex);
    return m_stopped;
}

void ParallelRip::run()
{
    // The whole-disc progress needs the length of every track up front.
    ComponentError error;
    std::int64_t total = 0;
    if (const auto disc = DiscListing::open(m_drive, &error)) {
        for (const auto& slot : m_slots) {
            slot->sectors = std::max(0L, disc->sectorCount(slot->track.number));
            total += slot->sectors * 588;
        }
    }
    m_totalFrames = std::max<std::int64_t>(1, total);

    std::vector<std::thread> encoders;
    const int count = std::min<int>(m_jobs, static_cast<int>(m_slots.size()));
    for (int i = 0; i < count; ++i)
        encoders.emplace_back([this] { encodeTracks(); });
    readTracks();
    for (std::thread& encoder : encoders)
        encoder.join();
    m_callbacks.finished(m_outcome, m_failedTrack, m_error);
}

void ParallelRip::readTracks()
{
    for (const auto& slot : m_slots) {
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return m_stopped || m_open < readAhead(); });
            if (m_stopped)
                break;
        }
        const ComponentError error = readTrack(*slot);
        if (error.failed()) {
            stop(Outcome::Failed, slot->track.number, error);
            break;
        }
        if (stopped())
            break;
    }
    std::lock_guard lock(m_mutex);
    m_readerDone = true;
    m_changed.notify_all();
}

// Opens the track, hands it to the encoders and reads it into its spool.
ComponentError ParallelRip::readTrack(Slot& slot)
{
    ComponentError error;
    const auto source = TrackAudioSource::open(m_drive, slot.track.number, &error);
    if (!source)
        return error;
    {
        std::lock_guard lock(m_mutex);
        if (m_stopped)
            return {};
        slot.tags = source->tags();
        slot.spool = std::make_unique<PcmSpool>(m_spoolFolder, kSpoolMemory);
        ++m_opened;
        ++m_open;
        m_changed.notify_all();
    }
    // AccurateRip reads the disc's first and last audio tracks short.
    ComponentError ignored;
    const auto listing = DiscListing::open(m_drive, &ignored);
    TrackChecksummer sums(source->totalFrames(), listing && slot.track.number == listing->firstAudioTrack(),
        listing && slot.track.number == listing->lastAudioTrack());
    std::vector<std::uint8_t> block(kBlockBytes);
    while (!stopped()) {
        const std::int64_t got = source->readFrames(block.data(), kBlockFrames);
        if (got <= 0) {
            error = got < 0 ? source->error() : ComponentError {};
            if (!error.failed())
                slot.checksums = sums.result();
            slot.spool->close(error);
            return error;
        }
        sums.add(block.data(), static_cast<std::size_t>(got));
        error = slot.spool->write(block.data(), static_cast<std::size_t>(got) * TrackAudioSource::kBytesPerFrame);
        if (error.failed()) {
            slot.spool->close(error);
            return error;
        }
    }
    slot.spool->close();
    return {};
}

std::size_t ParallelRip::readAhead() const
{
    return m_jobs > 1 ? 2 * static_cast<std::size_t>(m_jobs) : 1;
}

ParallelRip::Slot* ParallelRip::nextToEncode()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_stopped || m_taken < m_opened || m_readerDone; });
    if (m_stopped || m_taken >= m_opened)
        return nullptr;
    // The longest of the tracks started and not yet taken; the first of equals.
    Slot* next = nullptr;
    for (std::size_t i = 0; i < m_opened; ++i) {
        Slot* slot = m_slots[i].get();
        if (!slot->taken && (!next || slot->sectors > next->sectors))
            next = slot;
    }
    next->taken = true;
    ++m_taken;
    return next;
}

void ParallelRip::encodeTracks()
{
    while (Slot* slot = nextToEncode()) {
        const ComponentError error = encodeTrack(*slot);
        if (error.failed()) {
            stop(Outcome::Failed, slot->track.number, error);
            return;
        }
        if (stopped())
            return;
        m_callbacks.trackDone(slot->track.number, slot->track.outputFile);
        std::lock_guard lock(m_mutex);
        --m_open;
        m_changed.notify_all();
    }
}

ComponentError ParallelRip::encodeTrack(Slot& slot)
{
    EncoderSettings settings = m_settings;
    settings.OutputFile = slot.track.outputFile;
    ComponentError error;
    auto encoder = EncoderFactory::create(settings, &error);
    if (!encoder)
        return error;
    SafeOutputFile output(settings.OutputFile,
        settings.ReplaceExisting ? SafeOutputFile::Existing::Replace : SafeOutputFile::Existing::Keep);
    if ((error = output.create()).failed())
        return error;
    if ((error = encoder->open(output.tempPath(), PcmFormat {44100, 2, 16}, slot.tags)).failed())
        return output.describe(error);
    if (const QString text = encoder->notice(); !text.isEmpty() && m_callbacks.notice)
        m_callbacks.notice(slot.track.number, text);

    std::vector<std::uint8_t> block(kBlockBytes);
    for (;;) {
        std::size_t got = 0;
        if ((error = slot.spool->read(block.data(), block.size(), &got)).failed())
            return error;
        if (got == 0)
            break;
        const std::size_t frames = got / TrackAudioSource::kBytesPerFrame;
        if ((error = encoder->write(block.data(), frames)).failed())
            return output.describe(error);
        addProgress(static_cast<std::int64_t>(frames));
    }
    // A spool that was canceled ends early: that file is dropped, not committed.
    if (stopped())
        return {};
    if ((error = encoder->finish()).failed())
        return output.describe(error);
    encoder.reset();
    return output.commit();
}

void ParallelRip::addProgress(std::int64_t frames)
{
    const std::int64_t done = m_framesDone += frames;
    const int percent = static_cast<int>(std::min<std::int64_t>(100, done * 100 / m_totalFrames));
    std::lock_guard lock(m_progressMutex);
    if (percent > m_reported) {
        m_reported = percent;
        m_callbacks.progress(percent);
    }
}

TrackChecksums ParallelRip::checksums(int track) const
{
    for (const auto& slot : m_slots)
        if (slot->track.number == track)
            return slot->checksums;
    return {};
}
