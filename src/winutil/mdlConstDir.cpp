#include "winutil/mdlConstDir.h"

QString GetWindowsDir()
{
    return QStringLiteral("/usr/share");
}

QString GetWindowsMediaDir()
{
    return GetWindowsDir() + QStringLiteral("/sounds");
}
