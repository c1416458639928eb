// Rows and columns: how they share space, place, hint, own and relayout.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "gui/layout/HLayout.h"
#include "gui/layout/LayoutItemAdapter.h"
#include "gui/layout/VLayout.h"

namespace {

// A position that no case expects, so an item still holding it was never given one.
const CPoint kNeverPlaced(-999, -999);

// An item that records what the layout does to it.
class Probe : public ILayoutItem {
public:
    // Hint and size are kept apart so that a case can tell which of the two the layout starts
    // from.
    Probe(CSize hint, CSize size) : m_hint(hint), m_size(size) {}
    explicit Probe(CSize hint = CSize()) : Probe(hint, hint) {}
    // Counts only when a counter was set; that counter must outlive the probe.
    ~Probe() override
    {
        if (m_deletions)
            ++*m_deletions;
    }

    // Counts every call, even one that repeats the present position, so a test can tell "not
    // touched" from "set to the same value". SetSize does likewise.
    void SetPosition(const CPoint& position) override
    {
        m_position = position;
        ++moves;
    }
    CPoint GetPosition() override { return m_position; }
    void SetSize(const CSize& size) override
    {
        m_size = size;
        ++resizes;
    }
    CSize GetSize() override { return m_size; }
    // Stays as constructed: resizing a probe never changes its hint.
    CSize GetSizeHint() override { return m_hint; }
    // Like a button: a change of visibility lays the parent out again.
    void SetVisible(bool visible) override
    {
        // Stored before the parent is told, because the relayout runs within Invalidate and has to
        // see the new state.
        m_visible = visible;
        if (m_pParent)
            m_pParent->Invalidate();
    }
    bool IsVisible() override { return m_visible; }

    void CountDeletionsIn(int* counter) { m_deletions = counter; }
    // Sets the flag alone, without the relayout that SetVisible causes.
    void Hide() { m_visible = false; }

