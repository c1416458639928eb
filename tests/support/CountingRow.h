// A row of the GUI kit that counts how often it is laid out: what tells a
// test whether a change reached the layout.
#pragma once

#include "gui/layout/HLayout.h"

class CountingRow : public CHLayout {
public:
    void DoLayout() override
    {
        ++layouts;
        CHLayout::DoLayout();
    }
    int layouts = 0;
};
