#include "BoardTab.h"

#include "core/Processor.h"
#include "editor/PaintHelpers.h"
#include "editor/Palette.h"
#include "editor/Widgets.h"
#include "kit/KitFonts.h"

#include <limits>

namespace skerrow::ui
{

namespace
{
    // The panel's inside, where controls may stand.
    constexpr int innerLeft = 16, innerTop = 56, innerBottom = 636, sideMargin = 16;
    // The smallest width and height shown, so an ITEM with a missing or zero size can still be
    // seen and grabbed.
    constexpr int minItemSize = 40;

    juce::String colourText (juce::Colour c)
    {
        // Eight hex digits with alpha first for an opaque colour, such as ffff0000 for pure red;
        // rebuild reads this text back with getHexValue32.
        return juce::String::toHexString ((int) c.getARGB());
    }
}

//==============================================================================
BoardTab::Item::Item (juce::ValueTree tree, std::unique_ptr<juce::Component> c)
    : itemTree (std::move (tree)), control (std::move (c))
{
    if (control != nullptr)
        addAndMakeVisible (*control);
}

BoardTab::Item::~Item() = default;

void BoardTab::Item::resized()
{
    if (control != nullptr)
        control->setBounds (getLocalBounds());
}

void BoardTab::Item::mouseDown (const juce::MouseEvent& e)
{
    // Learning comes before arranging. Clicks on the control arrive here only while
    // updateItemInterception has made it let them through.
    if (isLearn != nullptr && isLearn())
    {
        if (onLearnPick != nullptr)
            onLearnPick();

        return;
    }

    if (isArrange == nullptr || ! isArrange())
        return;

    if (e.mods.isRightButtonDown())
    {
        if (onMenu != nullptr)
            onMenu (*this);
    }
    else
    {
        dragger.startDraggingComponent (this, e);
    }
}

void BoardTab::Item::mouseDrag (const juce::MouseEvent& e)
{
    if (isArrange == nullptr || ! isArrange() || e.mods.isRightButtonDown())
        return;

    const auto before = getBounds();
    dragger.dragComponent (this, e, nullptr);
    setTopLeftPosition (snappedPosition (getPosition(), getLocalBounds(), getParentWidth()));

    // A move repaints the item's old and new bounds only; the focus ring the Editor
    // draws round a focused control reaches outside them and would leave a trail.
    if (auto* parent = getParentComponent(); parent != nullptr && getBounds() != before && hasKeyboardFocus (true))
    {
        parent->repaint (focusRingArea (before));
        parent->repaint (focusRingArea (getBounds()));
    }
}

void BoardTab::Item::mouseUp (const juce::MouseEvent&)
{
    if (isArrange == nullptr || ! isArrange())
        return;

    // The board can be replaced between mouse-down and mouse-up, before the timer has rebuilt the
    // items.
    if (isAttached != nullptr && ! isAttached())
        return;

    if (onMoved != nullptr)
        onMoved (*this);
}

void BoardTab::Item::paintOverChildren (juce::Graphics& g)
{
    const auto outline = getLocalBounds().toFloat().reduced (1.0f);
    const bool arranging = isArrange != nullptr && isArrange();
    const bool learning = isLearn != nullptr && isLearn();

    if (arranging)
    {
        // The cast picks the overload that takes alpha as 0 to 255; 0xB2 is about 70 %. The float
        // overload used below expects 0 to 1.
        g.setColour (Palette::yellow.withAlpha ((juce::uint8) 0xB2));
        g.drawRoundedRectangle (outline, 10.0f, 1.5f);
    }

    const auto label = getLabel != nullptr ? getLabel() : juce::String();
    // The learn target is recognised by the start of its label, so this test and the text in
    // itemLabel must change together.
    const bool isTarget = label.startsWith ("move");

    if (learning)
    {
        g.setColour (isTarget ? Palette::yellow.withAlpha (0.9f) : Palette::pink.withAlpha (0.5f));
        g.drawRoundedRectangle (outline, 10.0f, isTarget ? 3.0f : 1.5f);
    }

    if (label.isNotEmpty())
    {
        const auto font = morvel::boldFont (11.0f);
        // The pill is 12 px wider than its text but stays 4 px narrower than the item: a 60 px
        // fader gives it at most 56, and longer text is shortened with an ellipsis.
        const float width = juce::jmin (std::ceil (font.getStringWidthFloat (label)) + 12.0f, (float) getWidth() - 4.0f);
        const juce::Rectangle<float> pill (2.0f, 2.0f, width, 16.0f);

        g.setColour (isTarget ? Palette::yellow : Palette::well.withAlpha (0.85f));
        g.fillRoundedRectangle (pill, 8.0f);
        g.setColour (isTarget ? Palette::well : Palette::mint);
        g.setFont (font);
        g.drawText (label, pill, juce::Justification::centred, true);
    }
}

//==============================================================================
BoardTab::BoardTab (Processor& p)
    : processor (p)
{
    for (auto* b : { &arrangeButton, &addKnobButton, &addFaderButton, &resetButton, &learnButton, &tieCcButton })
        addAndMakeVisible (b);

    learnButton.setClickingTogglesState (true);
    learnButton.setColour (juce::TextButton::buttonColourId, Palette::pink);
    learnButton.setTooltip ("MIDI Learn: click a control, then move a knob or fader on your MIDI keyboard");
    learnButton.onClick = [this] { learnClicked(); };

    tieCcButton.setColour (juce::TextButton::buttonColourId, Palette::mint);
    tieCcButton.setTooltip ("Tie CC 21-28 (a Launchkey's eight knobs) to the first eight controls again");
    tieCcButton.onClick = [this] { tieCcClicked(); };

    startTimer (timerIntervalMs);

    arrangeButton.setClickingTogglesState (true);
    arrangeButton.setColour (juce::TextButton::buttonColourId, Palette::yellow);
    arrangeButton.onClick = [this] { arrangeClicked(); };

    addKnobButton.setColour (juce::TextButton::buttonColourId, Palette::pink);
    // A new control starts on a fixed parameter, which the user can change from its menu.
    addKnobButton.onClick = [this] { addItem ("knob", "glide"); };
    addFaderButton.setColour (juce::TextButton::buttonColourId, Palette::mint);
    addFaderButton.onClick = [this] { addItem ("fader", "synthVol"); };
    resetButton.setColour (juce::TextButton::buttonColourId, Palette::periwinkle);
    resetButton.onClick = [this] { resetClicked(); };

    // Also records the current board generation, so the timer does not rebuild again until the
    // board is replaced.
    rebuild();
}

BoardTab::~BoardTab()
{
    // The timer stops first so that no tick can meet a half-destroyed page. Ending the learn mode
    // clears the target in the Processor, which would otherwise still wait for a controller with
    // no page to show it.
    stopTimer();
    endLearning();
    items.clear();
}

//==============================================================================
juce::Rectangle<int> BoardTab::placedBounds (const juce::ValueTree& item, int width)
{
    // The inner jmax keeps the upper limit from falling below the lower one on a very narrow page,
    // as jlimit requires.
    const int maxWidth = juce::jmax (minItemSize, width - 2 * sideMargin);
    const int maxHeight = innerBottom - innerTop;

    // The size is limited first because the position limits depend on it. On a 1000 px page an
    // item 110 wide may have x from 16 to 874.
    const int w = juce::jlimit (minItemSize, maxWidth, (int) item["w"]);
    const int h = juce::jlimit (minItemSize, maxHeight, (int) item["h"]);
    const int x = juce::jlimit (innerLeft, juce::jmax (innerLeft, width - w - sideMargin), (int) item["x"]);
    // The sum is done in 64 bits, since a corrupt y near the largest int would overflow when
    // boardTop is added. A stored y of 380 becomes 430 on the page.
    const int y = (int) juce::jlimit ((juce::int64) innerTop, (juce::int64) (innerBottom - h),
                                      (juce::int64) (int) item["y"] + boardTop);
    return { x, y, w, h };
}

juce::Point<int> BoardTab::snappedPosition (juce::Point<int> dragged, juce::Rectangle<int> size, int width)
{
    // Division cuts towards zero, so 137 becomes 130. The panel's edges win over the grid: a y of
    // 58 is cut to 50 and then raised to 56, and the right and bottom limits need not be multiples
    // of 10 either.
    int x = dragged.x / 10 * 10;
    int y = dragged.y / 10 * 10;

    x = x < innerLeft ? innerLeft : juce::jmin (x, width - size.getWidth() - sideMargin);
    y = y < innerTop ? innerTop : juce::jmin (y, innerBottom - size.getHeight());
    return { x, y };
}

bool BoardTab::isOnBoard (const juce::ValueTree& item) const
{
    const auto board = processor.getBoard();
    // ValueTree equality means the same underlying node, not equal contents. The validity checks
    // matter because the parent of a removed item is invalid and would compare equal to an invalid
    // board.
    return board.isValid() && item.isValid() && item.getParent() == board;
}

//==============================================================================
void BoardTab::rebuild()
{
    items.clear();
    // Read before the tree, so a board replaced during this rebuild still differs from
    // shownGeneration and is picked up at the next tick.
    shownGeneration = processor.boardGeneration.load();

    const auto board = processor.getBoard();

    for (int i = 0; i < board.getNumChildren(); ++i)
    {
        auto itemTree = board.getChild (i);
        const auto paramId = itemTree["param"].toString();
        auto* param = processor.parameters.getParameter (paramId);

        // An ITEM whose parameter does not exist gets no control but stays in the tree, so items
        // may be shorter than the board and their indices need not match.
        if (param == nullptr)
            continue;

        const auto colour = juce::Colour ((juce::uint32) itemTree["colour"].toString().getHexValue32());
        const auto label = param->getName (20);

        std::unique_ptr<juce::Component> control;

        // Any type other than "fader", including a missing one, becomes a knob.
        if (itemTree["type"].toString() == "fader")
            control = std::make_unique<Fader> (processor.parameters, paramId, label, colour, true);
        else
            control = std::make_unique<Knob> (processor.parameters, paramId, label, colour);

        auto* item = items.add (new Item (itemTree, std::move (control)));
        addAndMakeVisible (item);
        item->setBounds (placedBounds (itemTree, pageWidth));

        item->onMenu = [this] (Item& it) { showItemMenu (it); };
        item->onMoved = [this] (Item& it)
        {
            // A host may save the state from another thread while the board changes.
            const juce::ScopedLock lock (processor.stateLock);
            it.itemTree.setProperty ("x", it.getX(), nullptr);
            // The inverse of placedBounds, which adds boardTop again.
            it.itemTree.setProperty ("y", it.getY() - boardTop, nullptr);
        };
        // The mode is asked for at each call, so switching it needs no rewiring. The parameter id
        // below is captured by value, though, which is why a parameter chosen in the menu needs a
        // rebuild.
        item->isArrange = [this] { return arrangeButton.getToggleState(); };
        item->isLearn = [this] { return learnButton.getToggleState(); };
        item->onLearnPick = [this, paramId] { pickLearnTarget (paramId); };
        item->getLabel = [this, paramId] { return itemLabel (paramId); };
        item->isAttached = [this, itemTree] { return isOnBoard (itemTree); };
    }

    // New controls take clicks by default; without this call a rebuild during ARRANGE or learning
    // would leave them playable.
    updateItemInterception();
}

void BoardTab::rebuildAsync()
{
    // The page may be closed before the message arrives; the SafePointer is then null and nothing
    // happens.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<BoardTab> (this)]
    {
        if (auto* page = safe.getComponent())
            page->rebuild();
    });
}