    int moves = 0;
    int resizes = 0;

private:
    CSize m_hint;
    CSize m_size;
    CPoint m_position = kNeverPlaced;
    bool m_visible = true;
    int* m_deletions = nullptr;
};

// A row that counts its layouts.
class CountingRow : public CHLayout {
public:
    // Counts, then does the real work, so the items are still placed as in a plain row.
    void DoLayout() override
    {
        ++layouts;
        CHLayout::DoLayout();
    }
    int layouts = 0;
};

// One item of a table row: what it brings, then what the layout must have made of it. For a hidden
// item the expected position is kNeverPlaced and the expected size is the one it came with.
struct ItemCase {
    CSize hint;
    CSize size;  // before the layout
    LayoutParams params;
    bool visible;
    CPoint expectedPosition;
    CSize expectedSize;
};

// One layout with its items. `row` chooses between a row and a column, `size` is the whole layout
// including its margins, and `expectedHint` is read before any size is set.
struct LayoutCase {
    const char* name;
    bool row;
    CPoint position;
    CSize margins;
    CSize size;
    std::vector<ItemCase> items;
    CSize expectedHint;
};

// Weights of 0 mean no stretch in that direction, which is how items behave unless a case says
// otherwise.
LayoutParams Stretch(unsigned x, unsigned y = 0)
{
    LayoutParams p;
    p.stretchX = x;
    p.stretchY = y;
    return p;
}

// Alignment 0 is left or top, 1 centres, and 2 is right or bottom. The table uses alignY in rows
// and alignX in columns, that is, across the direction in which items follow one another.
LayoutParams Placed(int marginX, int marginY, int alignX, int alignY, unsigned stretchX = 0, unsigned stretchY = 0)
{
    LayoutParams p = Stretch(stretchX, stretchY);
    p.marginX = marginX;
    p.marginY = marginY;
    p.alignX = alignX;
    p.alignY = alignY;
    return p;
}

// In the cases below, stretched items start from their hint and the others from their size; what
// then remains is the surplus. Each share is rounded to the nearest pixel and capped at what is
// left: 5 over weights 1, 1 is 2.5 each, so the first takes 3 and the second 2. Rounding down can
// leave a pixel unused: 10 over three equal weights gives 3, 3 and 3.
const CSize k0(0, 0);

// clang-format off
const LayoutCase kLayoutCases[] = {
    {"two equal weights share 300 pixels", true, {0, 0}, k0, {300, 20}, {
        {{0, 10}, {0, 10}, Stretch(1), true, {0, 0}, {150, 10}},
        {{0, 10}, {0, 10}, Stretch(1), true, {150, 0}, {150, 10}}}, {0, 10}},
    {"surplus 5 over weights 1, 1: 3 and 2", true, {0, 0}, k0, {55, 10}, {
        {{20, 10}, {20, 10}, Stretch(1), true, {0, 0}, {23, 10}},
        {{30, 10}, {30, 10}, Stretch(1), true, {23, 0}, {32, 10}}}, {50, 10}},
    {"surplus 5 over weights 1, 1, 1: the third is capped", true, {0, 0}, k0, {35, 10}, {
        {{10, 10}, {10, 10}, Stretch(1), true, {0, 0}, {12, 10}},
        {{10, 10}, {10, 10}, Stretch(1), true, {12, 0}, {12, 10}},
        {{10, 10}, {10, 10}, Stretch(1), true, {24, 0}, {11, 10}}}, {30, 10}},
    {"surplus 10 over weights 1, 1, 1: one pixel left over", true, {0, 0}, k0, {40, 10}, {
        {{10, 10}, {10, 10}, Stretch(1), true, {0, 0}, {13, 10}},
        {{10, 10}, {10, 10}, Stretch(1), true, {13, 0}, {13, 10}},
        {{10, 10}, {10, 10}, Stretch(1), true, {26, 0}, {13, 10}}}, {30, 10}},
    // 31/14 in single precision times 7 stays below 15.5: double precision
    // would give the first item 16.
    {"surplus 31 over weights 7, 7: 15 and 15", true, {0, 0}, k0, {31, 10}, {
        {{0, 10}, {0, 10}, Stretch(7), true, {0, 0}, {15, 10}},
        {{0, 10}, {0, 10}, Stretch(7), true, {15, 0}, {15, 10}}}, {0, 10}},
    {"no surplus: nothing shrinks, the row runs past its end", true, {0, 0}, k0, {50, 10}, {
        {{40, 10}, {5, 10}, Stretch(1), true, {0, 0}, {40, 10}},
        {{30, 10}, {60, 10}, Stretch(2), true, {40, 0}, {30, 10}},
        {{99, 10}, {20, 10}, Stretch(0), true, {70, 0}, {20, 10}}}, {169, 10}},
    {"items without stretch keep their size, not their hint", true, {0, 0}, k0, {100, 10}, {
        {{10, 10}, {25, 8}, Stretch(0), true, {0, 0}, {25, 8}},
        {{10, 10}, {10, 10}, Stretch(1), true, {25, 0}, {75, 10}}}, {20, 10}},
    {"a hidden item counts in the hint but is neither placed nor sized", true, {0, 0}, k0, {100, 40}, {
        {{10, 10}, {10, 10}, Stretch(0), true, {0, 0}, {10, 10}},
        {{20, 30}, {20, 30}, Stretch(1, 1), false, kNeverPlaced, {20, 30}},
        {{10, 10}, {10, 10}, Stretch(0), true, {10, 0}, {10, 10}}}, {40, 30}},
    {"a row centres with truncation and clamps at 0", true, {0, 0}, k0, {100, 40}, {
        {{10, 33}, {10, 33}, Placed(0, 0, 0, 1), true, {0, 3}, {10, 33}},
        {{10, 30}, {10, 30}, Placed(0, 1, 0, 1), true, {10, 5}, {10, 30}},
        {{10, 50}, {10, 50}, Placed(0, 0, 0, 1), true, {20, 0}, {10, 50}},
        {{10, 43}, {10, 43}, Placed(0, 1, 0, 1), true, {30, 0}, {10, 43}}}, {40, 50}},
    {"bottom alignment keeps the bottom margin", true, {0, 0}, k0, {100, 40}, {
        {{10, 10}, {10, 10}, Placed(0, 4, 0, 2), true, {0, 26}, {10, 10}},
        {{10, 50}, {10, 50}, Placed(0, 0, 0, 2), true, {10, 0}, {10, 50}}}, {20, 50}},
    {"margins of the layout and of its items", true, {10, 20}, {5, 7}, {100, 50}, {
        {{10, 10}, {10, 10}, Placed(2, 3, 0, 0, 0, 1), true, {7, 10}, {10, 30}},
        {{10, 10}, {10, 10}, Placed(2, 3, 0, 0, 1, 0), true, {21, 10}, {72, 10}}}, {38, 30}},
    {"a column fills the width first, then shares the height", false, {0, 0}, k0, {60, 100}, {
        {{10, 20}, {10, 20}, Placed(4, 0, 0, 0, 1, 1), true, {4, 0}, {52, 50}},
        {{10, 20}, {10, 20}, Placed(0, 0, 0, 0, 0, 0), true, {0, 50}, {10, 20}},
        {{10, 0}, {10, 0}, Placed(0, 0, 0, 0, 0, 1), true, {0, 70}, {10, 30}}}, {18, 40}},
    {"a column centres and right-aligns", false, {0, 0}, {1, 1}, {42, 100}, {
        {{33, 10}, {33, 10}, Placed(0, 0, 1, 0), true, {4, 1}, {33, 10}},
        {{10, 10}, {10, 10}, Placed(3, 2, 2, 0), true, {28, 13}, {10, 10}},
        {{50, 10}, {50, 10}, Placed(0, 0, 1, 0), true, {1, 25}, {50, 10}}}, {52, 36}},
    {"surplus 5 over weights 1, 1 in a column", false, {0, 0}, k0, {10, 45}, {
        {{10, 20}, {10, 20}, Stretch(0, 1), true, {0, 0}, {10, 23}},
        {{10, 20}, {10, 20}, Stretch(0, 1), true, {0, 23}, {10, 22}}}, {10, 40}},
};
// clang-format on

}  // namespace

