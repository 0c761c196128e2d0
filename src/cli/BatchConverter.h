// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/ProgressDisplay.h"
#include "components/EncoderSettings.h"

#include <QEventLoop>
#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <mutex>
#include <vector>

class InterruptWatcher;

// Converts many files with several conversions at once, each a TranscodeJob
// on a worker thread of its own (written under a temporary name, in place
// only when complete). One progress bar covers the whole batch; each target
// is printed as it appears; Ctrl-C stops every conversion. With more than
// one conversion at once the largest files go first, so that no worker is
// left with a long file at the end while the others idle.
class BatchConverter : public QObject {
    Q_OBJECT
public:
    struct File {
        QString source;
        QString target;
        QString error; // empty: converted (or not reached after a cancel)
        bool done = false;
    };

    BatchConverter(InterruptWatcher& interrupts, QObject* parent = nullptr);

    // Converts every file; returns false when the batch was canceled.
    bool run(QList<File>& files, const EncoderSettings& settings, int jobs);

private:
    void work(QList<File>& files, const EncoderSettings& settings);
    void reportProgress(std::size_t file, int percent);

    std::atomic<bool> m_abort {false};
    std::atomic<qsizetype> m_next {0};
    // Files in the order the workers take them.
    std::vector<qsizetype> m_order;
    std::mutex m_progressMutex;
    std::vector<int> m_percents;
    // Each file's share of the progress bar: its size.
    std::vector<qint64> m_weights;
    qint64 m_totalWeight = 1;
    int m_reported = -1;
    ProgressDisplay m_progress;
    QEventLoop m_loop;
};
