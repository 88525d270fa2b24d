// The host's speaker is silent: it records what was played, and delays do
// not wait, so tests run at full speed.
#include <string>

#include "platform/host/doubles/host_test_hooks.h"
#include "platform/speaker.h"

namespace {

std::vector<std::string> events;

}  // namespace

void HostResetSpeaker() { events.clear(); }
const std::vector<std::string>& HostSpeakerEvents() { return events; }

void SpeakerOn(uint16_t hertz) { events.push_back("on " + std::to_string(hertz)); }
void SpeakerOff() { events.push_back("off"); }
void DelayMilliseconds(uint16_t milliseconds) { events.push_back("delay " + std::to_string(milliseconds)); }
