#include "engine/EncoderFactory.h"

#include "engine/AudioErrors.h"
#include "engine/WavEncoder.h"
#include "engine/WmaFormatTable.h"

namespace {
ComponentError unavailable(const QString& format)
{
    return {kErrFormatUnavailable, QStringLiteral("%1 encoding is not available").arg(format)};
}

std::unique_ptr<AudioEncoder> wavEncoder(const EncoderSettings& settings, ComponentError* error)
{
    if (!settings.ApplyWavFormat)
        return std::make_unique<WavEncoder>();
    if ((settings.BitsPerSample != 8 && settings.BitsPerSample != 16 && settings.BitsPerSample != 24)
        || settings.Channels < 1 || settings.Channels > 2 || settings.SampleRate < 8000 || settings.SampleRate > 192000) {
        *error = {kErrBadSettings, QStringLiteral("WAV files cannot be written with %1 Hz, %2 bits, %3 channels")
                                       .arg(settings.SampleRate).arg(settings.BitsPerSample).arg(settings.Channels)};
        return nullptr;
    }
    return std::make_unique<WavEncoder>(PcmFormat{settings.SampleRate, settings.Channels, settings.BitsPerSample});
}
} // namespace

std::unique_ptr<AudioEncoder> EncoderFactory::create(const EncoderSettings& settings, ComponentError* error)
{
    ComponentError ignored;
    if (!error)
        error = &ignored;
    *error = {};
    switch (settings.OutputFormat) {
    case kFormatWav:
        return wavEncoder(settings, error);
    case kFormatMp3:
        *error = unavailable(QStringLiteral("MP3"));
        return nullptr;
    case kFormatWma:
        *error = unavailable(QStringLiteral("WMA"));
        return nullptr;
    case kFormatOgg:
        *error = unavailable(QStringLiteral("OGG"));
        return nullptr;
    case kFormatApe:
        *error = unavailable(QStringLiteral("APE"));
        return nullptr;
    default:
        *error = {kErrBadSettings, QStringLiteral("Unknown output format %1").arg(settings.OutputFormat)};
        return nullptr;
    }
}

QStringList EncoderFactory::wmaCodecs()
{
    QStringList names;
    for (const WmaCodec& codec : WmaFormatTable::codecs())
        names << codec.name;
    return names;
}

QStringList EncoderFactory::wmaFormats(int codecIndex)
{
    QStringList names;
    for (const WmaFormat& format : WmaFormatTable::formats(codecIndex))
        names << format.name();
    return names;
}