// Runs each case on a fresh layout. The case with margins 5, 7 shows how they add up: its first
// item starts at 5 + 2 = 7 across. The second starts at 7 + 10 + 2 + 2 = 21, and takes 100 - 10 -
// 8 - 10 = 72 pixels of width.
TEST(BoxLayout, SharesAndPlacesAsTheTableSays)
{
    for (const LayoutCase& c : kLayoutCases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CBaseLayout> layout;
        if (c.row)
            layout = std::make_unique<CHLayout>();
        else
            layout = std::make_unique<CVLayout>();
        layout->SetMargins(c.margins);
        std::vector<std::unique_ptr<Probe>> probes;
        for (const ItemCase& item : c.items) {
            probes.push_back(std::make_unique<Probe>(item.hint, item.size));
            if (!item.visible)
                probes.back()->Hide();
            // AddItem gives back the item's parameters to be filled in. The false leaves ownership
            // with `probes`, so the layout must not delete them.
            layout->AddItem(probes.back().get(), false) = item.params;
        }
        // Read before a size is set, and it covers hidden items too: heights 10, 30 and 10 give a
        // hint 30 high even though the middle one is hidden.
        EXPECT_EQ(c.expectedHint, layout->GetSizeHint());
        layout->SetPosition(c.position);
        layout->SetSize(c.size);
        for (size_t i = 0; i < c.items.size(); ++i) {
            SCOPED_TRACE(i);
            const ItemCase& item = c.items[i];
            const CPoint& at = probes[i]->GetPosition();
            const CSize& size = probes[i]->GetSize();
            // The table gives positions relative to the layout's corner.
            const CPoint expected = item.expectedPosition == kNeverPlaced
                                        ? kNeverPlaced
                                        : CPoint(item.expectedPosition.x + c.position.x,
                                                 item.expectedPosition.y + c.position.y);
            EXPECT_EQ(expected.x, at.x);
            EXPECT_EQ(expected.y, at.y);
            EXPECT_EQ(item.expectedSize.cx, size.cx);
            EXPECT_EQ(item.expectedSize.cy, size.cy);
            // The size expected here equals the one the item started with, so only the counters
            // can rule out a call that set the same values again.
            if (!item.visible) {
                EXPECT_EQ(0, probes[i]->moves);
                EXPECT_EQ(0, probes[i]->resizes);
            }
        }
    }
}

TEST(BoxLayout, PlacesNestedItemsFromTheirLayoutsPosition)
{
    CVLayout column;
    column.SetMargins(CSize(4, 6));
    Probe top(CSize(30, 10));
    column.AddItem(&top, false);
    // The column takes ownership with the true below, so the test must not delete the row itself.
    auto* row = new CHLayout;
    column.AddItem(row, true) = Stretch(1);
    Probe left(CSize(10, 10));
    Probe right(CSize(10, 10));
    row->AddItem(&left, false);
    row->AddItem(&right, false) = Stretch(1);
    // Lays the row out at its hint, which it keeps as its height: the
    // column stretches it across, not down.
    row->SetMargins(CSize(2, 3));
    column.SetPosition(CPoint(100, 200));
    column.SetSize(CSize(80, 60));
    // The row is stretched to the column's contents width and placed below
    // the first item; its items are placed from the row's own corner.
    EXPECT_EQ(CSize(72, 16), row->GetSize());
    // Column corner (100, 200) plus margins (4, 6) plus the first item's height of 10 gives (104,
    // 216). The row's margins (2, 3) then put `left` at (106, 219), and `right` follows 10 pixels
    // on. Its width is 72 - 2 * 2 - 10 = 58.
    EXPECT_EQ(CPoint(104, 216), row->GetPosition());
    EXPECT_EQ(CPoint(106, 219), left.GetPosition());
    EXPECT_EQ(CPoint(116, 219), right.GetPosition());
    EXPECT_EQ(CSize(58, 10), right.GetSize());

    // Moving a layout moves its items and resizes nothing.
    const int resizes = right.resizes;
    // The resize count is taken just before, because comparing sizes alone would miss a call that
    // set the same size again.
    column.SetPosition(CPoint(0, 0));
    EXPECT_EQ(CPoint(6, 19), left.GetPosition());
    EXPECT_EQ(CPoint(16, 19), right.GetPosition());
    EXPECT_EQ(resizes, right.resizes);
}

