/*
 * Exposes the address of a table of shell functions; the references in the table oblige the linker
 * to bring in the objects that define them.
 */
#include "KitShellAnchor.h"

#include "FramedEditor.h"
#include "MorvelBoard.h"
#include "MorvelProcessor.h"
#include "TrackAnalysis.h"

namespace
{
    struct ShellEntryPoints
    {
        std::unique_ptr<morvel::FramedEditor> (*makeEditor) (morvel::MorvelProcessor&);
        morvel::TrackAnalysis (*analyse) (const float*, const float*, int, double);
        morvel::BoardLayout (*layout) (const morvel::ProductInfo&);
        void (morvel::MorvelProcessor::*toggleScan)();
    };

    // Nothing here calls through these pointers; taking the addresses is what creates the
    // references.
    const ShellEntryPoints entryPoints { morvel::makeMorvelEditor, morvel::analyseTrack,
                                         morvel::computeBoardLayout, &morvel::MorvelProcessor::toggleTwindleListening };
}

extern "C" const void* morvelKitShellAnchor()
{
    return &entryPoints;
}
