// SPDX-License-Identifier: GPL-3.0-or-later
#include "jobs/JobDriver.h"

#include "app/ProgramFolder.h"
#include "app/mdlOptions.h"
#include "formats/FormatLists.h"
#include "jobs/JobWindow.h"
#include "jobs/ProgressPage.h"
#include "jobs/RipDestinationPage.h"
#include "jobs/RipFormatPanels.h"
#include "winutil/MessageBoxService.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>

namespace {
QString withSeparator(const QString& path)
{
    return path.endsWith('/') ? path : path + '/';
}

QString extensionOf(int formatCode)
{
    static const char* const extensions[] = {".wav", ".mp3", ".wma", ".ogg", ".ape"};
    return formatCode >= kFormatWav && formatCode <= kFormatApe ? extensions[formatCode - 1] : QString();
}
} // namespace

JobDriver::JobDriver(JobWindow& window, RipDestinationPage& destination, ProgressPage& progress, QWidget* parent)
    : QObject(parent)
    , w(window)
    , m_destination(destination)
    , m_progress(progress)
{
    connectReader();
}

QWidget* JobDriver::dialogParent() const
{
    return static_cast<QWidget*>(parent());
}

void JobDriver::connectReader()
{
    DiscReader* reader = w.cDiscReader1.get();
    if (!reader)
        return;
    connect(reader, &DiscReader::RipProgress, this, &JobDriver::RipProgress, Qt::UniqueConnection);
    connect(reader, &DiscReader::TrackRipped, this, &JobDriver::readerTrackRipped, Qt::UniqueConnection);
    connect(reader, &DiscReader::RipCanceled, this, &JobDriver::readerRipCanceled, Qt::UniqueConnection);
    connect(reader, &DiscReader::RipError, this, &JobDriver::readerRipError, Qt::UniqueConnection);
    connect(reader, &DiscReader::RipNotice, this, &JobDriver::readerRipNotice, Qt::UniqueConnection);
    m_ripsUnended = 0;
}

// The track's own log line, between its start and its end.
void JobDriver::readerRipNotice(const QString& text)
{
    m_progress.AddToLog("Track " + QString::number(w.lCurrentRow) + ": " + text);
}

bool JobDriver::endsEarlierRip()
{
    if (m_ripsUnended > 0)
        --m_ripsUnended;
    return m_ripsUnended > 0;
}

void JobDriver::readerTrackRipped()
{
    if (endsEarlierRip())
        return;
    if (w.cDiscReader1)
        m_trackChecksums = w.cDiscReader1->lastChecksums();
    if (w.bInProg)
        TrackRipped();
    else
        leftRipCompleted();
}

// The rip had completed when the user's cancel reached it: its file is whole
// and logged, but the job was left and goes no further.
void JobDriver::leftRipCompleted()
{
    w.bAborted = true;
    m_progress.AddToLog("Done rip track " + QString::number(w.lCurrentRow));
    if (w.bBurn && m_hooks.copyFileRipped)
        m_hooks.copyFileRipped(w.sDestPath + QString::number(w.lCurrentRow) + ".wav");
    if (w.bBurn && m_hooks.copyJobEnded)
        m_hooks.copyJobEnded();
}

void JobDriver::readerRipCanceled()
{
    if (!endsEarlierRip())
        RipCanceled();
}

void JobDriver::readerRipError(int number, const QString& text)
{
    if (!endsEarlierRip())
        RipError(number, text);
}

QString JobDriver::discCopyFolder()
{
    const QString stored = AppOptions().TempDir;
    if (!stored.isEmpty())
        return withSeparator(stored);
    const QString folder = ProgramFolder::path() + "/temp/";
    QDir().mkpath(folder);
    return folder;
}

void JobDriver::setNextCaption(const QString& caption, bool bold)
{
    w.cmdNext->setText(caption);
    QFont font = w.cmdNext->font();
    font.setBold(bold);
    w.cmdNext->setFont(font);
}

void JobDriver::setStatus(const QString& text)
{
    m_progress.lblStatus->setText(text);
}

void JobDriver::StartJob()
{
    w.lCurrentCDCopy = 0;
    m_destination.RecordHistory();
    if (m_hooks.discCopyChosen && m_hooks.discCopyChosen()) {
        w.sDestPath = discCopyFolder();
        w.bBurn = true;
    } else {
        w.bBurn = false;
        w.sDestPath = withSeparator(m_destination.txtToPath->currentText());
    }
    // Every copy of this job writes the tracks ripped now, and only those.
    if (w.cDiscWriter1)
        w.cDiscWriter1->ClearTracks();
    m_copyChecksums.clear();
    m_trackChecksums = {};
    w.lCurrentRow = 0;
    if (DiscReader* reader = w.cDiscReader1.get()) {
        if (m_hooks.sourceDriveIndex)
            reader->setDriveIndex(m_hooks.sourceDriveIndex());
        if (const QueryResult<int> count = reader->TrackCount(); count.ok())
            m_progress.prgTotal->setMaximum(count.value);
    }
    m_progress.prgTotal->setMinimum(0);
    w.lCurrentRow = 1;
    setStatus("Please wait...");
    RipTracks();
}

