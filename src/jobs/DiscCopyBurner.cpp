// SPDX-License-Identifier: GPL-3.0-or-later
#include "jobs/DiscCopyBurner.h"

#include "jobs/JobDriver.h"
#include "jobs/JobWindow.h"
#include "winutil/MessageBoxService.h"
#include "wizard/CopyDestinationPage.h"

#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>

DiscCopyBurner::DiscCopyBurner(JobWindow& window, CopyDestinationPage& destination, QWidget* parent)
    : QObject(parent)
    , w(window)
    , m_destination(destination)
{
}

QWidget* DiscCopyBurner::dialogParent() const
{
    return static_cast<QWidget*>(parent());
}

void DiscCopyBurner::connectWriter()
{
    if (m_connectedWriter)
        disconnect(m_connectedWriter, nullptr, this, nullptr);
    DiscWriter* writer = w.cDiscWriter1.get();
    m_connectedWriter = writer;
    m_writing = m_left = m_leftForNewJob = m_burnWaiting = false;
    if (!writer)
        return;
    connect(writer, &DiscWriter::BurnStarted, this, &DiscCopyBurner::writerBurnStarted);
    connect(writer, &DiscWriter::BurnProgress, this, &DiscCopyBurner::writerBurnProgress);
    connect(writer, &DiscWriter::ClosingTrack, this, &DiscCopyBurner::writerClosingTrack);
    connect(writer, &DiscWriter::ClosingSession, this, &DiscCopyBurner::writerClosingSession);
    connect(writer, &DiscWriter::BurnFinished, this, &DiscCopyBurner::writerBurnFinished);
    connect(writer, &DiscWriter::BurnError, this, &DiscCopyBurner::writerBurnError);
    connect(writer, &DiscWriter::VerifyStarted, this, [this] {
        if (!m_left)
            VerifyStarted();
    });
    connect(writer, &DiscWriter::BurnNotice, this, [this](const QString& text) {
        if (!m_left)
            addToLog(text);
    });
    connect(writer, &DiscWriter::CopyVerified, this, [this] {
        if (!m_left)
            CopyVerified();
    });
}

// A burn the user left by a cancel keeps reporting until it has wound down,
// and its queued events may still arrive after a new "Copy!": none of them
// may touch the page, the log or the end-of-job actions of the new job. The
// writer takes one burn at a time and ends each with exactly one finish or
// error, so every event up to that end is the left burn's.
void DiscCopyBurner::writerBurnStarted()
{
    if (!m_left)
        BurnStarted();
}

void DiscCopyBurner::writerBurnProgress(int percent, int track)
{
    if (!m_left)
        BurnProgress(percent, track);
}

void DiscCopyBurner::writerClosingTrack(int track)
{
    if (!m_left)
        ClosingTrack(track);
}

void DiscCopyBurner::writerClosingSession()
{
    if (!m_left)
        ClosingSession();
}

void DiscCopyBurner::writerBurnFinished()
{
    if (!endsLeftBurn()) {
        BurnFinished();
        return;
    }
    // Without a new job the page shows that the stopped copy was complete
    // all the same; the job stays cancelled: no end actions, no next copy.
    if (!m_leftForNewJob) {
        if (m_progress.prgTotal)
            m_progress.prgTotal->setValue(m_progress.prgTotal->maximum());
        setStatus("Finished Copy.");
        addToLog("Finish to burn CD " + QString::number(w.lCurrentCDCopy));
    }
    leftBurnEnded();
}

void DiscCopyBurner::writerBurnError(int number, const QString& text)
{
    if (!endsLeftBurn()) {
        BurnError(number, text);
        return;
    }
    if (!m_leftForNewJob)
        BurnError(number, text);
    leftBurnEnded();
}

bool DiscCopyBurner::endsLeftBurn()
{
    m_writing = false;
    return m_left;
}

void DiscCopyBurner::leftBurnEnded()
{
    m_left = false;
    m_leftForNewJob = false;
    if (m_burnWaiting) {
        m_burnWaiting = false;
        BurnJob();
    }
}

void DiscCopyBurner::setStatus(const QString& text)
{
    if (m_progress.lblStatus)
        m_progress.lblStatus->setText(text);
}

void DiscCopyBurner::addToLog(const QString& text)
{
    if (m_progress.addToLog)
        m_progress.addToLog(text);
}

void DiscCopyBurner::setNextCaption(const QString& caption, bool bold)
{
    w.cmdNext->setText(caption);
    QFont font = w.cmdNext->font();
    font.setBold(bold);
    w.cmdNext->setFont(font);
}

// "Copy!" and "Back": the user may start again or leave the page.
void DiscCopyBurner::showReady()
{
    w.cmdNext->setEnabled(true);
    setNextCaption("Copy!", true);
    w.cmdBack->setText("Back");
}

void DiscCopyBurner::reachFinishedState()
{
    w.froProg->show();
    w.bInProg = false;
    if (w.cDiscReader1)
        w.cDiscReader1->Abort();
    showReady();
}

bool DiscCopyBurner::isLastCopy() const
{
    return w.lCurrentCDCopy >= m_destination.numberOfCopies();
}

