// SPDX-License-Identifier: GPL-3.0-or-later
// Disc copies of image drives into the image recorder: the copy read back is
// the same disc, and copies finishing at once never replace each other. The
// same files burned on a simulated CD recorder reach libburn as that disc.
#include "engine/ImageDisc.h"
#include "engine/ImageRecorder.h"
#include "engine/ImageSheetCases.h"
#include "engine/LibburnBackend.h"
#include "engine/RipJob.h"
#include "engine/TrackAudioSource.h"
#include "engine/WavTrackFile.h"
#include "fakes/TestSupport.h"
#include "fakes/libburn/FakeLibburn.h"

#include <QtTest>

#include <libburn/libburn.h>

#include <thread>

using namespace ImageSheetCases;

namespace {

BurnCallbacks quietCallbacks()
{
    BurnCallbacks callbacks;
    callbacks.started = [] {};
    callbacks.progress = [](int, int) {};
    callbacks.closingTrack = [](int) {};
    callbacks.closingSession = [] {};
    return callbacks;
}

// Rips every track as a disc copy does (WAV, the writer's own format) into
// the request; empty when all went well, else what failed.
QString ripForCopy(const QString& sheet, int trackCount, const QString& work, BurnRequest& request)
{
    for (int track = 1; track <= trackCount; ++track) {
        EncoderSettings settings;
        settings.OutputFormat = kFormatWav;
        settings.ApplyWavFormat = false;
        settings.OutputFile = QString("%1/%2.wav").arg(work).arg(track);
        ComponentError outcome;
        RipJob::Callbacks callbacks;
        callbacks.progress = [](int) {};
        callbacks.finished = [&outcome](RipJob::Outcome, const ComponentError& error) { outcome = error; };
        RipJob job(imageDrive(sheet), track, settings, callbacks);
        job.start();
        job.wait();
        if (outcome.failed())
            return "rip failed: " + outcome.text;
        ComponentError error;
        const auto wav = WavTrackFile::read(settings.OutputFile, &error);
        if (!wav)
            return "not a CD WAV file: " + error.text;
        request.tracks.append(*wav);
    }
    return {};
}

// Copies the disc into the image recorder; returns the sheet it wrote.
QString copyDisc(const QString& sheet, int trackCount, const QString& work, const QString& recorder)
{
    BurnRequest request;
    request.target = recorder;
    if (const QString problem = ripForCopy(sheet, trackCount, work, request); !problem.isEmpty())
        return problem;
    const QStringList before = QDir(recorder).entryList({"*.cue"});
    std::atomic_bool stop = false;
    if (const ComponentError error = ImageRecorder().burn(request, quietCallbacks(), stop); error.failed())
        return "burn failed: " + error.text;
    QStringList after = QDir(recorder).entryList({"*.cue"});
    for (const QString& name : before)
        after.removeOne(name);
    return after.size() == 1 ? recorder + "/" + after.first() : QString("%1 new sheets").arg(after.size());
}

// Everything of a disc that a faithful copy keeps, as text to compare. A
// cue sheet has no way to write a double quote inside a text; the copy
// writes a single one.
QStringList describe(const ImageDisc& disc)
{
    QStringList lines {"catalog " + disc.catalog};
    const QList<ImageText> fields {ImageText::Title, ImageText::Performer, ImageText::Songwriter, ImageText::Composer,
        ImageText::Arranger, ImageText::Message, ImageText::Genre};
    for (ImageText field : fields)
        lines << QString("disc text %1 %2").arg(int(field)).arg(disc.text.value(field));
    for (int i = 0; i < disc.tracks.size(); ++i) {
        const ImageTrack& track = disc.tracks[i];
        lines << QString("track %1 audio %2 pre %3 dcp %4 4ch %5 isrc %6 pregap %7 start %8 length %9")
                     .arg(track.number)
                     .arg(track.audio)
                     .arg(track.preEmphasis)
                     .arg(track.copyPermitted)
                     .arg(track.fourChannel)
                     .arg(track.isrc)
                     .arg(disc.pregapFrames(i) / 588)
                     .arg(disc.startSector(i))
                     .arg(disc.ripFrames(i) / 588);
        for (ImageText field : fields)
            lines << QString("track %1 text %2 %3").arg(track.number).arg(int(field)).arg(track.text.value(field));
        for (std::int64_t index : track.indexes)
            lines << QString("track %1 index at %2").arg(track.number).arg(index / 588);
    }
    return lines.replaceInStrings("\"", "'");
}

// The CD-Text a burned track (or the disc, track 0) carries, by pack type.
const QList<QPair<ImageText, int>> kTextPacks {{ImageText::Title, 0x80}, {ImageText::Performer, 0x81},
    {ImageText::Songwriter, 0x82}, {ImageText::Composer, 0x83}, {ImageText::Arranger, 0x84},
    {ImageText::Message, 0x85}, {ImageText::Genre, 0x87}};

// A case of the sheet fixtures; "t9 with flags" is cdrdao's sheet with
// pre-emphasis and four channels added to a track.
Case caseNamed(const QString& name)
{
    if (name != "t9 with flags")
        return cases().value(name);
    Case c = cases().value("TOC: SILENCE and START");
    c.change = [](QByteArray toc) {
        return toc.replace(
            "TRACK AUDIO\nNO COPY\nSTART 0:0:0", "TRACK AUDIO\nPRE_EMPHASIS\nFOUR_CHANNEL_AUDIO\nSTART 0:0:0");
    };
    return c;
}

QByteArray ripped(const QString& sheet, int track)
{
    ComponentError error;
    auto source = TrackAudioSource::open(imageDrive(sheet), track, &error);
    return source ? readTrack(*source) : error.text.toUtf8();
}

} // namespace

