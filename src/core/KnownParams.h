// SPDX-License-Identifier: MIT
// Which of the sixteen parameters the window holds a known value for: one read from the unit
// since it connected, loaded from a settings file, or set by the user. Only a set of sixteen
// known values is ever saved; zeros that merely stand in for values not read yet never are.
#pragma once

#include "core/SettingsTable.h"

#include <bitset>

class TKnownParams
{
public:
    // None known: at start-up, and when a unit connects (what the window held is another
    // unit's, or nobody's).
    void Forget() { fKnown.reset(); }
    // Parameter index (1..16) is known; other indices are passed over.
    void Know(int index)
    {
        if (TSettingsData::IsValidIndex(index))
            fKnown.set(size_t(index - TSettingsData::First));
    }
    // All sixteen are known: a whole set was loaded.
    void KnowAll() { fKnown.set(); }

    bool Complete() const { return fKnown.all(); }
    // How many are not known yet.
    int Unknown() const { return TSettingsData::Count - int(fKnown.count()); }

private:
    std::bitset<TSettingsData::Count> fKnown;
};