void BoardTab::addItem (const juce::String& type, const juce::String& paramId)
{
    auto board = processor.getBoard();

    if (! board.isValid())
        return;

    const bool fader = type == "fader";
    const juce::Rectangle<int> size (fader ? 60 : 110, fader ? 200 : 130);
    const auto place = freePlaceFor (size);

    juce::ValueTree item ("ITEM");
    item.setProperty ("type", type, nullptr);
    item.setProperty ("param", paramId, nullptr);
    item.setProperty ("x", place.x, nullptr);
    item.setProperty ("y", place.y - boardTop, nullptr);
    item.setProperty ("w", size.getWidth(), nullptr);
    item.setProperty ("h", size.getHeight(), nullptr);
    item.setProperty ("colour", colourText (accentColours[items.size() % 4]), nullptr);

    {
        const juce::ScopedLock lock (processor.stateLock);
        board.appendChild (item, nullptr);
    }

    rebuild();
    arrangeButton.setToggleState (true, juce::sendNotification);
}

juce::Point<int> BoardTab::freePlaceFor (juce::Rectangle<int> size) const
{
    const juce::Point<int> usual (40, 380 + boardTop);
    const int lastX = pageWidth - size.getWidth() - sideMargin;
    const int lastY = innerBottom - size.getHeight();

    const auto isFree = [this, size] (juce::Point<int> p)
    {
        const auto r = size.withPosition (p);

        // Kept 10 px clear of the others, as the default board's controls are.
        for (auto* item : items)
            if (item->getBounds().expanded (10).intersects (r))
                return false;

        return true;
    };

    // On the 10 px grid: along the usual row to the right, then the rows below and
    // above it, nearest first.
    for (int step = 0; step <= (innerBottom - innerTop) / 10; ++step)
    {
        for (const int y : { usual.y + 10 * step, usual.y - 10 * step })
        {
            if (y < innerTop || y > lastY || (step == 0 && y != usual.y))
                continue;

            for (int x = usual.x; x <= lastX; x += 10)
                if (isFree ({ x, y }))
                    return { x, y };

            if (step == 0)
                break;
        }
    }

    // A full board: the place down and right of the usual one, in 20 px steps, that
    // the fewest controls already stand on, so a new one never hides exactly under the last.
    auto best = usual;
    int fewest = std::numeric_limits<int>::max();

    for (auto p = usual; p.x <= lastX && p.y <= lastY; p += { 20, 20 })
    {
        int standing = 0;

        for (auto* item : items)
            standing += item->getPosition() == p ? 1 : 0;

        if (standing < fewest)
        {
            fewest = standing;
            best = p;
        }
    }

    return best;
}

