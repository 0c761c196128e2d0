#pragma once

#include <QString>
#include <QTemporaryDir>

// Gives a test its own program folder, hive and XDG folders inside a
// temporary directory, so nothing touches the user's real files.
class ScratchHome {
public:
    ScratchHome();
    QString path() const { return m_dir.path(); }
    QString programFolder() const { return m_dir.path() + "/home"; }
    QString hivePath() const { return m_dir.path() + "/config/tarvell/registry.reg"; }

private:
    QTemporaryDir m_dir;
};
