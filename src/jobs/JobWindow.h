// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "components/DiscReader.h"
#include "components/DiscWriter.h"

#include <QString>

#include <memory>

class JobDriver;
class QPushButton;
class QWidget;

// The share of the main window that a running job reads and changes: the
// job's state, the wizard's buttons, the progress panel and the drive
// components. The main window provides it; the job classes see only this.
class JobWindow {
public:
    // State of the job started from the progress page.
    bool bBurn = false; // the running job is a disc copy
    bool bInProg = false; // started and neither cancelled nor failed
    bool bAborted = false; // cancelled or failed: no shutdown at the end
    int lCurrentRow = 0; // grid row (= track) being ripped
    QString sDestPath; // folder that receives the job's files
    int lCurrentCDCopy = 0; // copy being written, from 1
    int lBurnTrack = 0; // track last shown in the burn status

    // The wizard's buttons and the progress page's panel.
    QPushButton* cmdBack = nullptr;
    QPushButton* cmdNext = nullptr;
    QWidget* froProg = nullptr;

    // Components, created through the installed factory (null without one).
    std::unique_ptr<DiscReader> cDiscReader1;
    std::unique_ptr<DiscWriter> cDiscWriter1;

    // Rips the checked tracks; it also holds what a disc copy's rip measured.
    JobDriver* jobDriver = nullptr;

    // The system shutdown was asked for and the window is closing.
    virtual bool isClosingForShutDown() const = 0;

protected:
    ~JobWindow() = default;
};