void DiscCopyBurner::BurnJob()
{
    if (m_left) {
        m_burnWaiting = true;
        return;
    }
    w.lBurnTrack = 0;
    const QString letter = m_destination.writerLetter();
    DiscWriter* writer = w.cDiscWriter1.get();
    const bool running = w.bInProg;
    for (;;) {
        const QString problem = writer ? writer->CheckMedia(letter) : QString();
        // The window answers while the drive is asked; a stop confirmed
        // meanwhile ends the job here.
        if (running && !w.bInProg)
            return;
        if (writer && problem.isEmpty())
            break;
        // The drive's reason on a line of its own, so that a user with the
        // wrong disc in the drive knows what to change.
        QString prompt = "Insert an empty media to drive " + letter + ":";
        if (!problem.isEmpty())
            prompt += "\n" + problem;
        if (MsgBox(prompt, vbOKCancel, QString(), dialogParent()) != vbOK) {
            showReady();
            RemoveRippedFiles();
            return;
        }
    }
    // Without a selected speed no burn starts, and nothing is reported.
    const std::optional<int> speed = m_destination.writeSpeed();
    if (!speed)
        return;
    writer->setPreBurnFlag(false);
    const bool verify = m_destination.verifyEachCopy();
    writer->setVerifyCopies(verify, verify && w.jobDriver ? w.jobDriver->copyChecksums() : QList<TrackChecksums> {});
    m_writing = true;
    writer->Burn(letter, *speed);
}

// A cancel ends the job: a burn that still reads the files has them open
// already or stops before the next one.
void DiscCopyBurner::StopWriting()
{
    m_burnWaiting = false;
    if (m_writing && !m_left) {
        m_left = true;
        if (w.cDiscWriter1)
            w.cDiscWriter1->StopBurn();
    }
    RemoveRippedFiles();
}

void DiscCopyBurner::FileRipped(const QString& file)
{
    if (!m_rippedFiles.contains(file))
        m_rippedFiles.append(file);
}

void DiscCopyBurner::RemoveRippedFiles()
{
    for (const QString& file : std::as_const(m_rippedFiles))
        QFile::remove(file);
    m_rippedFiles.clear();
}

void DiscCopyBurner::JobStarting()
{
    m_burnWaiting = false;
    if (m_left)
        m_leftForNewJob = true;
}

void DiscCopyBurner::BurnStarted()
{
    setStatus("Start burning tracks...");
    addToLog("Start burning tracks...");
}

// The page returns to "Copy!" when the last track of the last copy is
// written; during earlier copies the job keeps running, so that it can still
// be cancelled and no second job starts on a busy writer.
// The writer's events arrive queued, and the window repaints between them.
// Pending events are not processed here: that would run the burn's later
// events inside this one, and this handler would then overwrite their status
// (a fast writer ended its copy showing "Burning track 1...").
void DiscCopyBurner::BurnProgress(int percent, int track)
{
    if (m_progress.prg)
        m_progress.prg->setValue(percent);
    if (m_progress.prgTotal)
        m_progress.prgTotal->setValue(track);
    if (track != w.lBurnTrack) {
        setStatus("Burning track " + QString::number(track) + "...");
        w.lBurnTrack = track;
    }
    if (m_progress.prgTotal && track == m_progress.prgTotal->maximum() && percent == 100 && isLastCopy())
        reachFinishedState();
}

void DiscCopyBurner::ClosingTrack(int)
{
    setStatus("Closing track...");
}

void DiscCopyBurner::ClosingSession()
{
    setStatus("Closing session...");
}

// The last copy also reaches the finished state here: a copy of fewer tracks
// than the disc holds never meets the progress handler's condition, and a
// shutdown at the end needs a window that may close.
void DiscCopyBurner::VerifyStarted()
{
    setStatus("Verifying copy " + QString::number(w.lCurrentCDCopy) + "...");
}

void DiscCopyBurner::CopyVerified()
{
    addToLog("Copy " + QString::number(w.lCurrentCDCopy) + " verified: all tracks match.");
}

void DiscCopyBurner::BurnFinished()
{
    if (m_progress.prgTotal)
        m_progress.prgTotal->setValue(m_progress.prgTotal->maximum());
    setStatus("Finished Copy.");
    if (isLastCopy()) {
        RemoveRippedFiles();
        if (w.bInProg)
            reachFinishedState();
    }
    if (m_doEndEvents)
        m_doEndEvents();
    addToLog("Finish to burn CD " + QString::number(w.lCurrentCDCopy));
    // A shutdown from the end actions has ended the job and closed the window.
    if (!isLastCopy() && !w.isClosingForShutDown()) {
        w.lCurrentCDCopy += 1;
        BurnJob();
    }
}

void DiscCopyBurner::BurnError(int number, const QString& text)
{
    w.bAborted = true;
    RemoveRippedFiles();
    if (w.froProg->isHidden())
        return;
    const QString status = "Error:" + text + "(" + QString::number(number) + ")";
    setStatus(status);
    addToLog(status);
    showReady();
}
