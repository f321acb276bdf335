// The red notice scrolling over the tab strip, its timer, and its link.
#pragma once

// Tick of the banner timer: moves the label 5 pixels left, restarting it at the frame's
// right edge once it has left the frame.
void OnClockTick();
// Pointer moved over the banner label (label coordinates): pauses inside, runs outside.
void OnBannerMouseMove(int x, int y, int keys);
// Pointer moved over the banner frame (frame coordinates): pauses over the label, runs
// elsewhere.
void OnBannerFrameMouseMove(int x, int y, int keys);
// The pointer left the label, however it went: the banner runs.
void OnBannerMouseLeft(int x, int y, int keys);
// Left button released over the label: opens the maker's home page.
void OnBannerClicked(int x, int y, int keys);
