// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class CopyDestinationPage;
class QLabel;
class QProgressBar;
class QWidget;
class JobWindow;

// The second half of a disc copy: writes the ripped files to a blank disc in
// the chosen writer, once per requested copy, and follows the writer's
// events. The files were handed to the writer by the rip; every copy writes
// that same list. The job's state lives in the main window's JobWindow fields.
class DiscCopyBurner : public QObject {
    Q_OBJECT
public:
    // The progress page's controls the burn writes, and its log.
    struct ProgressControls {
        QLabel* lblStatus = nullptr;
        QProgressBar* prg = nullptr;
        QProgressBar* prgTotal = nullptr;
        std::function<void(const QString&)> addToLog;
    };

    DiscCopyBurner(JobWindow& window, CopyDestinationPage& destination, QWidget* parent);
    void setProgressControls(ProgressControls controls) { m_progress = std::move(controls); }
    // The end-of-job actions, run after every copy.
    void setEndEvents(std::function<void()> doEndEvents) { m_doEndEvents = std::move(doEndEvents); }
    // Follows the window's writer; call again when the window gets another one.
    void connectWriter();

    // Writes copy lCurrentCDCopy: waits for a blank disc, then starts the
    // writer. While a burn the user left is still winding down, the copy
    // waits for its end.
    void BurnJob();
    // Stops a running burn (a confirmed cancel of the job); it then ends
    // with the writer's error event, or finishes when it was already done.
    void StopWriting();
    // A new job begins: what a burn left by a cancel still reports is no
    // longer shown.
    void JobStarting();
    // The WAV files this job wrote; they are removed when the job ends,
    // after its last copy, a cancel or an error. Files the job did not
    // write stay.
    void FileRipped(const QString& file);
    void RemoveRippedFiles();
    bool isWriting() const { return m_writing; }

    // The writer's events.
    void BurnStarted();
    void BurnProgress(int percent, int track);
    void ClosingTrack(int track);
    void ClosingSession();
    void VerifyStarted();
    void CopyVerified();
    void BurnFinished();
    void BurnError(int number, const QString& text);

private:
    // The writer's events, sorted by the burn they belong to.
    void writerBurnStarted();
    void writerBurnProgress(int percent, int track);
    void writerClosingTrack(int track);
    void writerClosingSession();
    void writerBurnFinished();
    void writerBurnError(int number, const QString& text);
    bool endsLeftBurn();
    void leftBurnEnded();

    void setStatus(const QString& text);
    void addToLog(const QString& text);
    void setNextCaption(const QString& caption, bool bold);
    void showReady();
    void reachFinishedState();
    bool isLastCopy() const;

    // The window, for the questions the burn asks: the parent given at construction.
    QWidget* dialogParent() const;

    JobWindow& w;
    CopyDestinationPage& m_destination;
    ProgressControls m_progress;
    std::function<void()> m_doEndEvents;
    QObject* m_connectedWriter = nullptr;
    QStringList m_rippedFiles;
    bool m_writing = false; // a burn was started and its end has not come
    bool m_left = false; // that burn was stopped by a cancel
    bool m_leftForNewJob = false; // and a new job has started since
    bool m_burnWaiting = false; // the new job's copy waits for the left burn to end
};
