// Unique names as the OBJ writer hands them out for its groups and materials.

#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Names.h"

// Each row feeds its names in order to a fresh UniqueNames and expects back what `make` returns: a
// name not yet handed out stays as given, otherwise it gets "_k" with the smallest k from 2 still
// free.
TEST(UniqueNames, TakeTheSmallestFreeSuffix) {
    struct Row {
        std::vector<std::string> names;
        std::vector<std::string> want;
        char const* why;
    } const rows[] = {
        {{"a", "b", "c"}, {"a", "b", "c"}, "names apart stay as they are"},
        {{"a", "a", "a", "a"}, {"a", "a_2", "a_3", "a_4"}, "many of one name"},
        {{"a_2", "a", "a", "a"}, {"a_2", "a", "a_3", "a_4"}, "\"a_2\" made before \"a\" is skipped"},
        {{"a", "a", "a_2", "a_2"}, {"a", "a_2", "a_2_2", "a_2_3"}, "a name colliding with a suffixed one"},
        {{"a", "a_3", "a", "a", "a"}, {"a", "a_3", "a_2", "a_4", "a_5"}, "a gap below a taken suffix is used"},
        {{"a", "a", "a_2_2", "a_2", "a_2"}, {"a", "a_2", "a_2_2", "a_2_3", "a_2_4"}, "suffixes of suffixes"},
        {{"a_1", "a", "a"}, {"a_1", "a", "a_2"}, "suffixes start at 2"},
        {{"", ""}, {"", "_2"}, "the empty name"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.why);
        // A new instance per row, so names taken in one row cannot push suffixes up in the next.
        cli::UniqueNames names;
        std::vector<std::string> got;
        for (std::string const& n : row.names)
            got.push_back(names.make(n));
        EXPECT_EQ(got, row.want);
    }
}

TEST(UniqueNames, MatchTheSearchFromTheStart) {
    // Against the plain search from suffix 2 for every name, on a fixed-seed mix of names and
    // their suffixed forms.
    std::vector<std::string> const pool = {"x", "x", "x", "x_2", "x_3", "x_10", "x_2_2", "y", "y_2", "x_"};
    std::mt19937 random(54);
    cli::UniqueNames names;
    std::set<std::string> used;
    for (int i = 0; i < 3000; ++i) {
        std::string const& name = pool[random() % pool.size()];
        std::string want = name;
        // The reference search: with "x" and "x_2" already used, "x" tries "x", then "x_2", and
        // takes "x_3".
        for (int k = 2; used.count(want); ++k)
            want = name + "_" + std::to_string(k);
        // Recording the expected name keeps the reference in step with what `make` has handed out.
        used.insert(want);
        // ASSERT stops at the first mismatch, since every later draw would differ too.
        ASSERT_EQ(names.make(name), want) << "name " << i << ": " << name;
    }
}
