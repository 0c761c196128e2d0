// SPDX-License-Identifier: GPL-3.0-or-later
#include "wizard/frmMain.h"

#include "about/AboutLinkLabel.h"
#include "about/frmAbout.h"
#include "app/ProgramFolder.h"
#include "app/RegistryConvert.h"
#include "app/RegistryRoutines.h"
#include "app/mdlModes.h"
#include "app/mdlOptions.h"
#include "app/mdlTrans.h"
#include "components/ComponentFactory.h"
#include "converter/g_frmConverter.h"
#include "events/EndEvents.h"
#include "events/frmEvents.h"
#include "jobs/DiscCopyBurner.h"
#include "jobs/InformationSummary.h"
#include "jobs/JobDriver.h"
#include "jobs/PreviewControls.h"
#include "jobs/ProgressPage.h"
#include "jobs/RipDestinationPage.h"
#include "options/frmOptions.h"
#include "winutil/BalloonTip.h"
#include "winutil/MessageBoxService.h"
#include "winutil/ProgramFont.h"
#include "winutil/WinUnits.h"
#include "winutil/mdlFunctions.h"
#include "winutil/mdlSetFormIcon32.h"
#include "wizard/CopyDestinationPage.h"
#include "wizard/GeneralPage.h"
#include "wizard/HeaderLinkLabel.h"
#include "wizard/TrackGrid.h"
#include "wizard/TracksPage.h"
#include "wizard/WizardNavigation.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

namespace {
constexpr quint32 kHeaderBlue = 0x00D97E54;
constexpr quint32 kHeaderAmber = 0x0068C8EF;
// Where the row of header links starts, its top, and the gap between links (twips).
constexpr int kLinksLeft = 3770;
constexpr int kLinksTop = 960;
constexpr int kLinksGap = 80;

QWidget* makeBox(QWidget* parent, const char* name, const QRect& twips, quint32 color)
{
    auto* box = new QWidget(parent);
    box->setObjectName(name);
    box->setGeometry(TwipsRect(twips.x(), twips.y(), twips.width(), twips.height()));
    box->setAutoFillBackground(true);
    QPalette p = box->palette();
    p.setColor(QPalette::Window, WinColor(color));
    box->setPalette(p);
    return box;
}

QLineEdit* makeHiddenAnchor(QWidget* parent, const char* name, const QRect& twips)
{
    auto* anchor = new QLineEdit(parent);
    anchor->setObjectName(name);
    anchor->setGeometry(TwipsRect(twips.x(), twips.y(), twips.width(), twips.height()));
    anchor->hide();
    return anchor;
}

QCheckBox* makeCheckBox(QWidget* parent, const char* name, const QString& caption, int left, int top)
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    box->setGeometry(TwipsRect(left, top, 1695, 255));
    return box;
}
} // namespace

frmMain::frmMain(QWidget* parent)
    : QWidget(parent,
        Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName("frmMain");
    // The frame's places are given for a client area of 7170 x 6390 twips;
    // the window manager adds its own border around it.
    setFixedSize(TwipsToPixels(7170), TwipsToPixels(6390));
    setFont(ProgramFont::font());
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    setMouseTracking(true);

    buildBottom();
    buildPages();
    buildHeader();
    createComponents();
    buildEndOfJob();
    buildJobPages();
    layoutLinks();
    m_navigation = std::make_unique<WizardNavigation>(*this);
    connect(cmdNext, &QPushButton::clicked, this, &frmMain::cmdNext_Click);
    connect(cmdBack, &QPushButton::clicked, this, &frmMain::cmdBack_Click);
}

frmMain::~frmMain() = default;

MainWindowLink::EndEventBoxes frmMain::endEventBoxes()
{
    return {.openDestFolder = chkOpenDestFolder, .turnOffComputer = chkTurnOffComputer, .playSound = chkPlaySound};
}

