#include "engine/EngineComponentFactory.h"

#include "engine/CdioDiscReader.h"

std::unique_ptr<DiscReader> EngineComponentFactory::createDiscReader()
{
    return std::make_unique<CdioDiscReader>();
}

std::unique_ptr<DiscWriter> EngineComponentFactory::createDiscWriter()
{
    return nullptr;
}

std::unique_ptr<FileTranscoder> EngineComponentFactory::createFileTranscoder()
{
    return nullptr;
}

std::unique_ptr<PreviewPlayback> EngineComponentFactory::createPreviewPlayback()
{
    return nullptr;
}
