// The time that passed between two clock times, as the listing statistics show it.
#pragma once

#include <string>
#include <string_view>

namespace acdir {

// start and end in the clockTime form ("hh:mm:ss"); returns "hh:mm:ss". An end earlier in the
// day than the start counts as the next day (the run crossed midnight).
std::string elapsedText(std::string_view start, std::string_view end);

}  // namespace acdir