void frmMain::buildHeader()
{
    // The amber band lies under the blue one, so only a strip of it shows.
    Picture2 = makeBox(this, "Picture2", QRect(0, 840, 7695, 495), kHeaderAmber);
    Picture1 = makeBox(this, "Picture1", QRect(0, 0, 9135, 1215), kHeaderBlue);
    Picture2->setMouseTracking(true);
    Picture1->setMouseTracking(true);

    Label2 = new QLabel("General", Picture1);
    Label2->setObjectName("Label2");
    Label2->setFont(ProgramFont::font(14.25, true));
    Label2->setStyleSheet("color: white; background: transparent;");
    Label2->move(TwipsToPixels(120), TwipsToPixels(840));
    Label2->adjustSize();
    // The title is part of the band: moving over it also resets the links.
    Label2->setMouseTracking(true);

    lblOptions = new HeaderLinkLabel("Options", "General options", Picture1);
    lblEvents = new HeaderLinkLabel("Events", "The events when the process done", Picture1);
    lblConvertrer = new HeaderLinkLabel("Converter", "Convert MP3, WMA, WAV, OGG and APE audio files", Picture1);
    lblHelp = new HeaderLinkLabel("Help", "Help", Picture1);
    lblAbout = new HeaderLinkLabel("About", "About", Picture1);
    const QList<QPair<HeaderLinkLabel*, const char*>> links = {{lblOptions, "lblOptions"}, {lblEvents, "lblEvents"},
        {lblConvertrer, "lblConvertrer"}, {lblHelp, "lblHelp"}, {lblAbout, "lblAbout"}};
    for (const auto& link : links) {
        link.first->setObjectName(link.second);
        link.first->setHoverColor(WinColor(kHeaderAmber));
    }
    connect(lblOptions, &HeaderLinkLabel::clicked, this, &frmMain::lblOptions_Click);
    connect(lblEvents, &HeaderLinkLabel::clicked, this, &frmMain::lblEvents_Click);
    connect(lblConvertrer, &HeaderLinkLabel::clicked, this, &frmMain::lblConvertrer_Click);
    connect(lblHelp, &HeaderLinkLabel::clicked, this, &frmMain::lblHelp_Click);
    connect(lblAbout, &HeaderLinkLabel::clicked, this, &frmMain::lblAbout_Click);
}

void frmMain::buildPages()
{
    froGeneral = makeBox(this, "froGeneral", QRect(0, 1440, 7095, 3495), 0x00FFFFFF);
    froTracksList = makeBox(this, "froTracksList", QRect(360, 1440, 6375, 4215), 0x00FFFFFF);
    froToCDs = makeBox(this, "froToCDs", QRect(0, 1440, 7095, 3615), 0x00FFFFFF);
    froToFiles = makeBox(this, "froToFiles", QRect(0, 1560, 7095, 3615), 0x00FFFFFF);
    froProg = makeBox(this, "froProg", QRect(0, 1440, 7095, 3615), 0x00FFFFFF);
    for (QWidget* page : {froTracksList, froToCDs, froToFiles, froProg})
        page->hide();

    Text1 = makeHiddenAnchor(froGeneral, "Text1", QRect(3360, 360, 150, 285));
    txtInformation = makeHiddenAnchor(froProg, "txtInformation", QRect(6840, 120, 150, 285));
    chkOpenDestFolder = makeCheckBox(froProg, "chkOpenDestFolder", "Eject CD", 360, 1680);
    chkPlaySound = makeCheckBox(froProg, "chkPlaySound", "Play sound", 2160, 1680);
    chkTurnOffComputer = makeCheckBox(froProg, "chkTurnOffComputer", "Turn off computer", 3960, 1680);

    generalPage = new GeneralPage(*this, froGeneral);
    cboDevices = generalPage->cboDevices;
    tracksPage = new TracksPage(froTracksList, [this] { return generalPage->driveLetter(); });
    cGrid1 = tracksPage->cGrid1;
}

void frmMain::buildBottom()
{
    Picture3 = new QLabel(this);
    Picture3->setObjectName("Picture3");
    Picture3->setGeometry(TwipsRect(0, 5040, 1815, 1455));
    InitProgramResources();
    Picture3->setPixmap(QIcon(":/icons/picture3.svg").pixmap(Picture3->size()));
    Picture3->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Picture3->setAccessibleName(QString());

    cmdBack = new QPushButton("Cancel", this);
    cmdBack->setObjectName("cmdBack");
    cmdBack->setGeometry(TwipsRect(2760, 5760, 1935, 375));
    cmdNext = new QPushButton("Next", this);
    cmdNext->setObjectName("cmdNext");
    cmdNext->setGeometry(TwipsRect(4800, 5760, 1935, 375));
}

void frmMain::createComponents()
{
    if (ComponentFactory* factory = ComponentFactory::instance()) {
        cDiscReader1 = factory->createDiscReader();
        cDiscWriter1 = factory->createDiscWriter();
    }
}

