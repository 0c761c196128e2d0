#include "winutil/ProgramFont.h"

#include <QApplication>
#include <QFontDatabase>
#include <QStringList>

#include <cmath>

namespace {
struct LoadedFamily {
    QString family;
    bool tahoma = false;
};

LoadedFamily loadFamily()
{
    LoadedFamily result;
    for (const char* file : {"tahoma.ttf", "tahomabd.ttf"}) {
        const int id = QFontDatabase::addApplicationFont(ProgramFont::fontDir() + '/' + file);
        const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
        if (!families.isEmpty() && result.family.isEmpty()) {
            result.family = families.first();
            result.tahoma = true;
        }
    }
    if (result.family.isEmpty())
        result.family = QApplication::font().family();
    return result;
}

const LoadedFamily& loaded()
{
    static const LoadedFamily family = loadFamily();
    return family;
}
} // namespace

QString ProgramFont::fontDir()
{
    const QString dir = qEnvironmentVariable("TARVELL_FONT_DIR");
    return dir.isEmpty() ? QStringLiteral("/usr/share/wine/fonts") : dir;
}

QString ProgramFont::family()
{
    return loaded().family;
}

bool ProgramFont::isTahoma()
{
    return loaded().tahoma;
}

QFont ProgramFont::font(double points, bool bold, bool underline)
{
    QFont f(family());
    f.setPixelSize(static_cast<int>(std::lround(points * 96.0 / 72.0)));
    f.setBold(bold);
    f.setUnderline(underline);
    return f;
}
