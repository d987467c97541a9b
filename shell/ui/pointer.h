#pragma once
// The mouse pointer: the hourglass while a long command runs, the normal arrow afterwards.
// Setting it is not counted: one call of SetNormalPointer restores the arrow whatever came before.

namespace ostrel {

void SetBusyPointer();
void SetNormalPointer();
bool PointerIsBusy();

}  // namespace ostrel
