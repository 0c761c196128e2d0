#include "fakes/FakeComponentFactory.h"

FakeComponentFactory& FakeComponentFactory::install()
{
    auto factory = std::make_unique<FakeComponentFactory>();
    FakeComponentFactory& installed = *factory;
    ComponentFactory::setInstance(std::move(factory));
    return installed;
}

std::unique_ptr<DiscReader> FakeComponentFactory::createDiscReader()
{
    auto reader = std::make_unique<FakeDiscReader>();
    reader->drives = readerDrives;
    if (onReaderCreated)
        onReaderCreated(*reader);
    lastDiscReader = reader.get();
    return reader;
}

// Without a fake of a kind the window gets no component of that kind, as it
// does when no factory is installed at all.
std::unique_ptr<DiscWriter> FakeComponentFactory::createDiscWriter()
{
    ++discWritersCreated;
#ifdef TARVELL_HAS_FAKE_DISC_WRITER
    auto writer = std::make_unique<FakeDiscWriter>();
    if (onWriterCreated)
        onWriterCreated(*writer);
    lastDiscWriter = writer.get();
    return writer;
#else
    return nullptr;
#endif
}

std::unique_ptr<FileTranscoder> FakeComponentFactory::createFileTranscoder()
{
    ++fileTranscodersCreated;
#ifdef TARVELL_HAS_FAKE_FILE_TRANSCODER
    auto transcoder = std::make_unique<FakeFileTranscoder>();
    if (onTranscoderCreated)
        onTranscoderCreated(*transcoder);
    lastFileTranscoder = transcoder.get();
    return transcoder;
#else
    return nullptr;
#endif
}

std::unique_ptr<PreviewPlayback> FakeComponentFactory::createPreviewPlayback()
{
    auto preview = std::make_unique<FakePreviewPlayback>();
    if (onPreviewCreated)
        onPreviewCreated(*preview);
    lastPreview = preview.get();
    return preview;
}
