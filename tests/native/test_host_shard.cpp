// --shard K/N: the parts of a batch are disjoint, cover it, and are the same
// whatever order the inputs were listed in.
#include "host/apply/shard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

std::vector<BatchJob> JobsOf(const std::vector<std::string>& inputs)
{
    std::vector<BatchJob> jobs;
    for (const std::string& input : inputs) jobs.push_back({input, "out/" + input});
    return jobs;
}

std::vector<std::string> InputsOfShard(const std::vector<std::string>& inputs, int32_t index, int32_t count)
{
    std::vector<BatchJob> jobs = JobsOf(inputs);
    KeepShard({index, count}, &jobs);
    std::vector<std::string> kept;
    for (const BatchJob& job : jobs) kept.push_back(job.input);
    return kept;
}

TEST(Shard, PlacesInByteOrderModuloNWrittenOut)
{
    // Byte order, not a locale's: capitals before small letters, UTF-8's
    // bytes (é is C3 A9) after ASCII, '/' (2F) before '0' (30).
    const std::vector<std::string> inputs = {"in/b.png", "in/\xc3\xa9.png", "in/B.png", "in/a.png",
                                             "in/x0.png", "in/x/1.png", "in/Z.png"};
    // Sorted: B Z a b x/1 x0 é, places 0 … 6.
    // Each part keeps the batch's own order (here b before B).
    EXPECT_EQ((std::vector<std::string>{"in/b.png", "in/\xc3\xa9.png", "in/B.png"}), InputsOfShard(inputs, 0, 3));
    EXPECT_EQ((std::vector<std::string>{"in/x/1.png", "in/Z.png"}), InputsOfShard(inputs, 1, 3));
    EXPECT_EQ((std::vector<std::string>{"in/a.png", "in/x0.png"}), InputsOfShard(inputs, 2, 3));
    EXPECT_EQ(inputs, InputsOfShard(inputs, 0, 1));
}

TEST(Shard, PartsAreDisjointCoverTheBatchAndIgnoreTheListingOrder)
{
    std::vector<std::string> inputs;
    for (int i = 0; i < 23; ++i) inputs.push_back("photos/" + std::string(1, static_cast<char>('a' + i * 7 % 23)) + ".jpg");
    std::vector<std::string> reversed(inputs.rbegin(), inputs.rend());
    for (int32_t count : {1, 2, 3, 5, 23, 40}) {
        std::multiset<std::string> seen;
        for (int32_t index = 0; index < count; ++index) {
            std::vector<std::string> part = InputsOfShard(inputs, index, count);
            // Parts differ by one file at most, so no machine gets twice the work.
            size_t even = inputs.size() / static_cast<size_t>(count);
            EXPECT_TRUE(part.size() == even || part.size() == even + 1) << index << "/" << count;
            std::vector<std::string> other = InputsOfShard(reversed, index, count);
            EXPECT_EQ(std::set<std::string>(part.begin(), part.end()), std::set<std::string>(other.begin(), other.end()))
                << index << "/" << count << " depends on the listing order";
            seen.insert(part.begin(), part.end());
        }
        EXPECT_EQ(std::multiset<std::string>(inputs.begin(), inputs.end()), seen) << "parts of " << count;
    }
    EXPECT_TRUE(InputsOfShard({}, 0, 4).empty());
}

TEST(Shard, KeysArePathsAsGiven)
{
    // Relative stays relative (machines mount the share at different places),
    // and natively a backslash is part of a name.
    EXPECT_EQ("in/a.png", ShardKeyOf("in/a.png"));
    EXPECT_EQ("a\\b.png", ShardKeyOf("a\\b.png"));
}

}  // namespace
