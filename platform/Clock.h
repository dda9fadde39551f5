#pragma once

#include <ctime>
#include <functional>

// The wall clock the program shows. Tests replace the source to get a known time; an
// empty source puts the system clock back.
std::time_t ClockNow();
void SetClockSource(std::function<std::time_t()> source);
