// The host's speaker is silent and its delays do not wait, so tests run at
// full speed; what it is told goes to the seam, where tests read it back.
#include <string>

#include "platform/host/host_seams.h"
#include "platform/speaker.h"

void SpeakerOn(uint16_t hertz) { HostNoteSpeaker("on " + std::to_string(hertz)); }
void SpeakerOff() { HostNoteSpeaker("off"); }
void DelayMilliseconds(uint16_t milliseconds) { HostNoteSpeaker("delay " + std::to_string(milliseconds)); }
