#include "engine/EngineComponentFactory.h"

#include "engine/CdioDiscReader.h"
#include "engine/EngineDiscWriter.h"
#include "engine/EngineFileTranscoder.h"
#include "engine/EnginePreviewPlayback.h"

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
    return std::make_unique<EngineFileTranscoder>();
}

std::unique_ptr<PreviewPlayback> EngineComponentFactory::createPreviewPlayback()
{
    return std::make_unique<EnginePreviewPlayback>();
}