void frmMain::buildEndOfJob()
{
    copyDestination = new CopyDestinationPage(froToCDs);
    burner = new DiscCopyBurner(*this, *copyDestination, this);
    burner->setEndEvents([this] { DoEndEvents(); });
    m_endEvents = std::make_unique<EndEvents>(*this, *this);
    m_endEvents->setWriter([this] { return cDiscWriter1.get(); });
    m_endEvents->setWriterLetter([this] { return copyDestination->writerLetter(); });
    m_endEvents->setDestinationText([this] { return txtToPath ? txtToPath->text() : QString(); });
    m_endEvents->setJobAborted([this] { return bAborted; });
    m_endEvents->setShutDownBegins([this] { bShutDownRequested = true; });
}

void frmMain::BurnJob()
{
    burner->BurnJob();
}

void frmMain::StopBurning()
{
    burner->StopWriting();
}

void frmMain::DoEndEvents()
{
    m_endEvents->DoEndEvents();
}

void frmMain::lblOpenDestFolder_Click()
{
    m_endEvents->lblOpenDestFolder_Click();
}

void frmMain::buildJobPages()
{
    ripDestination = new RipDestinationPage(froToFiles);
    txtToPath = ripDestination->txtToPath->lineEdit();
    progress = new ProgressPage(froProg, txtInformation);
    lblStatus = progress->lblStatus;
    lblOpenDestFolder = progress->lblOpenDestFolder;
    connect(progress, &ProgressPage::informationRequested, this,
        [this] { progress->ShowInformation(sInformation, cTextBoxBalloon1); });
    connect(progress->lblOpenDestFolder, &AboutLinkLabel::clicked, this, &frmMain::lblOpenDestFolder_Click);
    jobDriver = new JobDriver(*this, *ripDestination, *progress, this);
    burner->setProgressControls({progress->lblStatus, progress->prg, progress->prgTotal,
        [this](const QString& text) { progress->AddToLog(text); }});
    JobDriver::Hooks hooks;
    hooks.rowCount = [this] { return cGrid1->rows(); };
    hooks.rowChecked = [this](int row) { return cGrid1->imageIndex(row) == TrackGrid::kChosen; };
    hooks.sourceDriveIndex = [this] { return cboDevices->currentIndex(); };
    hooks.discCopyChosen = [this] { return generalPage->ptnCopyCdToAudioCd->isChecked(); };
    hooks.burnJob = [this] { BurnJob(); };
    hooks.doEndEvents = [this] { DoEndEvents(); };
    hooks.copyFileRipped = [this](const QString& file) { burner->FileRipped(file); };
    hooks.copyJobEnded = [this] { burner->RemoveRippedFiles(); };
    jobDriver->setHooks(hooks);
}

void frmMain::AddToLog(const QString& text)
{
    progress->AddToLog(text);
}

void frmMain::setVisible(bool visible)
{
    if (visible && !m_loaded)
        Load();
    QWidget::setVisible(visible);
}

