#pragma once
// The mouse pointer: the hourglass while a long command runs, the normal arrow afterwards.
// Setting it is not counted: one call of SetNormalPointer restores the arrow whatever came before.

namespace ostrel {

void SetBusyPointer();
void SetNormalPointer();
bool PointerIsBusy();

// The hourglass for as long as it lives, the arrow again however the command ends.
class BusyPointer {
  public:
    BusyPointer() { SetBusyPointer(); }
    ~BusyPointer() { SetNormalPointer(); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;
};

}  // namespace ostrel