//==============================================================================
juce::PopupMenu BoardTab::makeItemMenu (const juce::ValueTree& item, juce::StringArray& ids) const
{
    ids.clear();
    juce::PopupMenu controls;
    const auto current = item["param"].toString();

    for (auto* p : processor.getParameters())
    {
        if (auto* f = dynamic_cast<juce::AudioParameterFloat*> (p))
        {
            ids.add (f->getParameterID());
            controls.addItem (ids.size(), f->getName (40), true, f->getParameterID() == current);
        }
    }

    juce::PopupMenu colours;
    colours.addItem (1000, "Macaron Pink");
    colours.addItem (1001, "Mellow Yellow");
    colours.addItem (1002, "Periwinkle");
    colours.addItem (1003, "Mint");

    juce::PopupMenu menu;
    menu.setLookAndFeel (&getLookAndFeel());     // a menu without a target would take the framework's look
    menu.addSubMenu ("Controls...", controls);
    menu.addSubMenu ("Colour", colours);
    menu.addItem (2000, "Remove");
    return menu;
}

void BoardTab::showItemMenu (Item& item)
{
    juce::StringArray ids;
    auto menu = makeItemMenu (item.itemTree, ids);

    // The menu outlives this call, and a rebuild may delete the Item meanwhile. The callback
    // therefore holds the tree node, the id list as it was shown and a SafePointer to the page,
    // but no reference to the Item.
    menu.showMenuAsync (juce::PopupMenu::Options(),
                        [safe = juce::Component::SafePointer<BoardTab> (this), tree = item.itemTree, ids] (int result)
                        {
                            if (auto* page = safe.getComponent())
                                page->applyMenuResult (result, tree, ids);
                        });
}