class TestImageCopy : public QObject {
    Q_OBJECT

private slots:
    void copiesReadBackAsTheSameDisc_data()
    {
        QTest::addColumn<QString>("name");
        for (const QString& name : cases().keys())
            QTest::newRow(qPrintable(name)) << name;
        QTest::newRow("flags, ISRC and CATALOG of a TOC") << "t9 with flags";
    }

    void copiesReadBackAsTheSameDisc()
    {
        QFETCH(QString, name);
        const Case c = caseNamed(name);
        ScratchHome home;
        QDir().mkpath(home.path() + "/source");
        QDir().mkpath(home.path() + "/work");
        const QString sheet = setUp(c, home.path() + "/source");
        ComponentError error;
        const auto source = ImageDisc::load(imageDrive(sheet), &error);
        QVERIFY2(source, qPrintable(error.text));

        const QString copy
            = copyDisc(sheet, int(source->tracks.size()), home.path() + "/work", home.path() + "/recorder");
        QVERIFY2(copy.endsWith(".cue"), qPrintable(copy));
        const auto copied = ImageDisc::load(imageDrive(copy), &error);
        QVERIFY2(copied, qPrintable(error.text));
        QCOMPARE(describe(*copied), describe(*source));
        for (int track = 1; track <= source->tracks.size(); ++track)
            QVERIFY2(ripped(copy, track) == ripped(sheet, track), qPrintable(QString("track %1 differs").arg(track)));
        // The hidden audio before the first track came along too.
        QCOMPARE(copied->framesOf(copied->tracks[0].pregap), source->framesOf(source->tracks[0].pregap));
    }

    // The same files burned on a simulated CD recorder: libburn is handed
    // the disc the recorder's copy holds, audio cut at the same sectors
    // (pre-gaps and hidden audio before INDEX 01), further indexes, ISRCs,
    // flags, the first track number and the catalog number; each CD-Text
    // field of the source is written or named in the job's log.
    void libburnCopiesCarryTheSameDisc_data() { copiesReadBackAsTheSameDisc_data(); }

