// The PC speaker and a short wait: the editor's beep and the picture's
// closing click are a tone switched on, a delay, and the tone switched off.
#pragma once
#include <stdint.h>

// Programs the timer's channel 2 for the frequency and connects it to the
// speaker. Frequencies below 19 Hz are played as 19 Hz (the divisor is 16 bits).
void SpeakerOn(uint16_t hertz);
void SpeakerOff();
// Waits at least the given time; 0 returns at once.
void DelayMilliseconds(uint16_t milliseconds);
