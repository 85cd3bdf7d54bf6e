// Splitting a batch between machines: part K of N of the planned jobs, so
// that N runs, one for each K, together do every input exactly once.
#pragma once

#include "host/apply/batch_plan.h"

#include <cstdint>
#include <string>
#include <vector>

// Part index (0 … count-1) of count; count 0 for the whole batch.
struct BatchShard {
    int32_t index;
    int32_t count;
};

// The input's path as the rule compares it: the bytes as given or expanded,
// with on Windows '\' spelt '/', so that a Windows and a Linux machine that
// see the same names agree.
std::string ShardKeyOf(const std::string& input);

// Keeps the jobs of the shard, in their order: those whose input is at a
// place i of the whole list sorted by ShardKeyOf in byte order (no locale,
// no listing order, no mount point) with i mod count == index. Nothing
// changes for count 0.
void KeepShard(BatchShard shard, std::vector<BatchJob>* jobs);
