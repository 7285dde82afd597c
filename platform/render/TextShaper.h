#ifndef _RENDER_TEXT_SHAPER_H
#define _RENDER_TEXT_SHAPER_H

#include <SupportDefs.h>

#include <hb.h>

#include "render/FontEngine.h"

#include <memory>
#include <vector>

struct ShapedText;

// Lays out one line of text: decodes it, gives each character its
// bidirectional level (FriBidi; the paragraph's direction from the first
// strong character), its script and a font of the face's fallback chain,
// cuts the line into runs where any of them changes, shapes each run with
// HarfBuzz and puts the runs in the order they are drawn.
class TextShaper {
public:
	TextShaper(FontEngine& engine, int32 faceID, float size);

	std::shared_ptr<const ShapedText> Shape(const char* text, int32 length);

private:
	struct Run {
		int32 start;
		int32 end;
		int32 face;
		hb_script_t script;
		uint8 level;
	};

	void _Decode(const char* text, int32 length);
	void _ResolveLevels();
	void _ResolveScripts();
	void _PickFonts();
	int32 _FontFor(const std::vector<FontEngine::ChainFont>& chain,
		int32 character, int32 previous) const;
	void _SplitRuns();
	void _ShapeRuns();

	FontEngine& fEngine;
	int32 fFace;
	float fSize;
	std::vector<uint32> fCharacters;
	std::vector<uint8> fLevels;
	std::vector<hb_script_t> fScripts;
	std::vector<int32> fFaces;
	std::vector<Run> fRuns;
	std::shared_ptr<ShapedText> fResult;
};

#endif
