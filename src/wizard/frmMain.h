// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "components/PreviewPlayback.h"
#include "jobs/JobWindow.h"
#include "winutil/MainWindowLink.h"

#include <QWidget>

#include <memory>

class BalloonTip;
class CopyDestinationPage;
class DiscCopyBurner;
class EndEvents;
class GeneralPage;
class HeaderLinkLabel;
class ProgressPage;
class QComboBox;
class TrackGrid;
class TracksPage;
class WizardNavigation;
class QCheckBox;
class QLabel;
class QLineEdit;
class RegistryRoutines;
class RipDestinationPage;

// The main window: a fixed-size wizard with a coloured header holding five
// links, five page panels of which one shows at a time, and Back/Next at the
// bottom. Each page's content is a widget of its own placed in its panel; this
// class holds the frame, the load and unload steps and the header links.
class frmMain : public QWidget, public MainWindowLink, public JobWindow {
    Q_OBJECT
public:
    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    // Runs the load step once; showing the window runs it first.
    void Load();
    bool isLoaded() const { return m_loaded; }
    void setVisible(bool visible) override;

    // Sets all five header links back to white.
    void ResetMenuLbls() override;
    EndEventBoxes endEventBoxes() override;
    // Reads the window's share of the stored settings into AppOptions and the
    // progress page's three end-of-job boxes.
    void GetOptions();

    // Set once the end-of-job shutdown has begun: closing then asks nothing.
    bool bShutDownRequested = false;
    // The system shutdown was asked for (whatever the answer): the running
    // job is stopped and the window closes, ending the program.
    void CloseForShutDown() override;
    bool isClosingForShutDown() const override { return m_closingForShutDown; }

    // The job's kind and summary; the rest of its state is JobWindow's.
    QString sJobKind; // "DUP" disc copy, "RIP" rip to files
    QString sInformation; // the job's information summary

    // Header.
    QWidget* Picture1 = nullptr;
    QWidget* Picture2 = nullptr;
    QLabel* Label2 = nullptr;
    HeaderLinkLabel* lblOptions = nullptr;
    HeaderLinkLabel* lblEvents = nullptr;
    HeaderLinkLabel* lblConvertrer = nullptr;
    HeaderLinkLabel* lblHelp = nullptr;
    HeaderLinkLabel* lblAbout = nullptr;
    // Bottom (Back and Next are JobWindow's).
    QLabel* Picture3 = nullptr;
    // Page panels (the progress panel is JobWindow's).
    QWidget* froGeneral = nullptr;
    QWidget* froTracksList = nullptr;
    QWidget* froToCDs = nullptr;
    QWidget* froToFiles = nullptr;
    // Hidden anchors of balloon tips, and the balloon of the general page.
    QLineEdit* Text1 = nullptr;
    QLineEdit* txtInformation = nullptr;
    BalloonTip* cTextBoxBalloon1 = nullptr;
    // The progress page's end-of-job switches.
    QCheckBox* chkOpenDestFolder = nullptr;
    QCheckBox* chkTurnOffComputer = nullptr;
    QCheckBox* chkPlaySound = nullptr;

    // The rip destination page and the progress page with its log.
    RipDestinationPage* ripDestination = nullptr;
    ProgressPage* progress = nullptr;
    // Appends a time-stamped line to the progress page's log.
    void AddToLog(const QString& text);

    // The first two pages, and the controls of theirs that the jobs use.
    GeneralPage* generalPage = nullptr;
    TracksPage* tracksPage = nullptr;
    QComboBox* cboDevices = nullptr; // the source drives; the first character is the letter
    TrackGrid* cGrid1 = nullptr; // one row per track, row = track number

    // Controls of the later pages that the wizard's buttons change. The pages
    // that own them set these when they build themselves; while one is null
    // the wizard leaves that control alone.
    QLineEdit* txtToPath = nullptr; // the rip folder; every press makes it end with "/"
    QLabel* lblStatus = nullptr; // the progress page's status line
    QWidget* lblOpenDestFolder = nullptr; // shown for rips, hidden for disc copies

    // The disc copy's destination page and the burn of the copies.
    CopyDestinationPage* copyDestination = nullptr;
    DiscCopyBurner* burner = nullptr;
    // Writes the ripped files of a disc copy, copy lCurrentCDCopy onwards.
    void BurnJob();
    // Stops the writer when the user cancels a disc copy while it writes.
    void StopBurning();
    // The end-of-job actions: sound, eject, notice application, countdown.
    void DoEndEvents();
    void lblOpenDestFolder_Click();

    // The preview player, created through the installed factory (null without one).
    std::unique_ptr<PreviewPlayback> cPreview1;

    // Source drives and tracks.
    void FillReaderDrives();
    void ShowTracks();
    void SetGridHeaders();
    void SelectAll(bool bSelect);
    int CountCheckedTracks() const;

    // Wizard.
    void HidePages();
    // Sets the page title in the header band.
    void setPageTitle(const QString& title);

    // Calls from the wizard into the job pages, which fill them in.
    // The rip destination page checks its folder (it may offer to create it);
    // false keeps the wizard on that page.
    bool CheckDestinationFolder();
    // Selects the format in the rip destination page's format list and shows its panel.
    void PresetRipFormat(const QString& format);
    // Builds sInformation for the job kind in sJobKind and writes the log header.
    void WriteInformationAndLogHeader();
    // Starts the job chosen on the pages; the buttons are already in their running state.
    void StartJob();

    // The window's own settings store while it is loaded.
    RegistryRoutines* settingsStore() const { return m_settings.get(); }

public slots:
    void lblOptions_Click();
    void lblEvents_Click();
    void lblConvertrer_Click();
    void lblHelp_Click();
    void lblAbout_Click();
    void cmdNext_Click();
    void cmdBack_Click();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildHeader();
    void buildPages();
    void buildBottom();
    void createComponents();
    void buildEndOfJob();
    void buildJobPages();
    void layoutLinks();
    void releaseResources();
    bool isResetArea(const QWidget* under) const;
    void readEndEvent(const QString& valueName, bool& flag, QCheckBox* box);

    // The load step, in its order.
    void loadCaption();
    void loadBalloonTip();
    void loadIcons();
    void loadTranslation();
    void loadPreviewPlayer();
    void loadRightToLeft();
    void loadSettings();
    void loadPreviewToolbar();
    void loadCopiesList();
    void loadRipFolder();
    void FillWriterDrives();
    void loadFormatLists();
    void loadFormatDefaults();

    std::unique_ptr<RegistryRoutines> m_settings;
    std::unique_ptr<WizardNavigation> m_navigation;
    std::unique_ptr<EndEvents> m_endEvents;
    bool m_loaded = false;
    bool m_centred = false;
    bool m_closingForShutDown = false;
};