void BoardTab::applyMenuResult (int result, juce::ValueTree item, const juce::StringArray& ids)
{
    if (result <= 0)
        return;

    // A state loaded while the menu was open has replaced the board: the choice
    // belonged to a control that is gone.
    if (! isOnBoard (item))
    {
        rebuildAsync();
        return;
    }

    // Held to the end of the function; rebuildAsync only posts a message, so the rebuild itself
    // does not run under this lock.
    const juce::ScopedLock lock (processor.stateLock);

    if (result == 2000)
        item.getParent().removeChild (item, nullptr);
    else if (result >= 1000 && result <= 1003)
        item.setProperty ("colour", colourText (accentColours[result - 1000]), nullptr);
    else if (result < 1000 && juce::isPositiveAndBelow (result - 1, ids.size()))
        item.setProperty ("param", ids[result - 1], nullptr);

    rebuildAsync();
}

//==============================================================================
void BoardTab::repaintAll()
{
    for (auto* item : items)
        item->repaint();

    repaint();
}

void BoardTab::updateItemInterception()
{
    const bool itemsTakeClicks = arrangeButton.getToggleState() || learnButton.getToggleState();

    // A control that lets clicks through passes them to its parent Item, which can then drag, open
    // the menu or pick a learn target.
    for (auto* item : items)
        if (item->control != nullptr)
            item->control->setInterceptsMouseClicks (! itemsTakeClicks, ! itemsTakeClicks);

    // The cached layer contains the help text and the dot grid, which both depend on the mode.
    staticLayer.invalidate();
    repaintAll();
}

juce::String BoardTab::itemLabel (const juce::String& paramId) const
{
    // Checked before the mapping, so a control that already has a CC still shows that it is
    // waiting for a new one.
    if (processor.getLearnTargetId() == paramId)
        return "move a knob...";

    const int cc = processor.getCcForParameter (paramId);
    return cc >= 0 ? "CC " + juce::String (cc) : juce::String();
}

