#include "core/runtime/MidiChannelFilterData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using quor::MidiChannelFilterData;

TEST (MidiChannelFilterData, PacksAndRestoresTheFlags)
{
    MidiChannelFilterData d;
    EXPECT_EQ (d.toPackedInt(), 1) << "a new record lets every channel pass";

    d.setAllChannelsOn (false);
    d.setChannelOn (0, true);
    d.setChannelOn (15, true);
    EXPECT_EQ (d.toPackedInt(), 0x00010002);

    struct Case
    {
        int packed;
        bool all;
        std::vector<int> channelsOn;
    };

    const Case cases[] = {
        { 1, true, {} },
        { 3, true, { 1 } },
        { -3, true, { 1 } },
        { 0x40001, true, {} },
        { 0, false, {} },
        { 0x00010002, false, { 1, 16 } },
    };

    for (const auto& c : cases)
    {
        MidiChannelFilterData r;
        r.restoreFromData (c.packed);
        EXPECT_EQ (r.allChannelsOn(), c.all) << c.packed;

        for (int ch = 1; ch <= 16; ++ch)
        {
            const auto expected = std::find (c.channelsOn.begin(), c.channelsOn.end(), ch) != c.channelsOn.end();
            EXPECT_EQ (r.isChannelOn (ch - 1), expected) << c.packed << " channel " << ch;
        }
    }
}

TEST (MidiChannelFilterData, LetsOnlyEnabledChannelsPassWhileAllChannelsIsOff)
{
    MidiChannelFilterData d;
    EXPECT_TRUE (d.passes (2));

    d.restoreFromData (0x2);   // only channel 1
    EXPECT_TRUE (d.passes (1));
    EXPECT_FALSE (d.passes (2));
    EXPECT_TRUE (d.passes (0)) << "channels outside 1 ... 16 are not filtered";
    EXPECT_TRUE (d.passes (17));
}
