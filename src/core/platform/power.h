#pragma once

#include <memory>

// Powers the computer off at the end of a batch when the user asked for it. Behind an
// interface so tests substitute a recorder and never touch the machine.
class PowerControl {
public:
    virtual ~PowerControl() = default;
    // Asks the system to power off now, without waiting for other programs; true when the
    // request was accepted.
    virtual bool powerOff() = 0;
};

// The real power-off of this operating system.
std::unique_ptr<PowerControl> createSystemPowerControl();