void frmMain::showEvent(QShowEvent* event)
{
    if (!m_centred) {
        m_centred = true;
        if (const QScreen* s = screen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(s->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    QWidget::showEvent(event);
}

// Every step stands alone: a step that finds nothing to do leaves its
// controls empty or at their defaults and the next one runs.
void frmMain::Load()
{
    if (m_loaded)
        return;
    m_loaded = true;
    loadCaption();
    loadBalloonTip();
    loadIcons();
    loadTranslation();
    loadPreviewPlayer();
    loadRightToLeft();
    loadSettings();
    loadPreviewToolbar();
    loadCopiesList();
    loadRipFolder();
    SetGridHeaders();
    FillReaderDrives();
    FillWriterDrives();
    loadFormatLists();
    loadFormatDefaults();
    layoutLinks();
}

void frmMain::loadCaption()
{
    setWindowTitle(AppTitle());
}

void frmMain::loadBalloonTip()
{
    cTextBoxBalloon1 = new BalloonTip(froGeneral);
}

void frmMain::loadIcons()
{
    SetIcon(this, "AAA", true);
}

void frmMain::loadTranslation()
{
    LoadTranslation(ProgramFolder::path() + "/trans/eng.txt");
}

void frmMain::loadPreviewPlayer()
{
    if (ComponentFactory* factory = ComponentFactory::instance())
        cPreview1 = factory->createPreviewPlayback();
    tracksPage->preview->setPlayer(cPreview1.get());
}

void frmMain::loadRightToLeft()
{
    if (bRightToLeft())
        setLayoutDirection(Qt::RightToLeft);
}

void frmMain::loadSettings()
{
    m_settings = std::make_unique<RegistryRoutines>();
    m_settings->sethkey(RegistryRoutines::kHkeyLocalMachine);
    m_settings->setKeyRoot("SOFTWARE\\" + AppIdentity().MakerName + "\\" + AppIdentity().ProductName);
    GetOptions();
}

void frmMain::loadPreviewToolbar()
{
    tracksPage->preview->buildToolbar();
}

void frmMain::loadCopiesList()
{
    copyDestination->LoadCopiesList();
    copyDestination->LoadVerifySetting(m_settings.get());
}

void frmMain::loadRipFolder()
{
    ripDestination->LoadRipFolder();
}

void frmMain::SetGridHeaders()
{
    tracksPage->SetGridHeaders();
}

void frmMain::FillReaderDrives()
{
    generalPage->FillReaderDrives();
}

void frmMain::ShowTracks()
{
    generalPage->ShowTracks();
}

void frmMain::SelectAll(bool bSelect)
{
    tracksPage->SelectAll(bSelect);
}

int frmMain::CountCheckedTracks() const
{
    return tracksPage->CountCheckedTracks();
}

// A balloon belongs to the page it was shown on.
void frmMain::HidePages()
{
    if (cTextBoxBalloon1)
        cTextBoxBalloon1->hide();
    for (QWidget* page : {froGeneral, froTracksList, froToCDs, froToFiles, froProg})
        page->hide();
}

void frmMain::setPageTitle(const QString& title)
{
    Label2->setText(title);
    Label2->adjustSize();
}

void frmMain::cmdNext_Click()
{
    m_navigation->cmdNext_Click();
}

void frmMain::cmdBack_Click()
{
    m_navigation->cmdBack_Click();
}

bool frmMain::CheckDestinationFolder()
{
    return ripDestination->CheckDestinationFolder();
}

void frmMain::PresetRipFormat(const QString& format)
{
    ripDestination->SelectFormat(format);
}

void frmMain::WriteInformationAndLogHeader()
{
    if (sJobKind == "DUP")
        sInformation = InformationSummary::copy(cboDevices->currentText(), CountCheckedTracks(),
            copyDestination->cboDestination->currentText(), copyDestination->cboNumberOfCopies->currentText(),
            copyDestination->cboSpeed->currentText());
    else
        sInformation = InformationSummary::rip(cboDevices->currentText(), CountCheckedTracks(),
            ripDestination->txtToPath->currentText(), ripDestination->cboConvertTo->currentText());
    progress->WriteLogHeader(sInformation);
}

void frmMain::StartJob()
{
    burner->JobStarting();
    jobDriver->StartJob();
}

void frmMain::FillWriterDrives()
{
    copyDestination->setWriter(cDiscWriter1.get());
    burner->connectWriter();
    copyDestination->FillWriterDrives();
}

void frmMain::loadFormatLists()
{
    ripDestination->setReader(cDiscReader1.get());
    ripDestination->LoadFormatLists();
}

void frmMain::loadFormatDefaults()
{
    ripDestination->LoadFormatDefaults();
}

void frmMain::GetOptions()
{
    if (!m_settings)
        return;
    AppOptionsRecord& options = AppOptions();
    m_settings->setSubkey("General");
    options.TempDir = regText(m_settings->GetRegistryValue("txtTempDIr"));

    m_settings->setSubkey("Events");
    readEndEvent("chkOpenDestFolder", options.EndEvents.EjectCD, chkOpenDestFolder);
    readEndEvent("chkTurnOffComputer", options.EndEvents.TurnOffComputer, chkTurnOffComputer);
    readEndEvent("chkPlaySound", options.EndEvents.PlaySound, chkPlaySound);
    options.EndEvents.SoundFile = regText(m_settings->GetRegistryValue("txtPlayAtEnd"));
    if (const auto flag = regFlag(m_settings->GetRegistryValue("chkNoticeApp")))
        options.EndEvents.NoticeApp = *flag;
    options.EndEvents.NoticeAppCommand = regText(m_settings->GetRegistryValue("txtNoticeApp"));
}

// One stored switch, read twice: as a truth value into its flag and as a
// check-box state into the progress page's box. A value that does not convert
// leaves the flag or the box as it was.
void frmMain::readEndEvent(const QString& valueName, bool& flag, QCheckBox* box)
{
    if (const auto truth = regFlag(m_settings->GetRegistryValue(valueName)))
        flag = *truth;
    if (const auto state = regCheckBox(m_settings->GetRegistryValue(valueName))) {
        // Stored states: 0 unchecked, 1 checked, 2 grey.
        box->setTristate(*state == 2);
        box->setCheckState(*state == 1 ? Qt::Checked : *state == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
    }
}

void frmMain::ResetMenuLbls()
{
    for (HeaderLinkLabel* link : {lblOptions, lblEvents, lblConvertrer, lblHelp, lblAbout})
        link->setTextColor(Qt::white);
}

// Options at its place, each following link 80 twips after the right edge
// of the one before; the captions size themselves to their text.
void frmMain::layoutLinks()
{
    int left = kLinksLeft;
    for (HeaderLinkLabel* link : {lblOptions, lblEvents, lblConvertrer, lblHelp, lblAbout}) {
        link->adjustSize();
        link->move(TwipsToPixels(left), TwipsToPixels(kLinksTop));
        left += PixelsToTwips(link->width()) + kLinksGap;
    }
}

void frmMain::resizeEvent(QResizeEvent* event)
{
    layoutLinks();
    QWidget::resizeEvent(event);
}

bool frmMain::isResetArea(const QWidget* under) const
{
    return under == nullptr || under == Picture1 || under == Picture2 || under == Label2;
}

// Moves over a link turn it amber (the link does that itself); moves over the
// window's background or the two header bands turn all links white again.
// Moves over a page, a button or the picture change nothing.
void frmMain::mouseMoveEvent(QMouseEvent* event)
{
    if (isResetArea(childAt(event->position().toPoint())))
        ResetMenuLbls();
    QWidget::mouseMoveEvent(event);
}

void frmMain::lblOptions_Click()
{
    frmOptions options(this);
    options.exec();
}

void frmMain::lblEvents_Click()
{
    frmEvents events(this);
    events.exec();
}

// Loading the converter takes a moment (it asks its transcoder for the
// codec lists), so the pointer shows the wait until the window is ready.
void frmMain::lblConvertrer_Click()
{
    lblConvertrer->setCursor(Qt::WaitCursor);
    setCursor(Qt::WaitCursor);
    g_frmConverter converter(this);
    unsetCursor();
    lblConvertrer->setCursor(Qt::PointingHandCursor);
    converter.exec();
    ResetMenuLbls();
}

void frmMain::lblHelp_Click()
{
    ShellOpen(this, AppIdentity().HelpUrl);
}

void frmMain::lblAbout_Click()
{
    frmAbout about(this);
    about.exec();
    ResetMenuLbls();
}

// A shutdown comes from the end-of-job actions, which a disc copy runs after
// every copy: between two copies the job still runs. It ends here, so that
// the copy loop goes no further once the countdown returns.
void frmMain::CloseForShutDown()
{
    m_closingForShutDown = true;
    if (bInProg) {
        bInProg = false;
        if (cDiscReader1)
            cDiscReader1->Abort();
        StopBurning();
    }
    close();
}

// While a job runs (Next disabled) the window cannot be closed, except by the
// shutdown. The store and the components are released only once the user has
// confirmed the exit, so answering No leaves a working window.
void frmMain::closeEvent(QCloseEvent* event)
{
    if (!cmdNext->isEnabled() && !m_closingForShutDown) {
        event->ignore();
        return;
    }
    if (!bShutDownRequested) {
        const QString question
            = "Are you sure you want to exit " + AppIdentity().ProductName + " " + AppIdentity().Version + " ?";
        if (MsgBox(question, vbYesNo | vbInformation, QString(), this) != vbYes) {
            event->ignore();
            return;
        }
    }
    releaseResources();
    event->accept();
}

void frmMain::releaseResources()
{
    m_settings.reset();
    if (cDiscReader1)
        cDiscReader1->Close();
    if (cDiscWriter1)
        cDiscWriter1->Close();
    if (cPreview1)
        cPreview1->Close();
    cDiscReader1.reset();
    cDiscWriter1.reset();
    tracksPage->preview->setPlayer(nullptr);
    cPreview1.reset();
    if (cTextBoxBalloon1) {
        cTextBoxBalloon1->hide();
        cTextBoxBalloon1->deleteLater();
        cTextBoxBalloon1 = nullptr;
    }
}
