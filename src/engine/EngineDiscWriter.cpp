#include "engine/EngineDiscWriter.h"

#include "engine/AudioErrors.h"
#include "engine/DriveTable.h"
#include "engine/ImageRecorder.h"
#include "engine/LibburnBackend.h"

#include <cerrno>

namespace {

constexpr int kMaximumSpeed = 65535;

} // namespace

EngineDiscWriter::EngineDiscWriter(QObject* parent)
    : EngineDiscWriter(std::make_unique<LibburnBackend>(), parent)
{
}

EngineDiscWriter::EngineDiscWriter(std::unique_ptr<BurnBackend> physicalBackend, QObject* parent)
    : DiscWriter(parent)
    , m_physical(std::move(physicalBackend))
    , m_recorder(std::make_unique<ImageRecorder>())
{
}

EngineDiscWriter::~EngineDiscWriter()
{
    Close();
}

std::optional<DriveInfo> EngineDiscWriter::writer(const QString& driveLetter)
{
    if (driveLetter.isEmpty())
        return std::nullopt;
    const auto drive = DriveTable::load().find(driveLetter.at(0));
    if (!drive || !drive->writes)
        return std::nullopt;
    return drive;
}

BurnBackend& EngineDiscWriter::backendFor(const DriveInfo& drive)
{
    return drive.kind == DriveInfo::Kind::Recorder ? *m_recorder : *m_physical;
}

void EngineDiscWriter::GetDrives(QStringList& drives)
{
    for (const DriveInfo& drive : DriveTable::load().writers())
        drives.append(drive.displayText());
}

void EngineDiscWriter::GetWriteSpeeds(QList<int>& speeds, const QString& driveLetter)
{
    if (const auto drive = writer(driveLetter))
        speeds.append(backendFor(*drive).writeSpeeds(drive->path));
}

void EngineDiscWriter::AddTrackFile(const QString& wavPath)
{
    m_tracks.append(wavPath);
}

void EngineDiscWriter::ClearTracks()
{
    m_tracks.clear();
}

QString EngineDiscWriter::CheckMedia(const QString& driveLetter)
{
    const auto drive = writer(driveLetter);
    if (!drive)
        return QString("There is no writing drive %1:.").arg(driveLetter.left(1).toUpper());
    return backendFor(*drive).mediaStatus(drive->path);
}

void EngineDiscWriter::Burn(const QString& driveLetter, int speedKBps)
{
    if (m_closed)
        return;
    if (m_job) {
        failLater({kErrBusy, QStringLiteral("A disc is being written already.")});
        return;
    }
    const auto drive = writer(driveLetter);
    if (!drive) {
        failLater({ENODEV, QString("There is no writing drive %1:.").arg(driveLetter.left(1).toUpper())});
        return;
    }
    if (m_tracks.isEmpty()) {
        failLater({EINVAL, QStringLiteral("There are no tracks to write.")});
        return;
    }
    const int speed = speedKBps == kMaximumSpeed || speedKBps < 0 ? 0 : speedKBps;
    const quint64 id = ++m_jobId;
    auto current = [this, id] { return !m_closed && id == m_jobId; };

    BurnCallbacks callbacks;
    callbacks.started = [this, current] {
        post([this, current] {
            if (current())
                emit BurnStarted();
        });
    };
    callbacks.progress = [this, current](int percent, int track) {
        post([this, current, percent, track] {
            if (current())
                emit BurnProgress(percent, track);
        });
    };
    callbacks.closingTrack = [this, current](int track) {
        post([this, current, track] {
            if (current())
                emit ClosingTrack(track);
        });
    };
    callbacks.closingSession = [this, current] {
        post([this, current] {
            if (current())
                emit ClosingSession();
        });
    };
    auto finished = [this, current](const ComponentError& error) {
        post([this, current, error] {
            if (!current())
                return;
            // The worker's last act was posting this; let it end so that a
            // handler can start the next copy at once.
            if (m_job) {
                m_job->wait();
                m_job.reset();
            }
            if (error.failed())
                emit BurnError(error.number, error.text);
            else
                emit BurnFinished();
        });
    };
    m_job = std::make_unique<BurnJob>(
        backendFor(*drive), drive->path, m_tracks, speed, std::move(callbacks), std::move(finished));
    m_job->start();
}

void EngineDiscWriter::post(std::function<void()> event)
{
    QMetaObject::invokeMethod(this, std::move(event), Qt::QueuedConnection);
}

void EngineDiscWriter::failLater(const ComponentError& error)
{
    post([this, error] {
        if (!m_closed)
            emit BurnError(error.number, error.text);
    });
}

void EngineDiscWriter::StopBurn()
{
    if (m_job)
        m_job->stop();
}

int EngineDiscWriter::Eject(const QString& driveLetter)
{
    const auto drive = writer(driveLetter);
    if (!drive)
        return ENODEV;
    // Test runs and demos must never open a real tray.
    if (qEnvironmentVariableIsSet("TARVELL_NO_EJECT"))
        return 0;
    return backendFor(*drive).eject(drive->path);
}

void EngineDiscWriter::Close()
{
    m_closed = true;
    m_job.reset();
}
