#include "host/apply/shard.h"

#include "host/base/path_text.h"

#include <algorithm>

std::string ShardKeyOf(const std::string& input)
{
    std::string key = input;
    // Natively a backslash is part of a name and stays as it is.
    if (kPathSeparator == '\\')
        for (char& c : key)
            if (c == '\\') c = '/';
    return key;
}

void KeepShard(BatchShard shard, std::vector<BatchJob>* jobs)
{
    if (shard.count <= 0) return;
    struct Keyed {
        std::string key;
        size_t job;
    };
    std::vector<Keyed> sorted;
    sorted.reserve(jobs->size());
    for (size_t i = 0; i < jobs->size(); ++i) sorted.push_back({ShardKeyOf((*jobs)[i].input), i});
    // std::string compares its bytes unsigned, as memcmp does. Equal keys
    // (one input given twice) keep the jobs' order, so every machine agrees.
    std::stable_sort(sorted.begin(), sorted.end(), [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
    std::vector<char> kept(jobs->size(), 0);
    const size_t count = static_cast<size_t>(shard.count);
    for (size_t place = static_cast<size_t>(shard.index); place < sorted.size(); place += count)
        kept[sorted[place].job] = 1;
    std::vector<BatchJob> part;
    for (size_t i = 0; i < jobs->size(); ++i)
        if (kept[i]) part.push_back((*jobs)[i]);
    jobs->swap(part);
}
