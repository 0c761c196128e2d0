// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "components/ComponentError.h"
#include "components/EncoderSettings.h"
#include "components/TrackChecksums.h"
#include "engine/AudioEncoder.h"
#include "engine/DriveInfo.h"

#include <QList>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class PcmSpool;

// Rips several tracks of a drive with several encoders at once. One reader
// thread reads the disc in track order; each track it reads goes through a
// PcmSpool to the next free encoder thread, so the reader moves on to the
// next track while earlier ones are still being encoded (the spool keeps
// what the encoder has not taken yet on the target's file system, not in
// memory). With several encoders the reader may run up to 2 x `jobs` tracks
// ahead, and a free encoder takes the longest track read so far, so that no
// encoder is left alone with a long track at the end while the others idle;
// with one encoder the tracks go one by one in order. Every file is written
// under a temporary name and appears only when complete; an abort or the
// first failure stops every track and leaves no partial file.
// Callbacks run on the worker threads; finished() is always the last call.
class ParallelRip {
public:
    enum class Outcome { Done, Canceled, Failed };

    struct Track {
        int number = 0;
        QString outputFile;
    };
    struct Callbacks {
        // Percent of the audio of all tracks encoded so far, rising.
        std::function<void(int percent)> progress;
        std::function<void(int track, const QString& file)> trackDone;
        // What the encoder of a track has to say about its file (may be empty).
        std::function<void(int track, const QString& text)> notice;
        // failedTrack and error tell which track failed, and why.
        std::function<void(Outcome outcome, int failedTrack, const ComponentError& error)> finished;
    };

    // What spooling costs in memory per encoder at most: bytes not yet
    // encoded beyond this go to the spool file.
    static constexpr std::size_t kSpoolMemory = 1 << 20;

    ParallelRip(DriveInfo drive, QList<Track> tracks, EncoderSettings settings, int jobs, QString spoolFolder,
        Callbacks callbacks);
    ~ParallelRip();
    ParallelRip(const ParallelRip&) = delete;
    ParallelRip& operator=(const ParallelRip&) = delete;

    void start();
    // Stops every track; the rip then finishes with Canceled.
    void abort();
    void wait();
    // Length and checksums of a track as it was read; valid once the rip is done.
    TrackChecksums checksums(int track) const;

private:
    struct Slot;

    // Tracks the reader may have started and not yet seen encoded.
    std::size_t readAhead() const;

    void run();
    void readTracks();
    ComponentError readTrack(Slot& slot);
    void encodeTracks();
    ComponentError encodeTrack(Slot& slot);
    // Takes the next track for an encoder; nullptr when none is left.
    Slot* nextToEncode();
    void stop(Outcome outcome, int track, const ComponentError& error);
    bool stopped();
    void addProgress(std::int64_t frames);

    DriveInfo m_drive;
    EncoderSettings m_settings;
    int m_jobs;
    QString m_spoolFolder;
    Callbacks m_callbacks;
    std::vector<std::unique_ptr<Slot>> m_slots;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::size_t m_opened = 0; // tracks the reader has started
    std::size_t m_taken = 0; // tracks an encoder has taken
    std::size_t m_open = 0; // started and not yet encoded
    bool m_readerDone = false;
    bool m_stopped = false;
    Outcome m_outcome = Outcome::Done;
    int m_failedTrack = 0;
    ComponentError m_error;

    std::int64_t m_totalFrames = 1;
    std::atomic<std::int64_t> m_framesDone {0};
    std::mutex m_progressMutex;
    int m_reported = -1;
    std::thread m_thread;
};
