#pragma once
// The canvas's frame-rate meter.

// Frames per second of the last whole interval of at least one second; called once per drawn
// frame. It reads the total time of gBenchmarkTimer; the overload takes the time (seconds)
// from the caller. The previous rate (0 at first) until a second has passed.
float CalculateFrameRate();
float CalculateFrameRate(float now_seconds);
void reset_frame_rate_meter();  // counter, time and rate back to 0

// The last rate, printed by the canvas while the frame-rate preference is on.
extern float gFPS;
