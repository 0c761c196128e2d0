// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "components/TrackChecksums.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class ProgressPage;
class RipDestinationPage;
class JobWindow;
class QWidget;

// Runs a job started from the progress page: walks the checked rows of the
// track grid one at a time, rips each through the reader (the per-track task
// is ConvertTask), follows the reader's events, and at the end either
// finishes the rip job or hands the ripped files to disc burning. The job's
// state lives in the main window's JobWindow fields.
class JobDriver : public QObject {
    Q_OBJECT
public:
    // What the driver asks of the other pages and of the end of a job.
    struct Hooks {
        std::function<int()> rowCount; // rows of the track grid (= tracks on the disc)
        std::function<bool(int row)> rowChecked; // row is 1-based
        std::function<int()> sourceDriveIndex; // list index of the chosen source drive
        std::function<bool()> discCopyChosen; // "Copy Audio CD To Audio CD" is the job choice
        std::function<void()> burnJob; // writes the ripped files to disc
        std::function<void()> doEndEvents; // the end-of-job actions
        std::function<void(const QString& file)> copyFileRipped; // a disc copy wrote this WAV file
        std::function<void()> copyJobEnded; // a disc copy ended while ripping
    };

    JobDriver(JobWindow& window, RipDestinationPage& destination, ProgressPage& progress, QWidget* parent);
    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }
    Hooks& hooks() { return m_hooks; }
    // Follows the window's reader; call again when the window gets another one.
    void connectReader();

    void StartJob();
    void RipTracks();
    // Prepares and starts the rip of one track; lCurrentTrack is the window's lCurrentRow.
    void ConvertTask(int& lCurrentTrack);

    // The reader's events.
    void RipProgress(int percent);
    void TrackRipped();
    void RipCanceled();
    void RipError(int number, const QString& text);

    // Disc copies rip into the temporary folder; with none stored, the
    // program folder's temp/ (created when needed).
    static QString discCopyFolder();

    // What the reader measured of each track a disc copy ripped, in order.
    const QList<TrackChecksums>& copyChecksums() const { return m_copyChecksums; }

private:
    // The reader ends every rip with one event, in order. A cancel reaches
    // the window only after the stopped rip has wound down; if the user has
    // pressed "Copy!" again by then, that late end belongs to the rip left
    // behind and must not touch the new job.
    bool endsEarlierRip();
    void readerTrackRipped();
    void leftRipCompleted();
    void readerRipCanceled();
    void readerRipError(int number, const QString& text);
    void readerRipNotice(const QString& text);

    void setNextCaption(const QString& caption, bool bold);
    void setStatus(const QString& text);

    // The window, for the questions the job asks: the parent given at construction.
    QWidget* dialogParent() const;

    JobWindow& w;
    RipDestinationPage& m_destination;
    ProgressPage& m_progress;
    Hooks m_hooks;
    int m_ripsUnended = 0; // rips started on the reader whose end event has not come
    TrackChecksums m_trackChecksums; // of the track the reader just finished
    QList<TrackChecksums> m_copyChecksums;
};