TEST(BoxLayout, KeepsItsFirstHintAsItsSizeUntilGivenOne)
{
    CHLayout row;
    Probe first(CSize(10, 10));
    row.AddItem(&first, false);
    // Asking for the size before one was set takes the current hint and keeps it. This call
    // therefore matters for the checks below: without it, the size would first be fixed after the
    // second item was added.
    EXPECT_EQ(CSize(10, 10), row.GetSize());
    Probe second(CSize(20, 30));
    row.AddItem(&second, false);
    // Widths add up, 10 + 20, and the height is that of the tallest item.
    EXPECT_EQ(CSize(30, 30), row.GetSizeHint());
    EXPECT_EQ(CSize(10, 10), row.GetSize());  // cached
    row.SetSize(CSize(50, 50));
    EXPECT_EQ(CSize(50, 50), row.GetSize());
    row.Reset();
    EXPECT_EQ(CSize(0, 0), row.GetSize());  // the empty row's hint, cached again
}

TEST(BoxLayout, ResetAndDestructionDeleteEachOwnedItemOnce)
{
    int deleted = 0;
    CHLayout outer;
    // Added without ownership, so the test deletes it by hand further down.
    auto* root = new CHLayout;
    outer.AddItem(root, false) = Stretch(3);

    auto* owned = new Probe;
    owned->CountDeletionsIn(&deleted);
    root->AddItem(owned, true);
    root->AddItem(owned, true);  // twice in the list, deleted once
    // Shares the counter but belongs to the test. It must not be deleted by the layout, and its
    // own end comes after the last check of the count.
    Probe plain;
    plain.CountDeletionsIn(&deleted);
    root->AddItem(&plain, false) = Placed(1, 2, 1, 2, 3, 4);
    auto* nested = new CVLayout;
    root->AddItem(nested, true);
    auto* nestedOwned = new Probe;
    nestedOwned->CountDeletionsIn(&deleted);
    nested->AddItem(nestedOwned, true);
    Probe nestedPlain;
    nested->AddItem(&nestedPlain, false) = Stretch(1, 1);
    root->AddSpacer(CSize(5, 5));
    // Margins and size are set to values other than zero so that the reset has something to clear.
    root->SetMargins(CSize(3, 3));
    root->SetSize(CSize(100, 100));

    // Reaches down the tree: owned items are deleted, while items owned elsewhere are released
    // with their parent and parameters cleared.
    root->Reset();
    EXPECT_EQ(2, deleted);  // the owned probe and the nested layout's
    EXPECT_EQ(nullptr, plain.Parent());
    EXPECT_EQ(0u, plain.Params().stretchX);
    EXPECT_EQ(0, plain.Params().marginY);
    EXPECT_EQ(0, plain.Params().alignY);
    EXPECT_EQ(nullptr, nestedPlain.Parent());  // reset through the nested layout
    EXPECT_EQ(0u, nestedPlain.Params().stretchY);
    // The layout's own place is kept; its geometry starts again.
    EXPECT_EQ(&outer, root->Parent());
    EXPECT_EQ(3u, root->Params().stretchX);
    EXPECT_EQ(CSize(0, 0), root->GetMargins());
    EXPECT_EQ(CSize(0, 0), root->GetSize());

    // Destroying deletes only what is owned then, and resets nothing.
    auto* later = new Probe;
    later->CountDeletionsIn(&deleted);
    root->AddItem(later, true);
    root->AddItem(&plain, false) = Stretch(2);
    delete root;
    // Two from the reset plus `later`. `plain` was in the list as well but is not owned, and it
    // keeps its weight of 2 because destruction does not clear parameters.
    EXPECT_EQ(3, deleted);
    EXPECT_EQ(2u, plain.Params().stretchX);
}

