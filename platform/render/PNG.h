#ifndef _RENDER_PNG_H
#define _RENDER_PNG_H

#include <SupportDefs.h>

#include "render/FrameBuffer.h"

// Writes the framebuffer as an 8-bit RGB PNG (alpha dropped: framebuffers
// are opaque). B_OK, or B_BAD_VALUE for an empty framebuffer, or an error
// of the file or of the encoder.
status_t WritePNG(const FrameBuffer& frameBuffer, const char* path);

// Reads any PNG into a framebuffer of its size (alpha kept in the pixels'
// top byte). Images larger than 16384 pixels a side are refused.
status_t ReadPNG(const char* path, FrameBuffer* frameBuffer);

#endif
