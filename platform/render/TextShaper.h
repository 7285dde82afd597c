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
	// Only the advance (1/64 pixel) of the same line, made without keeping
	// its glyphs.
	int32 Measure(const char* text, int32 length);

private:
	struct Run {
		int32 start;
		int32 end;
		int32 face;
		hb_script_t script;
		uint8 level;
	};

	int32 _Run(const char* text, int32 length);
	void _Decode(const char* text, int32 length);
	void _ResolveLevels();
	void _ResolveScripts();
	void _PickFonts();
	int32 _FontFor(const std::vector<FontEngine::ChainFont>& chain,
		int32 character, int32 previous) const;
	void _SplitRuns();
	int32 _ShapeRuns();

	// What a thread keeps between lines: its buffers, warm and of the
	// right size, and the last chain and HarfBuzz font it used.
	struct Scratch {
		Scratch();
		~Scratch();

		hb_buffer_t* buffer;
		std::vector<uint32> characters;
		std::vector<int32> starts;
		std::vector<uint8> levels;
		std::vector<hb_script_t> scripts;
		std::vector<int32> faces;
		std::vector<Run> runs;
		FontEngine* chainEngine = NULL;
		int32 chainFace = -1;
		const std::vector<FontEngine::ChainFont>* chain = NULL;
		FontEngine* fontEngine = NULL;
		int32 fontFace = -1;
		float fontSize = 0;
		hb_font_t* font = NULL;
	};
	static Scratch& _Scratch();
	const std::vector<FontEngine::ChainFont>& _Chain();
	hb_font_t* _ShapingFont(int32 face);

	FontEngine& fEngine;
	int32 fFace;
	float fSize;
	Scratch& fScratch;
	std::vector<uint32>& fCharacters;
	std::vector<uint8>& fLevels;
	std::vector<hb_script_t>& fScripts;
	std::vector<int32>& fFaces;
	std::vector<Run>& fRuns;
	ShapedText* fResult = NULL;
};

#endif
