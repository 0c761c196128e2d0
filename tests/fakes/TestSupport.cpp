#include "fakes/TestSupport.h"

#include <QDir>

ScratchHome::ScratchHome()
{
    QDir root(m_dir.path());
    root.mkpath("home");
    root.mkpath("config/tarvell");
    root.mkpath("data");
    root.mkpath("runtime");
    qputenv("TARVELL_HOME", programFolder().toUtf8());
    qputenv("TARVELL_HIVE", hivePath().toUtf8());
    qputenv("XDG_CONFIG_HOME", (m_dir.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (m_dir.path() + "/data").toUtf8());
    qputenv("XDG_RUNTIME_DIR", (m_dir.path() + "/runtime").toUtf8());
}
