// The list of trains between the two stations on the travel date, fetched each time
// the list of 车次组合框 is about to drop down.
#pragma once

// Asks the service for the trains between the texts of 发站组合框 and 到站组合框 on
// the travel date and refills the list of 车次组合框 with the entries of the reply,
// once the reply is there. It is the handler of the box's list-about-to-drop-down
// event (whose pointer values it ignores) and may also be called without arguments.
// The list starts with the entry "全部车次" when the reply names trains; the train picked
// before stays picked when the new list holds its entry.
void LoadTrainList(int x = 0, int y = 0, int keys = 0);

// Handler of a pick in 车次组合框: "全部车次" clears the pick, so that no train is sent.
void OnTrainPicked(int x = 0, int y = 0, int keys = 0);
// Clears the pick of 车次组合框: the handler of Delete and Backspace in the box, and of a
// change of either station, for which the train picked does not run.
void ClearTrainPick(int x = 0, int y = 0, int keys = 0);