void BoardTab::endLearning()
{
    // Sends no notification, so learnClicked does not run; a caller that keeps the page open must
    // call updateItemInterception itself.
    if (learnButton.getToggleState())
        learnButton.setToggleState (false, juce::dontSendNotification);

    processor.setLearnTarget ({});
}

void BoardTab::arrangeClicked()
{
    // Only one of the two modes may be on. When ARRANGE is switched off, a learn mode that has
    // just started is left alone.
    if (arrangeButton.getToggleState() && learnButton.getToggleState())
        endLearning();

    updateItemInterception();
}

void BoardTab::learnClicked()
{
    if (learnButton.getToggleState())
        arrangeButton.setToggleState (false, juce::sendNotification);
    else
        processor.setLearnTarget ({});

    updateItemInterception();
}

void BoardTab::tieCcClicked()
{
    processor.resetCcMapFromBoard();
    // A repaint is enough, because each item asks itemLabel for its CC number while painting.
    repaintAll();
}

void BoardTab::resetClicked()
{
    processor.ensureDefaultBoard();
    rebuild();
}

void BoardTab::pickLearnTarget (const juce::String& paramId)
{
    processor.setLearnTarget (paramId);
    repaintAll();
}

void BoardTab::visibilityChanged()
{
    // Leaving the page ends learning: a controller moved later must not bind to
    // a control the user no longer sees.
    if (! isVisible() && learnButton.getToggleState())
    {
        endLearning();
        updateItemInterception();
    }
}

//==============================================================================
void BoardTab::timerCallback()
{
    if (processor.boardGeneration.load() != shownGeneration)
        rebuild();

    const int cc = processor.lastCc.load();
    const int value = processor.lastCcValue.load();
    const bool mapChanged = processor.ccMapChanged.exchange (false);

    const bool monitorChanged = cc != shownCc || value != shownCcValue;
    shownCc = cc;
    shownCcValue = value;

    // A knob turning changes the monitor line only; the controls' labels change with
    // the map, and while learning with the learn target.
    if (mapChanged || learnButton.getToggleState())
        repaintAll();
    else if (monitorChanged)
        repaint (monitorArea());
}

//==============================================================================
void BoardTab::resized()
{
    arrangeButton.setBounds (14, 6, 120, 40);
    addKnobButton.setBounds (134, 6, 100, 40);
    addFaderButton.setBounds (234, 6, 100, 40);
    resetButton.setBounds (334, 6, 90, 40);
    learnButton.setBounds (424, 6, 130, 40);
    tieCcButton.setBounds (554, 6, 110, 40);
}

void BoardTab::paintStaticLayer (juce::Graphics& g)
{
    const bool arranging = arrangeButton.getToggleState();
    // The panel spans y 50 to 640. innerTop and innerBottom, 56 and 636, lie just inside it, so
    // the panel and those limits must be moved together.
    drawTovelPanel (g, { 14.0f, 50.0f, 972.0f, 590.0f }, {}, arranging ? Palette::yellow : Palette::periwinkle);

    if (arranging)
    {
        g.setColour (Palette::yellow.withAlpha ((juce::uint8) 0x14));

        // The dots are only a visual guide: they stand 20 px apart with rows starting at y 64,
        // while snappedPosition works in multiples of 10.
        for (int x = 30; x < 980; x += 20)
            for (int y = 64; y < 630; y += 20)
                g.fillEllipse ((float) x, (float) y, 2.0f, 2.0f);
    }

    const auto help = learnButton.getToggleState() ? "Click a control, then move a knob on your keyboard."
                    : arranging                    ? "Drag to move. Right-click: control, colour, remove."
                                                   : "Play mode. ARRANGE to move things.";
    g.setColour (Palette::lavenderGrey);
    g.setFont (morvel::boldFont (12.0f));
    g.drawFittedText (help, { 680, 4, 300, 24 }, juce::Justification::centredRight, 1);
}

void BoardTab::paint (juce::Graphics& g)
{
    staticLayer.draw (g, getLocalBounds(), [this] (juce::Graphics& lg) { paintStaticLayer (lg); }, this);

    g.setColour (Palette::lavenderGrey);
    g.setFont (morvel::boldFont (12.0f));
    g.drawText (shownCc < 0 ? juce::String ("MIDI in: plug in a keyboard (Launchkey 37 and others)")
                            : "MIDI in: CC " + juce::String (shownCc) + " = " + juce::String (shownCcValue),
                monitorArea(), juce::Justification::centredRight, true);
}

} // namespace skerrow::ui
