#include "WaylandInput.h"

bool
WaylandInput::Launch(int width, int height)
{
	if (!Start({helper_path("wayland_input"),
			std::to_string(width) + "x" + std::to_string(height)}))
		return false;
	// headless sway draws the pointer into the output's pixels: it starts
	// in a corner, out of the way of the windows sway centres.
	return NextLine() == "ready" && MoveTo(width - 1, height - 1);
}


bool
WaylandInput::Command(const std::string& command)
{
	return WriteLine(command) && NextLine() == "ok";
}


bool
WaylandInput::MoveTo(int x, int y)
{
	return Command("move " + std::to_string(x) + " " + std::to_string(y));
}


bool
WaylandInput::Click(int x, int y)
{
	return MoveTo(x, y) && Command("press") && Command("release");
}


bool
WaylandInput::Key(const std::string& name, const std::string& modifier)
{
	return Command("key " + name + (modifier.empty() ? "" : " " + modifier));
}