TEST(BoxLayout, AChangeLaysTheTreeOutOnceFromItsRoot)
{
    CountingRow root;
    Probe a(CSize(10, 10));
    root.AddItem(&a, false) = Stretch(1);
    auto* column = new CVLayout;
    root.AddItem(column, true);
    Probe b(CSize(10, 10));
    Probe c(CSize(10, 10));
    column->AddItem(&b, false);
    column->AddItem(&c, false);
    root.SetSize(CSize(200, 50));
    // Adding items has not laid out the root; the one layout so far comes from SetSize. The counts
    // below build on this.
    ASSERT_EQ(1, root.layouts);

    // An item deep in the tree climbs to the root, laid out at its size.
    c.SetVisible(false);
    EXPECT_EQ(2, root.layouts);
    EXPECT_EQ(CSize(200, 50), root.GetSize());
    // The hidden item still counts in the column's hint, so the column keeps its 10 pixels and `a`
    // gets 200 - 10 = 190.
    EXPECT_EQ(CSize(190, 10), a.GetSize());

    // A layout's visibility reaches every item, with one relayout in all.
    root.SetVisible(false);
    EXPECT_EQ(3, root.layouts);
    EXPECT_FALSE(a.IsVisible());
    EXPECT_FALSE(b.IsVisible());
    EXPECT_FALSE(column->IsVisible());
    // Starting from a nested layout still gives a single layout of the root.
    column->SetVisible(true);
    EXPECT_EQ(4, root.layouts);
    EXPECT_TRUE(b.IsVisible());
    EXPECT_TRUE(c.IsVisible());
    // Updates flow again afterwards.
    a.SetVisible(true);
    EXPECT_EQ(5, root.layouts);
}

TEST(LayoutItemAdapter, MovesAndSizesItsWindow)
{
    // The caption and the offset of (100, 80) keep the parent's client area apart from both the
    // screen's origin and the window's corner, so mixed-up coordinates would show.
    HWND parent = CreateWindowExW(0, L"STATIC", L"parent", WS_POPUP | WS_CAPTION | WS_VISIBLE, 100, 80, 400, 300,
                                  nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, parent);
    HWND child = CreateWindowExW(0, L"STATIC", L"child", WS_CHILD | WS_VISIBLE, 0, 0, 30, 20, parent, nullptr,
                                 nullptr, nullptr);
    ASSERT_NE(nullptr, child);
    platform::Window window(child);
    CLayoutItemAdapter adapter(&window);
    EXPECT_EQ(CSize(30, 20), adapter.GetSizeHint());  // its current size
    adapter.SetPosition(CPoint(15, 25));
    adapter.SetSize(CSize(60, 40));
    EXPECT_EQ(CPoint(15, 25), adapter.GetPosition());  // in the parent's client area
    EXPECT_EQ(CSize(60, 40), adapter.GetSize());
    RECT rect{};
    GetWindowRect(child, &rect);
    // Treats the rectangle as two points and converts them from the screen to the parent's client
    // area. The far corner is then (15 + 60, 25 + 40) = (75, 65).
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
    EXPECT_EQ(15, rect.left);
    EXPECT_EQ(25, rect.top);
    EXPECT_EQ(75, rect.right);
    EXPECT_EQ(65, rect.bottom);

    // Visibility goes to the window only, never to the layout.
    CountingRow row;
    row.AddItem(&adapter, false);
    row.SetSize(CSize(100, 100));
    // Taken after the row was sized, so only the visibility calls below could change it.
    const int layouts = row.layouts;
    adapter.SetVisible(false);
    EXPECT_FALSE(adapter.IsVisible());
    // IsWindowVisible also depends on the parent being visible. The parent was created so, and the
    // answer here thus comes from the child alone.
    EXPECT_FALSE(IsWindowVisible(child));
    adapter.SetVisible(true);
    EXPECT_TRUE(adapter.IsVisible());
    EXPECT_EQ(layouts, row.layouts);

    // From here on the fixed hint replaces the window's current size as the answer.
    adapter.SetFixedHint(CSize(7, 9));
    EXPECT_EQ(CSize(7, 9), adapter.GetSizeHint());

    // Without its window: nothing to move, nothing visible.
    window.Detach();
    EXPECT_FALSE(adapter.IsVisible());
    EXPECT_EQ(CSize(0, 0), adapter.GetSize());
    // Must simply do nothing, as there is no window to resize.
    adapter.SetSize(CSize(5, 5));
    // Destroys the child window along with its parent.
    DestroyWindow(parent);
}