    void libburnCopiesCarryTheSameDisc()
    {
        QFETCH(QString, name);
        ScratchHome home;
        QDir().mkpath(home.path() + "/source");
        QDir().mkpath(home.path() + "/work");
        const QString sheet = setUp(caseNamed(name), home.path() + "/source");
        ComponentError error;
        const auto source = ImageDisc::load(imageDrive(sheet), &error);
        QVERIFY2(source, qPrintable(error.text));
        BurnRequest request;
        const QString ripProblem = ripForCopy(sheet, int(source->tracks.size()), home.path() + "/work", request);
        QVERIFY2(ripProblem.isEmpty(), qPrintable(ripProblem));

        // The recorder's copy, read back as the same disc above, is the reference.
        request.target = home.path() + "/recorder";
        QDir().mkpath(request.target);
        std::atomic_bool stop = false;
        QVERIFY(!ImageRecorder().burn(request, quietCallbacks(), stop).failed());
        const QStringList bins = QDir(request.target).entryList({"*.bin"});
        QCOMPARE(bins.size(), 1);
        const QByteArray bin = readFile(request.target + "/" + bins.first());
        const auto copied = ImageDisc::load(
            imageDrive(request.target + "/" + QDir(request.target).entryList({"*.cue"}).first()), &error);
        QVERIFY2(copied, qPrintable(error.text));

        const std::string device = "/dev/fake-sr0";
        fakelibburn::reset();
        fakelibburn::Drive drive;
        drive.address = device;
        fakelibburn::addDrive(drive);
        request.target = QString::fromStdString(device);
        BurnCallbacks callbacks = quietCallbacks();
        QStringList log;
        callbacks.notice = [&log](const QString& text) { log << text; };
        const ComponentError burned = LibburnBackend().burn(request, callbacks, stop);
        QVERIFY2(!burned.failed(), qPrintable(burned.text));
        QCOMPARE(fakelibburn::burns().size(), std::size_t(1));
        const fakelibburn::Burn disc = fakelibburn::burns().front();

        QCOMPARE(disc.startTrack, copied->tracks.first().number);
        QCOMPARE(QString::fromStdString(disc.catalog), copied->catalog);
        QCOMPARE(disc.trackAudio.size(), std::size_t(copied->tracks.size()));
        qint64 offset = 0;
        for (int i = 0; i < copied->tracks.size(); ++i) {
            const ImageTrack& track = copied->tracks[i];
            const QString what = QString("track %1: ").arg(track.number);
            const auto lead = static_cast<unsigned>(copied->pregapFrames(i) / ImageDisc::kFramesPerSector);
            QCOMPARE(offset, (copied->startSector(i) - lead) * 2352);
            const std::string& audio = disc.trackAudio[std::size_t(i)];
            QVERIFY2(bin.mid(offset, qint64(audio.size())) == QByteArray::fromStdString(audio),
                qPrintable(what + "audio differs"));
            offset += qint64(audio.size());

            std::map<int, unsigned> indexes;
            if (lead > 0)
                indexes = {{0, 0}, {1, lead}};
            for (const std::int64_t frames : track.indexes) {
                indexes.emplace(1, 0);
                indexes.emplace(int(indexes.size()), lead + unsigned(frames / ImageDisc::kFramesPerSector));
            }
            QVERIFY2(disc.trackIndexes[std::size_t(i)] == indexes, qPrintable(what + "indexes differ"));
            QCOMPARE(QString::fromStdString(disc.trackIsrc[std::size_t(i)]), track.isrc);
            const int mode = disc.trackModes[std::size_t(i)];
            QCOMPARE(bool(mode & BURN_PREEMPHASIS), track.preEmphasis);
            QCOMPARE(bool(mode & BURN_COPY), track.copyPermitted);
            QCOMPARE(bool(mode & BURN_4CH), track.fourChannel);
            QVERIFY(mode & BURN_AUDIO);
        }
        QCOMPARE((offset + 2351) / 2352 * 2352, bin.size());

        auto checkText = [&](const QMap<ImageText, QString>& text, const std::map<int, std::string>& written,
                             const QString& where) {
            for (const auto& [field, pack] : kTextPacks) {
                const QString value = text.value(field);
                if (value.isEmpty())
                    continue;
                const auto it = written.find(pack);
                const bool onDisc = it != written.end() && QString::fromLatin1(it->second.c_str()) == value;
                const bool named = !log.filter(where).isEmpty();
                QVERIFY2(onDisc || named, qPrintable(QString("%1 text %2 \"%3\" lost").arg(where).arg(pack).arg(value)));
            }
        };
        checkText(source->text, disc.discText, "disc");
        for (int i = 0; i < source->tracks.size(); ++i)
            checkText(source->tracks[i].text, disc.trackText[std::size_t(i)], QString("track %1").arg(i + 1));
    }

    // Two copies finishing in the same second (two programs, or tarvellcmd
    // beside the window) get two names and two complete images.
    void copiesAtTheSameTimeKeepEachOther()
    {
        ScratchHome home;
        const Case c = cases().value("pre-gaps and hidden audio");
        QDir().mkpath(home.path() + "/source");
        const QString sheet = setUp(c, home.path() + "/source");
        const QString recorder = home.path() + "/recorder";
        QDir().mkpath(recorder);
        // Names from the current second on are taken already, as by a copy
        // that finished a moment ago.
        const QString taken = ImageRecorder::discName(1) + ".cue";
        writeFile(recorder + "/" + taken, "REM someone else's sheet\n");
        QString results[2];
        std::thread first([&] {
            QDir().mkpath(home.path() + "/a");
            results[0] = copyDisc(sheet, 2, home.path() + "/a", recorder);
        });
        std::thread second([&] {
            QDir().mkpath(home.path() + "/b");
            results[1] = copyDisc(sheet, 2, home.path() + "/b", recorder);
        });
        first.join();
        second.join();
        const QStringList sheets = QDir(recorder).entryList({"*.cue"});
        QCOMPARE(sheets.size(), 3);
        QCOMPARE(QDir(recorder).entryList({"*.bin"}).size(), 2);
        QCOMPARE(readFile(recorder + "/" + taken), QByteArray("REM someone else's sheet\n"));
        // Each copy names its sheet only when it alone finished; here both did.
        for (const QString& result : results)
            QVERIFY2(result.endsWith(".cue") || result == "2 new sheets", qPrintable(result));
        for (const QString& name : sheets) {
            if (name == taken)
                continue;
            for (int track = 1; track <= 2; ++track)
                QVERIFY2(ripped(recorder + "/" + name, track) == ripped(sheet, track), qPrintable(name));
        }
    }
};

QTEST_GUILESS_MAIN(TestImageCopy)
#include "tst_image_copy.moc"
