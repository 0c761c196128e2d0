#include "engine/EngineComponentFactory.h"

#include "engine/CdioDiscReader.h"
#include "engine/EngineDiscWriter.h"

std::unique_ptr<DiscReader> EngineComponentFactory::createDiscReader()
{
    return std::make_unique<CdioDiscReader>();
}

std::unique_ptr<DiscWriter> EngineComponentFactory::createDiscWriter()
{
    return std::make_unique<EngineDiscWriter>();
}

std::unique_ptr<FileTranscoder> EngineComponentFactory::createFileTranscoder()
{
    return nullptr;
}

std::unique_ptr<PreviewPlayback> EngineComponentFactory::createPreviewPlayback()
{
    return nullptr;
}
