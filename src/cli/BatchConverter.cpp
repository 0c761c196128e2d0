// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/BatchConverter.h"

#include "cli/Console.h"
#include "cli/InterruptWatcher.h"
#include "engine/TranscodeJob.h"

#include <QFileInfo>

#include <algorithm>
#include <numeric>
#include <thread>

BatchConverter::BatchConverter(InterruptWatcher& interrupts, QObject* parent)
    : QObject(parent)
{
    connect(&interrupts, &InterruptWatcher::interruptRequested, this, [this] { m_abort = true; });
}

bool BatchConverter::run(QList<File>& files, const EncoderSettings& settings, int jobs)
{
    const std::size_t n = static_cast<std::size_t>(files.size());
    m_percents.assign(n, 0);
    m_weights.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        m_weights[i] = std::max<qint64>(1, QFileInfo(files[qsizetype(i)].source).size());
    m_totalWeight = std::max<qint64>(1, std::accumulate(m_weights.begin(), m_weights.end(), qint64(0)));
    m_progress.begin(QStringLiteral("Converting %1 files with %2 encoders").arg(files.size()).arg(jobs));
    const int count = std::max(1, std::min<int>(jobs, static_cast<int>(files.size())));
    m_order.resize(n);
    std::iota(m_order.begin(), m_order.end(), qsizetype(0));
    if (count > 1)
        std::stable_sort(m_order.begin(), m_order.end(),
            [this](qsizetype a, qsizetype b) { return m_weights[std::size_t(a)] > m_weights[std::size_t(b)]; });
    std::atomic<int> running {count};
    std::vector<std::thread> workers;
    for (int i = 0; i < count; ++i) {
        workers.emplace_back([this, &files, &settings, &running] {
            work(files, settings);
            if (--running == 0)
                QMetaObject::invokeMethod(
                    this, [this] { m_loop.quit(); }, Qt::QueuedConnection);
        });
    }
    m_loop.exec();
    for (std::thread& worker : workers)
        worker.join();
    const bool canceled = m_abort.load();
    const bool failed = std::any_of(files.begin(), files.end(), [](const File& f) { return !f.error.isEmpty(); });
    m_progress.end(canceled ? QStringLiteral("canceled") : failed ? QStringLiteral("failed") : QStringLiteral("done"));
    return !canceled;
}

// Each worker takes the next file (in m_order) until none is left.
void BatchConverter::work(QList<File>& files, const EncoderSettings& settings)
{
    for (;;) {
        const qsizetype next = m_next++;
        if (next >= files.size() || m_abort)
            return;
        const qsizetype index = m_order[std::size_t(next)];
        File& file = files[index];
        EncoderSettings own = settings;
        own.OutputFile = file.target;
        TranscodeJob job(file.source, file.target, own);
        const QString source = file.source;
        const auto outcome = job.run(
            m_abort, [this, index](int percent) { reportProgress(std::size_t(index), percent); },
            [this, source](const QString& text) {
                QMetaObject::invokeMethod(
                    this, [source, text] { Console::note(source + ": " + text); }, Qt::QueuedConnection);
            });
        if (outcome == TranscodeJob::Outcome::Failed)
            file.error = QStringLiteral("%1 (error %2)").arg(job.error().text).arg(job.error().number);
        file.done = outcome == TranscodeJob::Outcome::Done;
        if (outcome != TranscodeJob::Outcome::Canceled) {
            reportProgress(std::size_t(index), 100);
            const QString target = file.target;
            if (file.done)
                QMetaObject::invokeMethod(
                    this, [target] { Console::out(target); }, Qt::QueuedConnection);
        }
    }
}

void BatchConverter::reportProgress(std::size_t file, int percent)
{
    std::lock_guard lock(m_progressMutex);
    m_percents[file] = percent;
    qint64 done = 0;
    for (std::size_t i = 0; i < m_percents.size(); ++i)
        done += m_weights[i] * m_percents[i];
    const int overall = static_cast<int>(done / m_totalWeight);
    if (overall <= m_reported)
        return;
    m_reported = overall;
    QMetaObject::invokeMethod(
        this, [this, overall] { m_progress.update(overall); }, Qt::QueuedConnection);
}
