// Station-name suggestions for the two station boxes: typing two or more Latin
// letters fills the box's list with the matching station names of the service.
#pragma once

#include "platform/gui_layout.h"
#include "platform/text.h"

// True when `typed` is at least two bytes long and every byte is an ASCII letter,
// in either case: the only texts that are looked up.
bool IsStationLetters(const Text& typed);

// Looks the letters in the edit field of `box` up and puts the station names of the
// reply into the box's list, in the order of the reply. Any other text leaves the box
// as it is. The edit field keeps the text as typed. A reply that comes when the box's
// text has changed, or when a later run has filled the list, is dropped. A box has at most
// one request waiting: letters typed meanwhile give it up, and the waiting run asks for the
// box's newest text instead.
void SuggestStationNames(WindowId window, UnitId box);

// The handlers of the edit-content-changed events of 发站组合框 and 到站组合框.
void OnDepartureStationEdited(int x, int y, int keys);
void OnArrivalStationEdited(int x, int y, int keys);
