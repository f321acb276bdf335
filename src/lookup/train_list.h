// The list of trains between the two stations on the travel date, fetched each time
// the list of 车次组合框 is about to drop down.
#pragma once

// Asks the service for the trains between the texts of 发站组合框 and 到站组合框 on
// the travel date and refills the list of 车次组合框 with the entries of the reply,
// once the reply is there. It is the handler of the box's list-about-to-drop-down
// event (whose pointer values it ignores) and may also be called without arguments.
void LoadTrainList(int x = 0, int y = 0, int keys = 0);