void JobDriver::RipTracks()
{
    const int rows = m_hooks.rowCount ? m_hooks.rowCount() : 0;
    for (int r = w.lCurrentRow; r <= rows; ++r) {
        if (m_hooks.rowChecked && m_hooks.rowChecked(r)) {
            w.lCurrentRow = r;
            m_progress.prgTotal->setValue(r);
            ConvertTask(w.lCurrentRow);
            return;
        }
    }
    if (w.bBurn) {
        w.lCurrentCDCopy += 1;
        if (m_hooks.burnJob)
            m_hooks.burnJob();
        return;
    }
    w.cmdBack->setText("Back");
    w.cmdNext->setEnabled(true);
    setNextCaption("Done.", true);
    if (m_hooks.doEndEvents)
        m_hooks.doEndEvents();
}

void JobDriver::ConvertTask(int& lCurrentTrack)
{
    DiscReader* reader = w.cDiscReader1.get();
    if (reader)
        reader->setTrack(lCurrentTrack);
    QString extension;
    const QString number = QString::number(lCurrentTrack);
    if (w.bBurn) {
        extension = ".wav";
        if (reader) {
            reader->setOutputFormat(kFormatWav);
            reader->setSampleRate(44100);
            reader->setBitsPerSample(16);
            reader->setChannels(2);
            reader->setApplyWavFormat(false);
        }
        if (w.cDiscWriter1)
            w.cDiscWriter1->AddTrackFile(w.sDestPath + number + extension);
    } else {
        const QString format = m_destination.cboConvertTo->currentText();
        if (reader)
            m_destination.PicStatus->WriteSettings(*reader, format);
        extension = extensionOf(FormatLists::formatCode(format));
    }
    const QString file = w.sDestPath + number + extension;

    // Disc copies replace their own temporary files; a rip replaces only with
    // the overwrite option or the user's Yes, so a file that appears during
    // the rip is kept.
    bool replace = w.bBurn || AppOptions().Overwrite;
    if (!replace && QFileInfo(file).isFile()) {
        const QString question = "The file " + file + " is already existing.\nOverwrite it?";
        if (MsgBox(question, vbYesNo | vbInformation, QString(), dialogParent()) == vbNo) {
            TrackRipped();
            return;
        }
        replace = true;
    }
    if (reader) {
        reader->setOutputFile(file);
        reader->setReplaceExisting(replace);
    }
    const QString status = "Ripping track " + number + "...";
    setStatus(status);
    m_progress.AddToLog(status);
    if (reader) {
        ++m_ripsUnended;
        reader->StartRip();
    }
}

void JobDriver::RipProgress(int percent)
{
    m_progress.prg->setValue(percent);
}

void JobDriver::TrackRipped()
{
    if (w.bBurn && m_hooks.copyFileRipped)
        m_hooks.copyFileRipped(w.sDestPath + QString::number(w.lCurrentRow) + ".wav");
    setStatus("Done.");
    m_progress.AddToLog("Done rip track " + QString::number(w.lCurrentRow));
    // A track kept at the overwrite question was not read and has no line.
    if (m_trackChecksums.valid) {
        m_progress.AddToLog("Track " + QString::number(w.lCurrentRow) + ": " + m_trackChecksums.text());
        if (w.bBurn)
            m_copyChecksums.append(m_trackChecksums);
    }
    m_trackChecksums = {};
    w.lCurrentRow += 1;
    RipTracks();
}

void JobDriver::RipCanceled()
{
    w.bAborted = true;
    setStatus("Canceled.");
    m_progress.AddToLog(m_progress.lblStatus->text());
}

void JobDriver::RipError(int number, const QString& text)
{
    w.bAborted = true;
    if (w.bBurn && m_hooks.copyJobEnded)
        m_hooks.copyJobEnded();
    if (w.froProg->isHidden())
        return;
    setStatus(text + "(" + QString::number(number) + ")");
    m_progress.AddToLog("Error:" + m_progress.lblStatus->text());
    w.froProg->show();
    w.bInProg = false;
    if (w.cDiscReader1)
        w.cDiscReader1->Abort();
    w.cmdNext->setEnabled(true);
    setNextCaption("Copy!", true);
    w.cmdBack->setText("Back");
}
