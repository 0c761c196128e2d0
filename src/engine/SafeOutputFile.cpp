#include "engine/SafeOutputFile.h"

#include "engine/AudioErrors.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The process umask, read without changing it (umask() would race with other threads).
mode_t currentUmask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("Umask:"))
                return static_cast<mode_t>(line.mid(6).trimmed().toUInt(nullptr, 8));
        }
    }
    return 022;
}

ComponentError writeFailure(int err, const QString& path)
{
    return systemError(err, QStringLiteral("Cannot write"), path);
}
} // namespace

SafeOutputFile::SafeOutputFile(QString targetPath)
    : m_target(std::move(targetPath))
{
}

SafeOutputFile::~SafeOutputFile()
{
    discard();
}

ComponentError SafeOutputFile::create()
{
    const QFileInfo target(m_target);
    if (m_target.isEmpty() || m_target.endsWith('/') || target.isDir())
        return writeFailure(EISDIR, m_target);
    const QString pattern = target.absolutePath() + "/." + target.fileName() + ".tarvell-XXXXXX";
    QByteArray name = QFile::encodeName(pattern);
    const int fd = ::mkstemp(name.data());
    if (fd < 0)
        return writeFailure(errno, m_target);
    // mkstemp makes the file private; give it the mode a new file normally gets,
    // or the mode of the file it replaces.
    struct stat old { };
    const mode_t mode
        = ::stat(QFile::encodeName(m_target).constData(), &old) == 0 ? (old.st_mode & 07777) : (0666 & ~currentUmask());
    ::fchmod(fd, mode);
    ::close(fd);
    m_temp = QFile::decodeName(name);
    m_live = true;
    return {};
}

ComponentError SafeOutputFile::commit()
{
    if (!m_live)
        return writeFailure(ENOENT, m_target);
    if (::rename(QFile::encodeName(m_temp).constData(), QFile::encodeName(m_target).constData()) != 0) {
        const int err = errno;
        discard();
        return writeFailure(err, m_target);
    }
    m_live = false;
    return {};
}

void SafeOutputFile::discard()
{
    if (m_live)
        ::unlink(QFile::encodeName(m_temp).constData());
    m_live = false;
}

ComponentError SafeOutputFile::describe(ComponentError error) const
{
    if (!m_temp.isEmpty())
        error.text.replace(m_temp, m_target);
    return error;
}
