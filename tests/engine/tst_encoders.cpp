#include "AudioTestSupport.h"

#include "engine/AudioErrors.h"
#include "engine/EncoderFactory.h"
#include "engine/WavEncoder.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace audiotest;

namespace {
const PcmFormat kDisc{44100, 2, 16};

EncoderSettings wavSettings(int rate, int bits, int channels)
{
    EncoderSettings s;
    s.OutputFormat = kFormatWav;
    s.ApplyWavFormat = true;
    s.SampleRate = rate;
    s.BitsPerSample = bits;
    s.Channels = channels;
    return s;
}
} // namespace

class TestEncoders : public QObject {
    Q_OBJECT

private slots:
    void wavOptions_data();
    void wavOptions();
    void wavKeepsInputBitExact_data();
    void wavKeepsInputBitExact();
    void wavCarriesTags();
    void wavRefusesImpossibleFormats_data();
    void wavRefusesImpossibleFormats();

private:
    QTemporaryDir m_dir;
};

void TestEncoders::wavOptions_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("channels");
    QTest::addColumn<QString>("codec");
    QTest::newRow("44100 16 stereo") << 44100 << 16 << 2 << "pcm_s16le";
    QTest::newRow("44100 8 mono") << 44100 << 8 << 1 << "pcm_u8";
    QTest::newRow("22050 16 mono") << 22050 << 16 << 1 << "pcm_s16le";
    QTest::newRow("11025 8 stereo") << 11025 << 8 << 2 << "pcm_u8";
    QTest::newRow("8000 16 stereo") << 8000 << 16 << 2 << "pcm_s16le";
}

// The disc's audio converted to every choice of the WAV panel.
void TestEncoders::wavOptions()
{
    QFETCH(int, rate);
    QFETCH(int, bits);
    QFETCH(int, channels);
    QFETCH(QString, codec);
    ComponentError error;
    auto encoder = EncoderFactory::create(wavSettings(rate, bits, channels), &error);
    QVERIFY2(encoder, qPrintable(error.text));
    const QString path = m_dir.filePath(QString("opt-%1-%2-%3.wav").arg(rate).arg(bits).arg(channels));
    QVERIFY(!encode(*encoder, path, kDisc, makeSignal(kDisc, 3.0)).failed());

    const Probe p = probe(path);
    QVERIFY(p.ok);
    QCOMPARE(p.codec, codec);
    QCOMPARE(p.sampleRate, rate);
    QCOMPARE(p.channels, channels);
    QVERIFY2(std::abs(p.seconds - 3.0) < 0.002, qPrintable(QString::number(p.seconds)));
    // Not silence: the converter carried the signal over.
    const QByteArray pcm = decodeRaw(path, "s16le");
    int peak = 0;
    for (qsizetype i = 0; i + 1 < pcm.size(); i += 2)
        peak = std::max(peak, std::abs(int(qint16(quint8(pcm[i]) | (quint8(pcm[i + 1]) << 8)))));
    QVERIFY2(peak > 10000, qPrintable(QString::number(peak)));
}

void TestEncoders::wavKeepsInputBitExact_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("bits");
    QTest::addColumn<QString>("raw");
    QTest::newRow("disc audio") << 44100 << 2 << 16 << "s16le";
    QTest::newRow("8-bit mono, odd length") << 11025 << 1 << 8 << "u8";
    QTest::newRow("24-bit") << 48000 << 2 << 24 << "s24le";
    QTest::newRow("float") << 96000 << 2 << 32 << "f32le";
}

// Without a requested format the input's own format is written unchanged.
void TestEncoders::wavKeepsInputBitExact()
{
    QFETCH(int, rate);
    QFETCH(int, channels);
    QFETCH(int, bits);
    QFETCH(QString, raw);
    const PcmFormat format{rate, channels, bits};
    const QByteArray pcm = makeSignal(format, 1.00003);
    EncoderSettings settings;
    settings.OutputFormat = kFormatWav;
    settings.ApplyWavFormat = false;
    auto encoder = EncoderFactory::create(settings, nullptr);
    QVERIFY(encoder);
    const QString path = m_dir.filePath(QString("exact-%1.wav").arg(raw));
    QVERIFY(!encode(*encoder, path, format, pcm).failed());
    int rc = -1;
    const QByteArray back = decodeRaw(path, raw, &rc);
    QCOMPARE(rc, 0);
    QCOMPARE(back.size(), pcm.size());
    QVERIFY(back == pcm);
    QCOMPARE(probe(path).sampleRate, rate);
}

void TestEncoders::wavCarriesTags()
{
    WavEncoder encoder;
    const QString path = m_dir.filePath("tags.wav");
    const AudioTags tags{QStringLiteral("Für Elise – Teil 1"), QStringLiteral("Ensemble Ö"), QStringLiteral("Album"), 7};
    QVERIFY(!encode(encoder, path, kDisc, makeSignal(kDisc, 0.5), tags).failed());
    const Probe p = probe(path);
    QVERIFY(p.ok);
    QCOMPARE(p.tags["title"].toString(), tags.title);
    QCOMPARE(p.tags["artist"].toString(), tags.artist);
    QCOMPARE(p.tags["album"].toString(), tags.album);
    QCOMPARE(p.tags["track"].toString(), QString("7"));
    // The audio behind the tags is still exact.
    QVERIFY(decodeRaw(path, "s16le") == makeSignal(kDisc, 0.5));
}

void TestEncoders::wavRefusesImpossibleFormats_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("channels");
    QTest::newRow("12 bits") << 44100 << 12 << 2;
    QTest::newRow("no channels") << 44100 << 16 << 0;
    QTest::newRow("zero rate") << 0 << 16 << 2;
    QTest::newRow("unset combo") << -1 << 16 << 2;
}

void TestEncoders::wavRefusesImpossibleFormats()
{
    QFETCH(int, rate);
    QFETCH(int, bits);
    QFETCH(int, channels);
    ComponentError error;
    auto encoder = EncoderFactory::create(wavSettings(rate, bits, channels), &error);
    QVERIFY(!encoder);
    QCOMPARE(error.number, kErrBadSettings);
    QVERIFY(error.text.startsWith("WAV files cannot be written"));
}

QTEST_GUILESS_MAIN(TestEncoders)
#include "tst_encoders.moc"
