#include "caption_list_model.hpp"
#include "live_text.hpp"

#include <gtest/gtest.h>

using vokari::ui::LiveCaption;
using vokari::ui::match_snapshot;

TEST(LiveCaptions, Placeholder) { EXPECT_FALSE(match_snapshot({}, {}).reset); }
