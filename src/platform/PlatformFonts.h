#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace skerrow::platform
{

/** Makes the two system faces the product's text is written in ("Segoe UI Black", and
    "Segoe UI" in bold) resolve for every component of the process. Windows has them;
    elsewhere the faces built into the program stand in, through the default
    look-and-feel's typeface lookup, which is where JUCE resolves every font.
    Cheap to call repeatedly; message thread.
*/
void ensureSystemFonts();

/** True when "Segoe UI Black" and bold "Segoe UI" resolve to faces built into the program. */
bool hasEmbeddedSystemFonts();

} // namespace skerrow::platform
