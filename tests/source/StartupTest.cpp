#include <gtest/gtest.h>

#include "PluginHost.h"
#include "PluginIds.h"

using plugintest::PluginHost;

TEST(Startup, StartsAndRegistersTheDataTag) {
    PluginHost host;
    EXPECT_TRUE(host.start());
    EXPECT_EQ(host.priority(), 110);
    ASSERT_NE(host.registration(PluginId::DataTag), nullptr);
}
