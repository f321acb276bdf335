// What the window keeps of the trip between runs: the watched trains and the last form
// (in files beside the settings file), the stations used last, which an empty station
// box's list offers, and the button that swaps the two stations.
#pragma once

#include <string>
#include <vector>

#include "platform/gui_layout.h"

// Puts the watches and the form kept by the last run into the window just made: the
// watches whose travel day is not over, and the form with its day (today when it has
// passed). A kept file that cannot be taken gives one message each, on standard error at
// once and in the window with the settings' (KeptFileMessages).
void RestoreKeptTrip();
// The messages of RestoreKeptTrip, without "quenlor: ".
const std::vector<std::string>& KeptFileMessages();

// Writes the running watches into their file; the watch runner calls it whenever the user
// has changed what is watched.
void KeepWatches();
// Writes the form as the window holds it, and the stations used last, into their file, as
// the program's end does.
void KeepForm();
// Run after each query: when an answer not kept yet is shown, its stations become the ones
// used last and the form is kept.
void KeepAnsweredForm();

// 交换站按钮: the departure and the arrival station change places; the train picked for the
// pair is cleared, as any change of a station clears it.
void OnSwapStationsClicked(int x, int y, int keys);
// A station box's list is about to open: while the box is empty, the list offers the
// stations used last, newest first.
void OnStationListOpening(UnitId box);
