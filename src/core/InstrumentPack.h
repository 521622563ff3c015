#pragma once

#include <juce_core/juce_core.h>

namespace skerrow
{

/** The "Station Sounds" folder in the product's application data folder, created
    with its parents when missing; an invalid File when there is no such folder.
*/
juce::File stationSoundsFolder();

/** An instrument's name as a pack folder name (without ".skerrow"): trimmed, made
    legal for a file name on Windows and Linux alike, cut to 60 characters.
    Empty when nothing legal is left.
*/
juce::String packFolderName (const juce::String& name);

/** A file name that is legal on Windows and Linux alike: no path separators,
    control characters or characters Windows refuses, no trailing dots or spaces,
    no device name such as CON or COM1 as its stem; "sample" when nothing is left.
*/
juce::String legalSampleFileName (const juce::String& fileName);

/** True when both are readable regular files with the same bytes. */
bool filesHaveSameContent (const juce::File& a, const juce::File& b);

/** The copy of source inside a pack's samples folder: the legal form of its name,
    or, when a file of that name in any letter case already lies there with other
    content, the first free numbered name "name (2).ext", "name (3).ext", ...
    compared without regard to case. An existing file with the same content is reused.
*/
juce::File packSampleTarget (const juce::File& samplesFolder, const juce::File& source);

/** True when the file, its links resolved, is a regular file whose real path lies
    inside the pack folder's real path (at any depth).
*/
bool isFileInsidePack (const juce::File& file, const juce::File& packFolder);

} // namespace skerrow
