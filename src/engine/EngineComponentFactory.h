#pragma once

#include "components/ComponentFactory.h"

// Makes the real components: the libcdio reader, the disc writer, the
// transcoder and the preview player.
class EngineComponentFactory : public ComponentFactory {
public:
    std::unique_ptr<DiscReader> createDiscReader() override;
    std::unique_ptr<DiscWriter> createDiscWriter() override;
    std::unique_ptr<FileTranscoder> createFileTranscoder() override;
    std::unique_ptr<PreviewPlayback> createPreviewPlayback() override;
};
