#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/LayerCache.h"

#include <functional>
#include <memory>

namespace skerrow
{
class Processor;
}

namespace skerrow::ui
{

/** The BOARD page: knobs and faders that the user places freely, each bound to one
    float parameter and playable from a MIDI keyboard's controllers.

    The layout lives in the Processor's BOARD tree, one ITEM per control. Three modes:
    play (the controls work), ARRANGE (controls are dragged on a 10 px grid, and a
    right-click menu changes the parameter or colour or removes the control) and
    MIDI LEARN (a click makes a control's parameter the learn target).
*/
class BoardTab  : public juce::Component,
                  public OpaqueCover,
                  private juce::Timer
{
public:
    //==============================================================================
    /** One placed control: its ITEM, and the Knob or Fader filling it. */
    class Item  : public juce::Component
    {
    public:
        Item (juce::ValueTree itemTree, std::unique_ptr<juce::Component> control);
        ~Item() override;

        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void paintOverChildren (juce::Graphics&) override;
        void resized() override;

        juce::ValueTree itemTree;
        std::unique_ptr<juce::Component> control;
        juce::ComponentDragger dragger;

        std::function<void (Item&)> onMenu, onMoved;
        std::function<bool()> isArrange, isLearn;
        std::function<void()> onLearnPick;
        std::function<juce::String()> getLabel;

        /** True while itemTree is still part of the Processor's board: a loaded
            state replaces the tree, and a stale item must not write into the old one.
        */
        std::function<bool()> isAttached;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Item)
    };

    //==============================================================================
    explicit BoardTab (Processor& p);
    ~BoardTab() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void visibilityChanged() override;

    /** Recreates every control from the processor's BOARD tree. */
    void rebuild();

    /** Appends a new ITEM, rebuilds and switches ARRANGE on so it can be moved at once. */
    void addItem (const juce::String& type, const juce::String& paramId);

    /** Where + KNOB and + FADER put a control of this size (page coordinates, on the
        10 px grid): the usual place when it is free, else the nearest free place
        along its row and the rows around it.
    */
    juce::Point<int> freePlaceFor (juce::Rectangle<int> size) const;

    /** The right-click menu of an item: "Controls...", "Colour", "Remove". The ids of
        the "Controls..." entries, whose item ids count from 1, go into ids.
    */
    juce::PopupMenu makeItemMenu (const juce::ValueTree& item, juce::StringArray& ids) const;
    void showItemMenu (Item& item);

    /** Applies a menu choice to an ITEM, then rebuilds one message-loop turn later
        (the item that opened the menu must not be deleted inside its own callback).
    */
    void applyMenuResult (int result, juce::ValueTree item, const juce::StringArray& ids);

    void repaintAll();
    void updateItemInterception();

    /** "move a knob..." for the learn target, "CC n" for a mapped parameter, else empty. */
    juce::String itemLabel (const juce::String& paramId) const;

    void learnClicked();
    void arrangeClicked();
    void tieCcClicked();
    void resetClicked();
    void pickLearnTarget (const juce::String& paramId);

    /** The bounds an ITEM is shown at: its stored geometry limited to the panel, so
        that a corrupt state or pack cannot put a control out of reach (the tree keeps
        what it had).
    */
    static juce::Rectangle<int> placedBounds (const juce::ValueTree& item, int pageWidth);

    /** A dragged position cut to the 10 px grid and kept inside the panel. */
    static juce::Point<int> snappedPosition (juce::Point<int> dragged, juce::Rectangle<int> itemSize, int pageWidth);

    /** One timer tick (public so tests can step the page). */
    void tick()                                     { timerCallback(); }
    int getTickIntervalMs() const noexcept          { return getTimerInterval(); }

    int getNumItems() const noexcept                { return items.size(); }
    Item* getItem (int index) const noexcept        { return items[index]; }
    int getShownCc() const noexcept                 { return shownCc; }
    int getShownCcValue() const noexcept            { return shownCcValue; }

    /** The monitor line of the last controller message. */
    static juce::Rectangle<int> monitorArea()       { return { 680, 26, 300, 20 }; }
    int getNumStaticRenders() const noexcept        { return staticLayer.getNumRenders(); }

    /** Where the page's panel card hides the editor's background. */
    juce::RectangleList<int> getOpaqueCover() const override    { return staticLayer.getOpaqueArea(); }

    static constexpr int pageWidth = 1000;
    static constexpr int boardTop = 50;             // ITEM y is measured from here
    static constexpr int timerIntervalMs = 100;

    juce::TextButton arrangeButton { "ARRANGE" }, addKnobButton { "+ KNOB" }, addFaderButton { "+ FADER" },
                     resetButton { "RESET" }, learnButton { "MIDI LEARN" }, tieCcButton { "CC 21-28" };

private:
    void timerCallback() override;
    void rebuildAsync();
    void endLearning();
    bool isOnBoard (const juce::ValueTree& item) const;
    void paintStaticLayer (juce::Graphics&);

    Processor& processor;
    juce::OwnedArray<Item> items;
    int shownCc = -1;
    int shownCcValue = 0;
    int shownGeneration = -1;
    LayerCache staticLayer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BoardTab)
};

} // namespace skerrow::ui
