#pragma once

/** Both deliverables link the kit's effect-plug-in shell although neither creates it.
    Their link names this symbol as undefined, which keeps the shell's objects (its
    processor, and through it the board, the screens, the framed editor and the track
    analysis) in the program.
*/
extern "C" const void* morvelKitShellAnchor();
